// One-shot timers, unscheduling, and the HoldTouchOFF pattern built on them.
#include "tests/support/game_test.h"
#include "toolkit/screen_frame.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks when timers fire, counted in frames of 1/60 s, and how cancelling or rescheduling changes
// that. Callbacks write into locals of the test, which then steps frames and reads them. The last
// two tests use a bare screen to check the touch hold, which switches the dispatcher off at once
// and back on after a delay.
class SchedulerTest : public EngineTest {};

TEST_F(SchedulerTest, OnceAfterTFiresOnTheFrameWhereTHasPassed) {
    struct Case {
        float delay;
        // The frame is the delay times 60, so 0.1 s gives 6, but at least 1: a delay of 0 still
        // waits for a tick.
        int frame;  // 1-based frame it must fire on
    } cases[] = {{0.0f, 1}, {1.0f / 60, 1}, {0.1f, 6}, {0.5f, 30}, {1.0f, 60}, {2.0f, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        Node* n = Node::create();
        scene->addChild(n);
        int firedOn = 0, frame = 0, calls = 0;
        n->scheduleOnce(
            [&](float) {
                firedOn = frame;
                ++calls;
            },
            c.delay, "t");
        // The callback reads this counter by reference, so it sees the frame being stepped. The 30
        // extra frames would expose a second firing.
        for (frame = 1; frame <= c.frame + 30; ++frame) step();
        EXPECT_EQ(firedOn, c.frame);
        EXPECT_EQ(calls, 1);
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, UnscheduledTimersNeverFireAndATimerMadeInATickWaitsForTheNext) {
    Node* n = Node::create();
    scene->addChild(n);
    bool cancelled = false;
    int inner = 0, outerFrame = 0, innerFrame = 0, frame = 0;
    n->scheduleOnce([&](float) { cancelled = true; }, 0.2f, "cancel-me");
    n->scheduleOnce(
        [&](float) {
            outerFrame = frame;
            // Scheduled while the outer timer is firing on frame 1, so it has to wait for frame 2
            // even with no delay.
            n->scheduleOnce(
                [&](float) {
                    innerFrame = frame;
                    ++inner;
                },
                0.0f, "inner");
        },
        0.0f, "outer");
    n->unschedule("cancel-me");
    // The cancelled timer was due on frame 12, so 30 frames are enough to notice it firing.
    for (frame = 1; frame <= 30; ++frame) step();
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(outerFrame, 1);
    EXPECT_EQ(innerFrame, 2) << "\"after 0 s\" means the next tick, not this one";
    EXPECT_EQ(inner, 1);
}

TEST_F(SchedulerTest, SchedulingAPendingKeyAgainReplacesIt) {
    Node* n = Node::create();
    scene->addChild(n);
    int a = 0, b = 0;
    n->scheduleOnce([&](float) { ++a; }, 0.1f, "k");
    // Same node and same key, so the first timer, due on frame 6, is dropped and only this one
    // runs, on frame 12.
    n->scheduleOnce([&](float) { ++b; }, 0.2f, "k");
    step(60);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(SchedulerTest, PerFrameUpdateRunsEveryFrameWithTheFrameInterval) {
    struct Counter : Node {
        int frames = 0;
        float total = 0;
        void update(float dt) override {
            ++frames;
            total += dt;
        }
    };
    auto* c = new Counter();
    c->autorelease();
    scene->addChild(c);
    // Overriding update() is not enough; the node has to ask for the per-frame call.
    c->scheduleUpdate();
    step(60);
    EXPECT_EQ(c->frames, 60);
    // Sixty intervals of 1/60 s add up to 1; the tolerance absorbs float rounding in the sum.
    EXPECT_NEAR(c->total, 1.0f, 1e-4);
}

// A screen with nothing but the frame, to drive HoldTouchOFF.
class BareScreen : public toolkit::ScreenFrame {
  public:
    static BareScreen* create() { return toolkit::createScreen<BareScreen>(); }
};

TEST_F(SchedulerTest, HoldTouchOffSilencesInputAndASecondHoldReplacesTheFirst) {
    auto* screen = BareScreen::create();
    scene->addChild(screen);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    screen->HoldTouchOFF(0.5f);
    EXPECT_FALSE(dispatcher->isEnabled());
    step(12);  // 0.2 s
    // The first hold would end on frame 30, this one on 12 + 30 = 42. The checks at frames 41 and
    // 42 pin the end to a single frame.
    screen->HoldTouchOFF(0.5f);
    step(29);  // 0.683 s: past the first hold's end
    EXPECT_FALSE(dispatcher->isEnabled()) << "the first hold's re-enable must have been replaced";
    step(1);  // 0.7 s
    EXPECT_TRUE(dispatcher->isEnabled());
}

TEST_F(SchedulerTest, EnableTouchDuringAHoldWorksAtOnceAndThePendingEnableChangesNothing) {
    auto* screen = BareScreen::create();
    scene->addChild(screen);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    screen->HoldTouchOFF(0.5f);
    step(6);
    screen->EnableTouch();
    EXPECT_TRUE(dispatcher->isEnabled());
    // Frame 36 is past the hold's end on frame 30, so a pending enable has had its turn and touch
    // must still be on.
    step(30);
    EXPECT_TRUE(dispatcher->isEnabled());
}

}  // namespace
