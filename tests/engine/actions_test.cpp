// Action timing on the fixed 1/60 s step, end values, eases, composites,
// and actions that stop themselves.
#include <functional>

#include "engine/actions/easing.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Fixture for the action tests. The scene and step() come from EngineTest, and each test gets a
// fresh fixture, so node_ starts out null every time.
class ActionsTest : public EngineTest {
  protected:
    // Creates the node on the first call and attaches it to the scene, because actions only
    // advance on a node that is on stage. Later calls in the same test return that same node.
    Node* node() {
        if (!node_) {
            node_ = Node::create();
            scene->addChild(node_);
        }
        return node_;
    }
    // Not an owning pointer: the scene keeps the node alive once it has been added.
    Node* node_ = nullptr;
};

struct TimingCase {
    const char* name;
    // A factory rather than a finished action, so each action is built only when its case runs.
    std::function<FiniteTimeAction*()> make;
    int frames;  // frames until it must have finished
    std::function<void(Node*)> expectEnd;
};

// Frames are the duration times 60: 0.3 s gives 18 and 0.15 s gives 9. Each case is checked one
// frame before its end and again on it, so both early and late finishes fail.
TEST_F(ActionsTest, EachActionEndsOnTheFrameItsDurationHasPassedAtItsEndValue) {
    const TimingCase cases[] = {
        {"MoveTo 0.3",
         [] {
             return MoveTo::create(0.3f, {100, 50});
         },
         18, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 50)); }},
        {"ScaleTo 0.15 xy", [] { return ScaleTo::create(0.15f, 0.98f, 1.0f); }, 9,
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.98f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 1.0f);
         }},
        {"RotateTo 1", [] { return RotateTo::create(1.0f, -20); }, 60,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -20); }},
        {"RotateBy 0.5", [] { return RotateBy::create(0.5f, 720); }, 30,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 720); }},
        {"FadeTo 0.5", [] { return FadeTo::create(0.5f, 0); }, 30,
         [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"JumpBy 1",
         [] {
             // Three hops of height 20 spread over the offset. Each hop comes back down, so only
             // the offset (30, 0) is left at the end.
             return JumpBy::create(1.0f, {30, 0}, 20, 3);
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, 0)); }},
        {"DelayTime 2", [] { return DelayTime::create(2.0f); }, 120, [](Node*) {}},
        {"EaseBackOut MoveTo 1",
         [] {
             return EaseBackOut::create(MoveTo::create(1.0f, {515, -30}));
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(515, -30)); }},
        {"EaseBounceOut MoveTo 1",
         [] {
             return EaseBounceOut::create(MoveTo::create(1.0f, {661, 864.26f}));
         },
         60, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(661, 864.26f)); }},
        {"EaseBackInOut MoveTo 0.2",
         [] {
             return EaseBackInOut::create(MoveTo::create(0.2f, {154, 560}));
         },
         12, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(154, 560)); }},
        {"EaseSineOut ScaleTo 0.1",
         [] { return EaseSineOut::create(ScaleTo::create(0.1f, 0.9f, 1.0f)); }, 6,
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 0.9f); }},
        {"Sequence delay 1.2 + move 0.2 + jump 1",
         [] {
             // The durations add up to 1.2 + 0.2 + 1.0 = 2.4 s, or 144 frames. The closing jump
             // has a zero offset, so the end position is the move's target.
             return Sequence::create({DelayTime::create(1.2f), MoveTo::create(0.2f, {154, 560}),
                                      JumpBy::create(1.0f, {0, 0}, 20, 3)});
         },
         144, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(154, 560)); }},
        {"Spawn move 1 + scale 0.5",
         [] {
             // Children run side by side, so the longer one sets the length: 1 s, or 60 frames.
             return Spawn::create({MoveTo::create(1.0f, {280, 855}), ScaleTo::create(0.5f, 1.0f)});
         },
         60,
         [](Node* n) {
             EXPECT_EQ(n->getPosition(), Vec2(280, 855));
             EXPECT_FLOAT_EQ(n->getScale(), 1.0f);
         }},
        {"Repeat 3 of a 0.4 s pulse",
         [] {
             // One pass takes 0.15 + 0.15 + 0.1 = 0.4 s, so three take 1.2 s, or 72 frames.
             return Repeat::create(
                 Sequence::create({ScaleTo::create(0.15f, 0.98f, 1.0f),
                                   ScaleTo::create(0.15f, 1.0f, 1.0f), DelayTime::create(0.1f)}),
                 3);
         },
         72, [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, so that no position, scale or opacity carries over from the
        // one before.
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(c.make());
        step(c.frames - 1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u) << "finished a frame early";
        step(1);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "not finished on its frame";
        c.expectEnd(n);
        n->removeFromParent();
    }
}

// The curves are called directly, without nodes or frames. The start value may be off by rounding,
// but the value at 1 must be exact.
TEST(Easing, CurvesStartAtZeroEndAtOneAndHaveTheirShape) {
    struct Curve {
        const char* name;
        double (*f)(double);
    } curves[] = {{"sineOut", easing::sineOut},
                  {"backOut", easing::backOut},
                  {"backInOut", easing::backInOut},
                  {"bounceOut", easing::bounceOut}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.f(0.0), 0.0, 1e-12);
        EXPECT_EQ(c.f(1.0), 1.0);
    }
    EXPECT_GT(easing::backOut(0.7), 1.0) << "back out overshoots before settling";
    EXPECT_LT(easing::backInOut(0.1), 0.0) << "back in-out pulls back first";
    EXPECT_NEAR(easing::sineOut(0.5), 0.70710678, 1e-6);
    // At 1/2.75, about 0.364 of the way, the first arc touches the target value before it bounces
    // back.
    EXPECT_NEAR(easing::bounceOut(1 / 2.75), 1.0, 1e-9) << "first bounce lands at full height";
}

TEST_F(ActionsTest, MidwayValuesFollowTheCurve) {
    Node* n = node();
    n->runAction(MoveTo::create(1.0f, {60, 0}));
    // 30 frames are 0.5 s, half of the move, so x should be half of 60.
    step(30);
    EXPECT_NEAR(n->getPositionX(), 30, 0.01);
    Node* j = Node::create();
    scene->addChild(j);
    // Two hops in 1 s take 0.5 s each, which puts the first peak at 0.25 s, or frame 15.
    j->runAction(JumpBy::create(1.0f, {0, 0}, 20, 2));
    step(15);  // a quarter: the top of the first hop
    EXPECT_NEAR(j->getPositionY(), 20, 0.01);
}

TEST_F(ActionsTest, RotateToTakesTheShortWayRound) {
    Node* n = node();
    n->setRotation(350);
    // The plain difference is 10 - 350 = -340. The short way is +20, so halfway the node stands at
    // 350 + 10 = 360, a value that is not wrapped to 0.
    n->runAction(RotateTo::create(1.0f, 10));
    step(30);
    EXPECT_NEAR(n->getRotation(), 360, 0.01) << "350 → 10 goes through 360, not back through 180";
}

TEST_F(ActionsTest, CallbackRunsWhenItsSequenceReachesIt) {
    int calls = 0;
    node()->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })}));
    // The delay of 0.1 s is six frames: nothing may happen after five, and the sixth makes the
    // call. The ten extra frames below show that it is not repeated.
    step(5);
    EXPECT_EQ(calls, 0);
    step(1);
    EXPECT_EQ(calls, 1);
    step(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, RepeatForeverKeepsCyclingWithoutDrift) {
    Node* n = node();
    n->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1.0f, -20), RotateTo::create(1.0f, 0),
                          RotateTo::create(1.0f, 20), RotateTo::create(1.0f, 0)})));
    // Four one-second turns make a cycle of 240 frames, so this runs 6000 frames. A small timing
    // error per cycle would add up and show in the angle.
    step(60 * 4 * 25);  // 25 full cycles
    EXPECT_NEAR(n->getRotation(), 0, 0.01);
    // One more second is exactly the first turn of the next cycle, which ends at -20.
    step(60);
    EXPECT_NEAR(n->getRotation(), -20, 0.01);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, AnActionMayStopAllActionsOfItsOwnNode) {
    // The delayed-hide pattern: wait, then stop everything on the node.
    Node* n = node();
    // 1000 passes of 0.2 s last 200 s, far longer than the test, so only stopAllActions can end
    // this one.
    n->runAction(Repeat::create(
        Sequence::create({ScaleTo::create(0.1f, 0.5f), ScaleTo::create(0.1f, 1.0f)}), 1000));
    n->runAction(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([n] {
                              // This call also stops the sequence that is running it, so the
                              // engine has to cope with an action being removed in the middle of
                              // its own update.
                              n->stopAllActions();
                              n->setVisible(false);
                          }),
                          CallFunc::create([] { ADD_FAILURE() << "ran after stopAllActions"; })}));
    step(30);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isVisible());
    // Keeps stepping so that a callback wrongly left in the sequence would still get its chance to
    // fail the test.
    step(30);
}

TEST_F(ActionsTest, ActionsOfANodeOffStageWaitForIt) {
    RefPtr<Node> n(Node::create());  // nobody owns it while it is off stage
    n->runAction(MoveTo::create(0.1f, {10, 10}));
    // 20 frames are more than three times the move's 6, so any progress made off stage would show
    // in the position.
    step(20);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    scene->addChild(n.get());
    // The full six frames are needed from here, as the time spent off stage did not count.
    step(6);
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
}

TEST_F(ActionsTest, AnActionStartedByACallbackStartsCountingOnTheNextFrame) {
    Node* n = node();
    Node* other = Node::create();
    scene->addChild(other);
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([other] {
                                       other->runAction(MoveTo::create(0.1f, {6, 0}));
                                   })}));
    // The callback fires on frame 6. The new move must not take a step in that same frame, so it
    // ends on frame 12 and is still running after frame 11.
    step(6);
    EXPECT_EQ(other->getPosition(), Vec2(0, 0));
    step(5);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    step(1);
    EXPECT_EQ(other->getPosition(), Vec2(6, 0));
}

}  // namespace
