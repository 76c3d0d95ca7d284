// Carrying an object whose "held" state lives somewhere else than in its
// own opacity: a selected piece, or a stand-in picture for a tool that
// lies at home while the child holds it.
#include <string>
#include <vector>

#include "tests/toolkit/bare_screen.h"
#include "toolkit/drag_tool.h"

using namespace engine;
using toolkit::DragTool;

namespace {

// Gives each test a square at (200, 200) with z-order 4. Its opacity stays at 255, which a
// DragTool does not take for held, so the tests can tell the calls that need the held state from
// those that do not.
class DragToolCarryTest : public BareScreenTest {
  protected:
    void SetUp() override {
        BareScreenTest::SetUp();
        piece = addSquare({200, 200}, 4);
        step();
    }
    Sprite* piece = nullptr;
};

TEST_F(DragToolCarryTest, RideAndFlyHomeDoNotAskForTheHeldOpacity) {
    std::vector<std::string> log;
    DragTool carry =
        DragTool(piece, {200, 200}).zOrders(10, 4).holdTouch(0.55f).onLanded([&](Sprite* s) {
            log.push_back("landed " + std::to_string(s->getOpacity()));
        });
    ASSERT_EQ(piece->getOpacity(), 255);
    EXPECT_FALSE(carry.follow({400, 400})) << "follow still asks for a held tool";
    EXPECT_EQ(piece->getPosition(), Vec2(200, 200));

    // No ride offset was set, so the default of 40 units above the finger applies: y 400 becomes
    // 440.
    carry.ride({400, 400});
    EXPECT_EQ(piece->getPosition(), Vec2(400, 440));
    EXPECT_EQ(piece->getLocalZOrder(), 10);
    EXPECT_EQ(piece->getOpacity(), 255) << "riding changes no state";
    EXPECT_FALSE(carry.release(screen, nullptr)) << "release still asks for a held tool";
    EXPECT_TRUE(touchEnabled());

    carry.flyHome(screen, [&] { log.push_back("hint"); });
    EXPECT_FALSE(touchEnabled());
    // The flight takes 30 frames, half a second at 60 frames a second, so one frame earlier the
    // piece is still away. The touch hold runs on its own clock: 0.55 s is 33 frames, hence the 3
    // steps after the landing.
    step(29);
    EXPECT_NE(piece->getPosition(), Vec2(200, 200));
    step(1);
    EXPECT_EQ(piece->getPosition(), Vec2(200, 200));
    EXPECT_EQ(piece->getLocalZOrder(), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"landed 255", "hint"}));
    EXPECT_FALSE(touchEnabled()) << "touch stays off for the 0.55 s asked";
    step(3);
    EXPECT_TRUE(touchEnabled());
}

TEST_F(DragToolCarryTest, AToolWithoutDragZKeepsItsZOrderWhileRiding) {
    // A carrying z-order of -1 means none, so ride leaves the 4 alone. The zero offset replaces
    // the default 40, which puts the piece right on the finger.
    DragTool carry = DragTool(piece, {200, 200}).zOrders(-1, 4).rideOffset({0, 0});
    carry.ride({300, 320});
    EXPECT_EQ(piece->getPosition(), Vec2(300, 320));
    EXPECT_EQ(piece->getLocalZOrder(), 4);
}

}  // namespace
