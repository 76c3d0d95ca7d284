// A bare screen on the screen frame, for the toolkit's tests of what
// screens are built from: no room, no art but 100 x 100 squares.
#pragma once

#include "engine/engine.h"
#include "engine/events/event_dispatcher.h"
#include "tests/support/game_test.h"
#include "toolkit/screen_frame.h"

class BareScreen : public toolkit::ScreenFrame {
  public:
    static BareScreen* create() { return toolkit::createScreen<BareScreen>(); }
};

class BareScreenTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        screen = BareScreen::create();
        scene->addChild(screen);
    }
    // A 100 x 100 sprite at `at`, z-order z: any built image would do; its
    // size is set so the figures of a test do not depend on the art.
    engine::Sprite* addSquare(engine::Vec2 at, int z) {
        engine::Sprite* square = engine::Sprite::create("HandIndication.png");
        square->setContentSize({100, 100});
        square->setPosition(at);
        screen->addChild(square, z);
        return square;
    }
    static bool touchEnabled() {
        return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }
    BareScreen* screen = nullptr;
};
