// A frame is drawn only when its picture can differ from the last one: a
// still screen costs its steps, never a drawing.
#include <functional>

#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Each test starts from the same small scene: one layer holding a sprite and a label, plus a
// sprite kept outside the scene to show that changes there cost nothing. The tests change a node,
// step frames through frame(), and count how many of them drew.
class RedrawTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = Layer::create();
        scene->addChild(layer);
        sprite = Sprite::create("Arrow.png");
        sprite->setPosition(300, 400);
        layer->addChild(sprite);
        label = Label::createWithTTF("Hello", "teddybear.ttf", 40);
        label->setPosition(384, 800);
        layer->addChild(label);
        // No parent holds this sprite, so the fixture takes its own reference and TearDown gives
        // it back; without it the pointer could dangle before the case that moves it.
        parked = Sprite::create("Arrow.png");  // built, not in the scene
        parked->retain();
    }
    void TearDown() override {
        parked->release();
        EngineTest::TearDown();
    }
    // One host frame: the step, then a drawing only if something changed.
    bool frame() {
        // Advancing by exactly one animation interval makes each call one step, so the expected
        // counts below can be given in frames.
        Director* d = Director::getInstance();
        d->advance(static_cast<float>(d->getAnimationInterval()));
        return d->drawSceneIfChanged();
    }
    // Frames drawn out of the next n.
    int drawnOf(int n) {
        // All n frames run even after one has drawn, so a late or repeated drawing is counted too.
        int drawn = 0;
        for (int i = 0; i < n; ++i) drawn += frame() ? 1 : 0;
        return drawn;
    }

  public:  // the cases' lambdas change these
    Layer* layer = nullptr;
    Sprite* sprite = nullptr;
    Label* label = nullptr;
    Sprite* parked = nullptr;
};

TEST_F(RedrawTest, APictureIsDrawnAgainExactlyWhenItChanges) {
    struct Case {
        const char* change;
        std::function<void(RedrawTest&)> apply;
        bool draws;
    };
    // The cases share one scene and run in order. "The same position again" draws nothing only
    // because the case before it already moved the sprite to (310, 400). Cases that use the
    // fixture's nodes belong before the screen change, which replaces the scene holding them.
    const Case cases[] = {
        {"nothing", [](RedrawTest&) {}, false},
        {"move", [](RedrawTest& t) { t.sprite->setPosition(310, 400); }, true},
        {"the same position again", [](RedrawTest& t) { t.sprite->setPosition(310, 400); }, false},
        {"opacity", [](RedrawTest& t) { t.sprite->setOpacity(254); }, true},
        {"the same opacity", [](RedrawTest& t) { t.sprite->setOpacity(254); }, false},
        {"scale", [](RedrawTest& t) { t.sprite->setScale(1.5f); }, true},
        {"rotation", [](RedrawTest& t) { t.sprite->setRotation(30); }, true},
        {"anchor point",
         [](RedrawTest& t) {
             t.sprite->setAnchorPoint({0, 0});
         },
         true},
        {"hidden", [](RedrawTest& t) { t.sprite->setVisible(false); }, true},
        {"hidden again", [](RedrawTest& t) { t.sprite->setVisible(false); }, false},
        {"shown", [](RedrawTest& t) { t.sprite->setVisible(true); }, true},
        {"colour",
         [](RedrawTest& t) {
             t.sprite->setColor({255, 0, 0});
         },
         true},
        {"z-order", [](RedrawTest& t) { t.sprite->setLocalZOrder(5); }, true},
        {"image", [](RedrawTest& t) { t.sprite->setTexture("RC_Wiper.png"); }, true},
        {"the same image", [](RedrawTest& t) { t.sprite->setTexture("RC_Wiper.png"); }, false},
        {"blend mode", [](RedrawTest& t) { t.sprite->setBlendMode(BlendMode::Additive); }, true},
        {"a parent moves", [](RedrawTest& t) { t.layer->setPosition(5, 0); }, true},
        {"label text", [](RedrawTest& t) { t.label->setString("Bye"); }, true},
        {"the same label text", [](RedrawTest& t) { t.label->setString("Bye"); }, false},
        {"child added", [](RedrawTest& t) { t.layer->addChild(Sprite::create("Arrow.png")); },
         true},
        {"child removed", [](RedrawTest& t) { t.label->removeFromParent(); }, true},
        {"a node outside the scene moves", [](RedrawTest& t) { t.parked->setPosition(1, 2); },
         false},
        {"a timer runs", [](RedrawTest& t) { t.layer->scheduleOnce([](float) {}, 0, "t"); }, false},
        {"screen change",
         [](RedrawTest&) { Director::getInstance()->replaceScene(Scene::create()); }, true},
        // What the host reports: a resized, exposed or restored window.
        {"window resized or exposed",
         [](RedrawTest&) { Director::getInstance()->invalidatePicture(); }, true},
    };
    EXPECT_TRUE(frame()) << "the first frame draws";
    EXPECT_EQ(drawnOf(3), 0) << "a still scene";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply(*this);
        // The first frame after the change must settle it; the three after that must not draw,
        // which catches a change that leaves the picture marked stale.
        EXPECT_EQ(frame(), c.draws);
        EXPECT_EQ(drawnOf(3), 0) << "one picture per change";
    }
}

TEST_F(RedrawTest, ARunningActionOrParticleEffectDrawsEveryFrameItRunsAndNoMore) {
    struct Case {
        const char* what;
        std::function<void(RedrawTest&)> start;
        int frames;  // frames that show something new
    };
    // Counts follow from 60 steps a second: a 0.25 s fade gives 15 drawings, while a delay gives
    // none because waiting alters nothing on the glass.
    const Case cases[] = {
        // A 0.5 s move changes the picture on each of its 30 steps.
        {"move",
         [](RedrawTest& t) {
             // From (300, 400) this covers 200 units in 30 steps, about 6.7 a step, so no two
             // steps show the same position.
             t.sprite->runAction(MoveTo::create(0.5f, {500, 400}));
         },
         30},
        {"fade", [](RedrawTest& t) { t.sprite->runAction(FadeTo::create(0.25f, 0)); }, 15},
        {"delay only", [](RedrawTest& t) { t.sprite->runAction(DelayTime::create(0.5f)); }, 0},
        {"delay then a jump to a place",
         [](RedrawTest& t) {
             // The sprite is at (500, 400) by now, so the jump is a real change, and the only one
             // after the delay's still frames.
             t.sprite->runAction(
                 Sequence::create({DelayTime::create(0.5f), Place::create({10, 10})}));
         },
         1},
    };
    // Uses up the first drawing, which would otherwise add one to the first case's count.
    ASSERT_TRUE(frame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(*this);
        // 120 frames are 2 s, well past the longest action, so the move's other 90 frames also
        // prove that drawing stops.
        EXPECT_EQ(drawnOf(120), c.frames);
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u) << "the action has ended";
    }

    // A burst: drawn while its particles live, then the screen is still.
    ParticleSystem* burst = ParticleSystem::create("ToolCompleteParticle.plist");
    // An effect with no particles could end at once, and the loop below would then pass without
    // testing anything.
    ASSERT_NE(burst->getConfig().maxParticles, 0);
    burst->setPosition(384, 512);
    layer->addChild(burst);
    int drawn = 0, untilStill = 0;
    // Particles can outlive the emitter, so both must be finished; the cap of 600 frames keeps an
    // endless effect from hanging the test.
    for (; untilStill < 600 && (burst->isActive() || burst->getParticleCount() > 0); ++untilStill)
        drawn += frame() ? 1 : 0;
    ASSERT_LT(untilStill, 600) << "the burst never ended";
    // One undrawn frame is allowed: a burst lasting 90 frames needs at least 89 drawings.
    EXPECT_GE(drawn, untilStill - 1);
    EXPECT_EQ(drawnOf(60), 0) << "an ended burst draws nothing";
}

TEST_F(RedrawTest, AnExplicitDrawingAlwaysDraws) {
    // Screenshots and the browser's resize ask for the picture at once.
    Director* d = Director::getInstance();
    // After this frame nothing is pending, so the drawing counted below can only come from the
    // explicit call.
    ASSERT_TRUE(frame());
    const std::uint64_t before = d->getDrawnFrames();
    d->drawScene();
    EXPECT_EQ(d->getDrawnFrames(), before + 1);
    // The explicit drawing also settles the picture, so the next unchanged frame has no reason to
    // draw it again.
    EXPECT_FALSE(d->isPictureStale());
}

}  // namespace
