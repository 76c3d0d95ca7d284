// The drag-tool scheme the close-ups share: picking up, riding above the
// finger, the working square and where the finger must be for it to reach
// a dirt, fading per move, and the flight home on release.
#include <string>
#include <vector>

#include "tests/toolkit/bare_screen.h"
#include "toolkit/drag_tool.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/screen_frame.h"

using namespace engine;
using toolkit::DragTool;
using toolkit::Fade;

namespace {

// Fixture for the drag-tool tests: the screen from BareScreenTest plus a hint helper and one 100 x
// 100 tool at (200, 200), so its box spans 150 to 250 on both axes. The coordinates in the tests
// below are worked out from that box.
class DragToolTest : public BareScreenTest {
  protected:
    void SetUp() override {
        BareScreenTest::SetUp();
        hints = HintHelper::create();
        // At z-order 100 the hints lie above the tool (1 at rest, 10 while held) and the dirts
        // (1).
        screen->addChild(hints, 100);
        tool = addSquare({200, 200}, 1);
        step();
    }
    HintHelper* hints = nullptr;
    Sprite* tool = nullptr;
};

TEST_F(DragToolTest, ANarrowThingIsTakenWithinAFingerSizedAreaOnTheSquashedGlass) {
    // A 40 x 40 picture on a layer squashed to 0.8 is 40 x 32 on the glass;
    // its touch area grows about its middle to 64 x 64 there: 64 x 80 in
    // the layer. A big picture keeps its own box.
    screen->setScaleY(0.8f);
    tool->setContentSize({40, 40});
    // The growth is worked out in layer units: 64 on the glass divided by the 0.8 squash gives the
    // height of 80, while the width is not squashed and stays 64.
    const Rect area = toolkit::touchArea(tool);
    EXPECT_NEAR(area.size.width, 64, 0.01);
    EXPECT_NEAR(area.size.height, 80, 0.01);
    EXPECT_NEAR(area.getMidX(), 200, 0.01);
    EXPECT_NEAR(area.getMidY(), 200, 0.01);
    Sprite* big = addSquare({500, 500}, 1);
    EXPECT_EQ(toolkit::touchArea(big).size, big->getBoundingBox().size);
    struct Case {
        Vec2 at;
        bool taken;
    };
    // Half the grown area is 32 across and 40 up, so the offsets stand one unit either side of its
    // edges: 31 and 39 are taken, 33 and 41 are not.
    const Case cases[] = {
        {{200 + 31, 200}, true}, {{200 - 31, 200}, true},  {{200, 200 + 39}, true},
        {{200, 200 - 39}, true}, {{200 + 33, 200}, false}, {{200, 200 - 41}, false},
    };
    for (const Case& c : cases) {
        DragTool drag(tool, {200, 200});
        EXPECT_EQ(drag.pickUp(c.at, hints), c.taken) << c.at.x << ", " << c.at.y;
        // Whether a tool is held is kept on the sprite, not in the DragTool, so the next case's
        // new DragTool would find it still held without this reset.
        tool->setOpacity(toolkit::kIdle);
    }
}

TEST_F(DragToolTest, FadingIsOneStepPerMoveAndClearsBelowSix) {
    struct Case {
        int before;
        int amount;
        int after;
        Fade result;
    };
    // The result depends on the opacity before the step: 1 to 5 clears and goes straight to 0,
    // whatever the amount. From 6 up the step is subtracted and stops at 0, so 7 by 10 ends at 0
    // yet counts as Faded, and 6 by 3 leaves 3 for another move.
    const Case cases[] = {
        {255, 3, 252, Fade::Faded}, {9, 3, 6, Fade::Faded},      {6, 3, 3, Fade::Faded},
        {5, 3, 0, Fade::Cleared},   {1, 3, 0, Fade::Cleared},    {0, 3, 0, Fade::AlreadyClean},
        {7, 10, 0, Fade::Faded},    {255, 10, 245, Fade::Faded}, {3, 10, 0, Fade::Cleared},
    };
    Sprite* dirt = Sprite::create("HandIndication.png");
    screen->addChild(dirt, 1);
    for (const Case& c : cases) {
        dirt->setOpacity(static_cast<std::uint8_t>(c.before));
        EXPECT_EQ(toolkit::fadeDirt(dirt, c.amount), c.result) << c.before << " by " << c.amount;
        EXPECT_EQ(dirt->getOpacity(), c.after) << c.before << " by " << c.amount;
    }
    // From 255 in steps of 3: the 85th move clears it.
    dirt->setOpacity(255);
    // Starts at 1 so that the clearing call is counted too: 84 calls take 255 down to 3, and the
    // 85th finds it below six and clears it.
    int moves = 1;
    while (toolkit::fadeDirt(dirt, 3) != Fade::Cleared) ++moves;
    EXPECT_EQ(moves, 85);

    Sprite* second = Sprite::create("HandIndication.png");
    screen->addChild(second, 1);
    Sprite* const both[] = {dirt, second};
    // The first dirt is at 0 after the loop but the new one is still opaque, so a single dirt left
    // over is enough to make allAt false.
    EXPECT_FALSE(toolkit::allAt(both, 0));
    second->setOpacity(0);
    EXPECT_TRUE(toolkit::allAt(both, 0));
}

// A pick-up needs an idle tool and a point in its box. The refusals here come from a hidden tool,
// a miss and a tool already held, and none of them runs the onPickUp callback, so the count ends
// at 1.
TEST_F(DragToolTest, PickedUpOnlyWhenIdleAndTouchedOnItsBox) {
    int pickUps = 0;
    DragTool drag = DragTool(tool, {200, 200}).onPickUp([&](Sprite*) { ++pickUps; });
    tool->setOpacity(0);  // hidden before its step
    EXPECT_FALSE(drag.pickUp({200, 200}, hints));
    drag.show();
    EXPECT_FALSE(drag.pickUp({260, 200}, hints));  // just off its box
    hints->ShowHand(0, 60, 100000, {10, 10}, 0);
    step(2);
    ASSERT_TRUE(hints->getHand(0)->isVisible());
    // One unit inside the right and bottom edges of the 150 to 250 box. Taking the tool also hides
    // the hint hand, which the check before it made sure was showing.
    EXPECT_TRUE(drag.pickUp({249, 151}, hints));
    EXPECT_TRUE(drag.isHeld());
    EXPECT_FALSE(hints->getHand(0)->isVisible());
    EXPECT_FALSE(drag.pickUp({200, 200}, hints));  // already held
    EXPECT_EQ(pickUps, 1);
}

TEST_F(DragToolTest, ItRidesAboveTheFingerOnlyWhileHeld) {
    DragTool drag(tool, {200, 200});
    drag.show();
    EXPECT_FALSE(drag.follow({300, 300}));
    EXPECT_EQ(tool->getPosition(), Vec2(200, 200));
    ASSERT_TRUE(drag.pickUp({200, 200}, nullptr));
    EXPECT_TRUE(drag.follow({300, 300}));
    // With no rideOffset given the tool rides 40 above the finger: 300 + 40 = 340.
    EXPECT_EQ(tool->getPosition(), Vec2(300, 340));
    EXPECT_EQ(tool->getLocalZOrder(), 10);

    // This second DragTool follows without a pickUp of its own because the sprite is still marked
    // as held by the first one.
    DragTool onFinger = DragTool(tool, {200, 200}).rideOffset({0, 0}).zOrders(-1, 1);
    tool->setLocalZOrder(3);
    EXPECT_TRUE(onFinger.follow({10, 20}));
    EXPECT_EQ(tool->getPosition(), Vec2(10, 20));
    // follow moves the tool but leaves its z-order alone: neither -1 nor 1 from zOrders replaces
    // the 3 set by hand.
    EXPECT_EQ(tool->getLocalZOrder(), 3);
}

// fingerFor is the inverse of follow plus workingArea: the dirt's position less the square's
// middle less the ride. For the brush head the middle is (25, -25), so the finger goes to (375,
// 285), the tool to (375, 325), and the square's middle lands on (400, 300).
TEST_F(DragToolTest, TheWorkingSquareSitsWhereTheToolIsAndTheFingerPointCentresItOnTheDirt) {
    struct Case {
        const char* what;
        Rect square;  // relative to the tool's position; empty = its whole box
        Vec2 rideOffset;
    };
    const Case cases[] = {
        {"brush head below right", {0, -50, 50, 50}, {0, 40}},
        {"spray mist to the right", {100, 0, 50, 50}, {0, 40}},
        {"spray mist to the left", {-150, 0, 50, 50}, {0, 40}},
        {"towel: the whole towel", {}, {0, 40}},
        {"nozzle on the finger", {-250, -250, 100, 200}, {0, 0}},
    };
    const Vec2 dirt{400, 300};
    for (const Case& c : cases) {
        DragTool drag = DragTool(tool, {200, 200}).rideOffset(c.rideOffset).workingSquare(c.square);
        // The previous case left the tool near the dirt, where the pick-up at (200, 200) could
        // miss its box.
        tool->setPosition(200, 200);
        drag.show();
        ASSERT_TRUE(drag.pickUp({200, 200}, nullptr)) << c.what;
        const Vec2 finger = drag.fingerFor(dirt);
        drag.follow(finger);
        const Rect area = drag.workingArea();
        EXPECT_NEAR(area.getMidX(), dirt.x, 1e-3) << c.what;
        EXPECT_NEAR(area.getMidY(), dirt.y, 1e-3) << c.what;
        EXPECT_EQ(tool->getPosition(), finger + c.rideOffset) << c.what;
        tool->setOpacity(255);
    }
}

TEST_F(DragToolTest, OverlapNeedsTheBoxesToMeetCentreNeedsTheDirtsPosition) {
    Sprite* dirt = Sprite::create("HandIndication.png");
    dirt->setContentSize({40, 40});
    screen->addChild(dirt, 1);
    // Neither tool is picked up in this test: touches and forEachTouched go by where the sprite
    // stands, held or not.
    DragTool overlap = DragTool(tool, {200, 200}).workingSquare({0, -50, 50, 50});
    DragTool centre =
        DragTool(tool, {200, 200}).workingSquare({0, -50, 50, 50}, DragTool::Reach::Centre);
    // The square covers x 200..250, y 150..200.
    dirt->setPosition(265, 140);  // its box (245..285, 120..160) meets the square
    EXPECT_TRUE(overlap.touches(dirt));
    // The dirt's middle, (265, 140), lies outside the square although their boxes share a 5 x 10
    // corner.
    EXPECT_FALSE(centre.touches(dirt));
    dirt->setPosition(230, 170);
    EXPECT_TRUE(centre.touches(dirt));
    dirt->setPosition(300, 140);
    EXPECT_FALSE(overlap.touches(dirt));

    Sprite* other = Sprite::create("HandIndication.png");
    other->setContentSize({40, 40});
    other->setPosition(225, 175);
    screen->addChild(other, 1);
    Sprite* const dirts[] = {dirt, other};
    std::vector<int> touched;
    overlap.forEachTouched(dirts, [&](int i) { touched.push_back(i); });
    // The callback gets the index into the list passed in, so 1 stands for `other`; the dirt at
    // index 0 is out of reach.
    EXPECT_EQ(touched, std::vector<int>{1});
}

// Follows one release through its whole order: the release callback at once, touch off during the
// flight, then at the landing the rest state, the landed callback and last the hint callback.
TEST_F(DragToolTest, ReleasedItFliesHomeInHalfASecondWithTouchOffThenRestsAndHintsAgain) {
    std::vector<std::string> log;
    DragTool drag = DragTool(tool, {200, 200})
                        .onRelease([&](Sprite*) { log.push_back("release"); })
                        .onLanded([&](Sprite* s) {
                            log.push_back("landed " + std::to_string(s->getOpacity()));
                        });
    drag.show();
    EXPECT_FALSE(drag.release(screen, [&] { log.push_back("hint"); }));  // not held
    EXPECT_TRUE(touchEnabled());

    ASSERT_TRUE(drag.pickUp({200, 200}, nullptr));
    drag.follow({500, 460});
    // An endless action would outlive the flight, so the release has to stop it; the count of
    // running actions at the end checks this.
    tool->runAction(RepeatForever::create(RotateBy::create(1, 90)));  // e.g. a spray's flipping
    EXPECT_TRUE(drag.release(screen, [&] { log.push_back("hint"); }));
    EXPECT_FALSE(touchEnabled());
    EXPECT_EQ(log, std::vector<std::string>{"release"});
    // Half a second is 30 frames, so this is the last frame before the landing. The opacity of 254
    // sets a tool in flight apart from an idle one at 255, which keeps it from being picked up.
    step(29);
    EXPECT_FALSE(touchEnabled());
    EXPECT_NE(tool->getPosition(), Vec2(200, 200));
    EXPECT_EQ(tool->getOpacity(), 254);
    step(1);
    EXPECT_EQ(tool->getPosition(), Vec2(200, 200));
    EXPECT_EQ(tool->getLocalZOrder(), 1);
    EXPECT_EQ(tool->getOpacity(), 255);
    // The logged 255 shows that the tool is already back at rest when onLanded runs, so that
    // callback may change its look without being overwritten by the landing.
    EXPECT_EQ(log, (std::vector<std::string>{"release", "landed 255", "hint"}));
    step(1);
    EXPECT_TRUE(touchEnabled());
    EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
}

TEST_F(DragToolTest, SettledAndFinishedToolsStayPut) {
    DragTool drag(tool, {200, 200});
    drag.show();
    ASSERT_TRUE(drag.pickUp({200, 200}, nullptr));
    drag.follow({400, 400});
    // settle must stop this move: it lasts 30 frames and the 40 stepped below would otherwise
    // carry the tool to (0, 0).
    tool->runAction(MoveTo::create(0.5f, {0, 0}));
    drag.settle({420, 430});
    EXPECT_TRUE(drag.isDone());
    EXPECT_EQ(tool->getLocalZOrder(), 1);
    step(40);
    EXPECT_EQ(tool->getPosition(), Vec2(420, 430));
    // A settled tool is done, not held or idle, so both a release and a touch right on it are
    // refused.
    EXPECT_FALSE(drag.release(screen, nullptr));
    EXPECT_FALSE(drag.pickUp({420, 430}, nullptr));

    tool->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    drag.finish();
    EXPECT_EQ(tool->getPosition(), toolkit::kParked);
    EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(drag.isDone());
}

// A catchable tool counts as idle while it flies, so pickUp takes it wherever it is. Catching it
// has to cancel the flight together with its landing callback, or the tool would be pulled from
// the finger and the step's hint would come too early.
TEST_F(DragToolTest, ACatchableToolIsTouchableOnItsWayHomeAndAPickUpStopsTheFlight) {
    int landings = 0;
    DragTool drag = DragTool(tool, {200, 200}).catchableInFlight();
    drag.show();
    ASSERT_TRUE(drag.pickUp({200, 200}, nullptr));
    drag.follow({500, 460});
    EXPECT_TRUE(drag.release(nullptr, [&] { ++landings; }));
    EXPECT_TRUE(touchEnabled()) << "no screen: touch stays on";
    EXPECT_TRUE(drag.isIdle());
    EXPECT_FALSE(drag.follow({0, 0})) << "a finger elsewhere does not pull it out of its flight";

    step(15);
    const Vec2 midway = tool->getPosition();
    ASSERT_NE(midway, Vec2(200, 200));
    ASSERT_TRUE(drag.pickUp(midway, nullptr)) << "caught in flight";
    EXPECT_EQ(tool->getNumberOfRunningActions(), 0u);
    drag.follow({300, 300});
    // Longer than the 15 frames the old flight had left, so a flight still running would have
    // landed by now.
    step(30);
    EXPECT_EQ(tool->getPosition(), Vec2(300, 340)) << "the old flight no longer pulls it";
    EXPECT_TRUE(drag.isHeld());
    EXPECT_EQ(landings, 0) << "the caught flight never lands";

    drag.release(nullptr, [&] { ++landings; });
    step(31);
    EXPECT_EQ(tool->getPosition(), Vec2(200, 200));
    EXPECT_EQ(landings, 1);
}

}  // namespace

namespace {

// scrub fades the dirts under the square by one step and returns whether the whole list is clean,
// including those out of reach. lay works the other way: it sets reached sprites at opacity 0 to
// 255 in one go and returns whether all are laid.
TEST_F(DragToolTest, ScrubFadesWhatTheSquareReachesAndLaySetsCoatsOnOnce) {
    std::vector<Sprite*> made;
    for (Vec2 at : {Vec2{230, 170}, Vec2{600, 600}}) {
        Sprite* s = Sprite::create("HandIndication.png");
        s->setContentSize({40, 40});
        s->setPosition(at);
        screen->addChild(s, 1);
        made.push_back(s);
    }
    Sprite* const dirts[] = {made[0], made[1]};
    DragTool brush = DragTool(tool, {200, 200}).workingSquare({0, -50, 50, 50});
    std::vector<Sprite*> cleared;
    made[0]->setOpacity(8);
    // 8 by 3 leaves 5, which is not yet clean; the next scrub finds it below six and clears it,
    // running the callback.
    EXPECT_FALSE(brush.scrub(dirts, 3, [&](Sprite* s) { cleared.push_back(s); }));
    EXPECT_EQ(made[0]->getOpacity(), 5);
    EXPECT_EQ(made[1]->getOpacity(), 255) << "out of reach";
    made[1]->setOpacity(0);
    EXPECT_TRUE(brush.scrub(dirts, 3, [&](Sprite* s) { cleared.push_back(s); }));
    EXPECT_EQ(cleared, std::vector<Sprite*>{made[0]});
    EXPECT_TRUE(brush.scrub(dirts, 3, [&](Sprite* s) { cleared.push_back(s); }));
    EXPECT_EQ(cleared.size(), 1u) << "a clean dirt clears only once";

    made[0]->setOpacity(0);
    made[1]->setOpacity(0);
    // False because the sprite at (600, 600) is out of reach and still at 0.
    EXPECT_FALSE(brush.lay(dirts));
    EXPECT_EQ(made[0]->getOpacity(), 255) << "at once";
    made[0]->setOpacity(100);  // being wiped: not laid again
    brush.lay(dirts);
    EXPECT_EQ(made[0]->getOpacity(), 100);
}

TEST_F(DragToolTest, TheStepHintShowsTheToolAndEndsWhereTheFingerMustBe) {
    std::vector<Sprite*> made;
    for (Vec2 at : {Vec2{400, 300}, Vec2{500, 500}}) {
        Sprite* s = Sprite::create("HandIndication.png");
        s->setPosition(at);
        screen->addChild(s, 1);
        made.push_back(s);
    }
    Sprite* const dirts[] = {made[0], made[1]};
    DragTool brush = DragTool(tool, {200, 200}).workingSquare({0, -50, 50, 50});
    tool->setOpacity(0);
    made[0]->setOpacity(0);
    // The hint aims at the first dirt the predicate accepts. The first is already clean, so the
    // hand heads for the second, and the hidden tool is made visible for the step.
    EXPECT_TRUE(brush.showHint(hints, dirts, [](const Sprite* d) { return d->getOpacity() != 0; }));
    EXPECT_EQ(tool->getOpacity(), 255);
    Sprite* hand = hints->getHand(0);
    step(12);
    EXPECT_LT((hand->getPosition() - Vec2(200, 200)).length(), 6.0f) << "from the tool's home";
    step(61);
    // The end is the finger's place, not the dirt's: (500 - 25, 500 + 25 - 40) = (475, 485).
    const Vec2 to = brush.fingerFor({500, 500});
    EXPECT_NEAR(hand->getPositionX(), to.x, 1e-3);
    EXPECT_NEAR(hand->getPositionY(), to.y, 1e-3);
    made[1]->setOpacity(0);
    hints->HideHand(0, 0);
    // With no dirt left to accept, showHint returns false and brings up no hand.
    EXPECT_FALSE(
        brush.showHint(hints, dirts, [](const Sprite* d) { return d->getOpacity() != 0; }));
    step(20);
    EXPECT_FALSE(hand->isVisible());
}

TEST_F(DragToolTest, AFinishedScreenCelebratesAndMovesOnTwoSecondsLater) {
    int made = 0;
    // The next scene is built by the callback when the wait is over, not when the celebration
    // starts: 2 s is 120 frames, so it has not run after 119.
    toolkit::celebrateAndMoveOn(screen, [&] {
        ++made;
        return Scene::create();
    });
    bool confetti = false;
    for (const auto& child : screen->getChildren())
        if (auto* p = dynamic_cast<ParticleSystem*>(child.get()))
            confetti |= p->getFileName() == "ViewCompleted.plist" &&
                        p->getPosition() == Vec2(384, 1024) && p->getLocalZOrder() == 100;
    EXPECT_TRUE(confetti);
    step(119);
    EXPECT_EQ(made, 0);
    step(1);
    EXPECT_EQ(made, 1);
}

}  // namespace
