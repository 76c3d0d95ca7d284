// The hint overlay: pooled hands and arrows, the exact pulse and slide
// sequences, and how Show, Hide and Reset replace one another.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/game_test.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Each test gets a new overlay that has already run one frame in the scene. Durations are turned
// into frames by rounding, not truncating, because a product such as 0.15 * 60 may land just under
// 9 and would otherwise lose a frame, which the exact frame counts below can't absorb.
class HintHelperTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        hints = HintHelper::create();
        scene->addChild(hints, 100);
        step();
    }
    // Frames for a duration at 60 per second.
    void after(double seconds) { step(static_cast<int>(std::lround(seconds * 60))); }
    // Borrowed pointer, set again by SetUp for each test.
    HintHelper* hints = nullptr;
};

// Positions after eased moves are exact up to float rounding.
void expectAt(const Sprite* s, Vec2 p) {
    EXPECT_NEAR(s->getPositionX(), p.x, 1e-3);
    EXPECT_NEAR(s->getPositionY(), p.y, 1e-3);
}

// Checks the order of creation as well as the count: slot i owns children 2i and 2i + 1, so slot 3
// is the hand at child 6 and the arrow at child 7.
TEST_F(HintHelperTest, PoolsOfTwentyHandsAndArrowsMadeInPairs) {
    const auto& children = hints->getChildren();
    // Fatal on purpose, since the loop below indexes the children directly and a shorter list
    // would be read past its end.
    ASSERT_EQ(children.size(), 40u);
    for (int i = 0; i < HintHelper::kPoolSize; ++i) {
        Sprite* hand = hints->getHand(i);
        Sprite* arrow = hints->getArrow(i);
        const auto pair = static_cast<std::size_t>(i) * 2;
        EXPECT_EQ(children[pair].get(), hand) << i;
        EXPECT_EQ(children[pair + 1].get(), arrow) << i;
        EXPECT_EQ(hand->getFileName(), "HandIndication.png");
        EXPECT_EQ(arrow->getFileName(), "Arrow.png");
        // The anchors mirror each other: a hand is placed by the middle of its left edge, an arrow
        // by the middle of its right edge.
        EXPECT_EQ(hand->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(arrow->getAnchorPoint(), Vec2(1, 0.5f));
        for (Sprite* s : {hand, arrow}) {
            EXPECT_FALSE(s->isVisible());
            EXPECT_EQ(s->getScaleX(), 1.0f);
            EXPECT_EQ(s->getScaleY(), 1.0f);
            EXPECT_EQ(s->getLocalZOrder(), 0);
        }
    }
}

TEST_F(HintHelperTest, AnIndexOutsideThePoolIsIgnored) {
    // The lambdas give calls of different shapes one signature, so every operation meets every bad
    // index. Hide appears twice because a zero delay and a real delay take different courses.
    const std::vector<std::function<void(int)>> operations = {
        [&](int i) {
            hints->ShowHand(0, 10, 5, {1, 2}, i);
        },
        [&](int i) {
            hints->ShowHandOneDirectional(0, 10, 5, 1, {1, 2}, {3, 4}, i);
        },
        [&](int i) {
            hints->ShowHandTwoDirectional(0, 10, 5, 1, {1, 2}, {3, 4}, i);
        },
        [&](int i) { hints->HideHand(0, i); },
        [&](int i) { hints->HideHand(0.5f, i); },
        [&](int i) { hints->ResetHand(i); },
        [&](int i) {
            hints->ShowArrow(0, 10, 5, {1, 2}, i);
        },
        [&](int i) { hints->HideArrow(0, i); },
        [&](int i) { hints->HideArrow(0.5f, i); },
        [&](int i) { hints->ResetArrow(i); },
    };
    // 20 is the first index past the pool and -1 the last one before it; the others lie further
    // out.
    for (int index : {-1, 20, 21, 1000, -100000}) {
        for (const auto& op : operations) op(index);
        EXPECT_EQ(hints->getHand(index), nullptr);
        EXPECT_EQ(hints->getArrow(index), nullptr);
    }
    // Half a second of frames, the longest delay used above, gives a wrongly scheduled action time
    // to show itself on a real slot.
    step(30);
    for (int i = 0; i < HintHelper::kPoolSize; ++i) {
        EXPECT_EQ(hints->getHand(i)->getNumberOfRunningActions(), 0u) << i;
        EXPECT_EQ(hints->getArrow(i)->getNumberOfRunningActions(), 0u) << i;
        EXPECT_FALSE(hints->getHand(i)->isVisible());
    }
}

// Hands and arrows share one timeline and differ only in squeeze depth and speed, so one body
// checks both against the values in the table.
TEST_F(HintHelperTest, PulsesWaitAppearSqueezeAndEndAtFullScale) {
    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<Sprite*()> sprite;
        float squeeze;  // horizontal scale at the bottom of a pulse
        double half;    // seconds per half pulse
    };
    const std::vector<Case> cases = {
        {"hand",
         [&] {
             hints->ShowHand(0.2f, 100, 3, {300, 400}, 4);
         },
         [&] { return hints->getHand(4); }, 0.98f, 0.15},
        {"arrow",
         [&] {
             hints->ShowArrow(0.2f, 45, 3, {300, 400}, 7);
         },
         [&] { return hints->getArrow(7); }, 0.9f, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        Sprite* s = c.sprite();
        // The turn is applied at the call, before the 0.2 s wait is over. The name is compared as
        // a std::string because comparing two char pointers would test addresses, not text.
        EXPECT_FLOAT_EQ(s->getRotation(), c.name == std::string("hand") ? 100.0f : 45.0f);
        after(0.1);
        EXPECT_FALSE(s->isVisible()) << "still waiting";
        after(0.1);
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->getPosition(), Vec2(300, 400));
        after(c.half);
        // Only the horizontal scale moves; the vertical scale stays at 1 at the deepest point of
        // the pulse.
        EXPECT_NEAR(s->getScaleX(), c.squeeze, 1e-4);
        EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
        after(c.half);
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
        // Three pulses of 2 halves and 0.1 s rest, then hidden.
        after((2 * c.half + 0.1) * 3 - 2 * c.half - 1.0 / 60);
        // This is the last frame before the end. A hand pulse takes 9 + 9 + 6 = 24 frames, three
        // take 72, and 18 + 53 = 71 have passed since it appeared. For the arrow it is 12 + 41 =
        // 53 of 54.
        EXPECT_TRUE(s->isVisible());
        after(2.0 / 60);
        EXPECT_FALSE(s->isVisible());
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    }
}

// The repeat count of 100000 keeps the first hint running for the whole test, so only the second
// Show can end it.
TEST_F(HintHelperTest, ShowOnABusyHandStartsAgainFromFullScaleAtTheNewPoint) {
    hints->ShowHand(0, 100, 100000, {100, 100}, 0);
    after(0.1);
    Sprite* hand = hints->getHand(0);
    ASSERT_LT(hand->getScaleX(), 1.0f) << "mid-pulse";
    hints->ShowHand(0.2f, 30, 100000, {500, 600}, 0);
    EXPECT_FLOAT_EQ(hand->getScaleX(), 1.0f);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_FLOAT_EQ(hand->getRotation(), 30);
    // A count of one shows that the new sequence replaced the old one; two would mean both were
    // driving the same sprite.
    EXPECT_EQ(hand->getNumberOfRunningActions(), 1u);
    after(0.2);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), Vec2(500, 600));
}

TEST_F(HintHelperTest, HideAtOnceOrAfterADelay) {
    Sprite* hand = hints->getHand(2);
    hints->ShowHand(0, 100, 100000, {100, 100}, 2);
    after(0.1);
    hints->HideHand(0, 2);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(hand->getRotation(), 100) << "hide leaves the turn as it is";

    hints->ShowHand(0, 100, 100000, {100, 100}, 2);
    after(0.1);
    hints->HideHand(0.5f, 2);
    // 27 of the 30 frames of delay pass here and 6 more below, so the checks stand on either side
    // of the moment of hiding.
    after(0.45);
    EXPECT_TRUE(hand->isVisible()) << "still hinting for half a second";
    after(0.1);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
}

TEST_F(HintHelperTest, AShowBeforeADelayedHideCancelsIt) {
    Sprite* hand = hints->getHand(1);
    hints->ShowHand(0, 100, 100000, {100, 100}, 1);
    hints->HideHand(0.5f, 1);
    after(0.2);
    hints->ShowHand(0, 100, 100000, {200, 200}, 1);
    // The old hide had 0.3 s left when the second Show came, so a full second would expose it if
    // it were still pending.
    after(1.0);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), Vec2(200, 200));
}

// Unlike Hide, which leaves the rotation alone, Reset also turns the sprite back to 0. Stopping
// mid-pulse checks that the scale is restored too.
TEST_F(HintHelperTest, ResetStopsHidesAndStraightens) {
    Sprite* hand = hints->getHand(3);
    Sprite* arrow = hints->getArrow(3);
    hints->ShowHand(0, 100, 100000, {100, 100}, 3);
    hints->ShowArrow(0, 70, 100000, {100, 100}, 3);
    after(0.1);
    hints->ResetHand(3);
    hints->ResetArrow(3);
    for (Sprite* s : {hand, arrow}) {
        EXPECT_FALSE(s->isVisible());
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(s->getRotation(), 0);
        EXPECT_FLOAT_EQ(s->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(s->getScaleY(), 1.0f);
    }
}

// The 2 s duration covers a way out and a way back, so one leg takes 60 frames. Both hands share
// the outward leg and differ only in how they return.
TEST_F(HintHelperTest, SlidesRunFromStartToEndAndBack) {
    const Vec2 from{100, 100}, to{400, 700};
    Sprite* one = hints->getHand(5);
    Sprite* two = hints->getHand(6);
    hints->ShowHandOneDirectional(0.2f, 240, 2, 2.0f, from, to, 5);
    hints->ShowHandTwoDirectional(0.2f, 240, 2, 2.0f, from, to, 6);
    after(0.2);
    expectAt(one, from);
    EXPECT_TRUE(one->isVisible());
    after(1.0);  // half the stroke
    expectAt(one, to);
    expectAt(two, to);
    // In frames: stroke out 60, rest 6, then the one-directional hand hides
    // and jumps back in 6 while the two-directional one glides back in 60.
    step(7);
    // Frame 67 after the wait is one past the stroke and rest (60 + 6), inside the short spell in
    // which the one-directional hand is hidden.
    EXPECT_FALSE(one->isVisible());
    EXPECT_TRUE(two->isVisible());
    step(5);
    expectAt(one, from);
    EXPECT_TRUE(one->isVisible());
    // At frame 72 the one-directional hand starts its second stroke, while the other is only 6
    // frames into its glide back and still away from the start.
    EXPECT_GT(two->getPositionY(), from.y + 1);
    step(54);
    // Frame 126 is 60 out, 6 at rest and 60 back.
    expectAt(two, from);
    // Two strokes each (72 and 126 frames after the 12-frame wait), then hidden.
    step(130);
    // 126 + 130 = 256 frames, past both 2 * 72 = 144 and 2 * 126 = 252.
    EXPECT_FALSE(one->isVisible());
    EXPECT_FALSE(two->isVisible());
}

TEST_F(HintHelperTest, ListensFromCreationAndLetsTouchesThrough) {
    // A listener behind the overlay still hears the touch.
    int behind = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++behind;
        return true;
    };
    Node* room = Node::create();
    scene->addChild(room, 0);
    // The room sits at z-order 0 and the overlay at 100, so by scene order the overlay hears the
    // touch first; the count of 1 shows it did not swallow it.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, room);
    runtime->tap(Vec2{200, 300});
    EXPECT_EQ(hints->getTouchPoint(), Vec2(200, 300));
    EXPECT_EQ(behind, 1);
    runtime->back();  // the back key does nothing here
    step();
    EXPECT_EQ(hints->getHand(0)->getNumberOfRunningActions(), 0u);
}

}  // namespace
