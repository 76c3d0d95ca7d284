// The fixed step: the game's speed follows the clock, not how often the
// host comes round, and a stall is caught up only a little.
#include <gtest/gtest.h>

#include "engine/director/fixed_step.h"
#include "engine/director/frame_clock.h"
#include "tests/support/game_test.h"

using engine::FixedStep;

namespace {

constexpr double kStep = 1.0 / 60;

TEST(FixedStep, StepsFollowTheClockHoweverOftenTheHostAsks) {
    struct Case {
        const char* host;
        double callEvery;  // seconds between calls (how fast the swap returns)
    } cases[] = {{"swap returns at once", 0.0002},
                 {"6x too fast", kStep / 6},
                 {"vsync at 60 Hz", kStep},
                 {"144 Hz display", 1.0 / 144},
                 {"30 Hz display", 2 * kStep}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        FixedStep step(kStep);
        double now = 100;  // any start
        int steps = 0;
        const double end = now + 10.0;
        for (; now < end; now += c.callEvery) steps += step.due(now);
        EXPECT_NEAR(steps, 600, 2) << "10 s of clock";
    }
}

TEST(FixedStep, AStallIsCaughtUpOnlyAFewStepsAndNeverSpirals) {
    FixedStep step(kStep, 5);
    EXPECT_EQ(step.due(0), 1);
    EXPECT_EQ(step.due(3.0), 5) << "3 s lost: 5 steps, the rest dropped";
    // From here the count goes on as if the stall had not happened.
    EXPECT_EQ(step.due(3.0 + kStep * 0.5), 0);
    EXPECT_EQ(step.due(3.0 + kStep * 1.01), 1);
    EXPECT_NEAR(step.untilNext(3.0 + kStep * 1.5), kStep * 0.5, 1e-9);
}

TEST(FixedStep, ARestartForgetsThePause) {
    FixedStep step(kStep);
    EXPECT_EQ(step.due(0), 1);
    step.restart(60.0);
    EXPECT_EQ(step.due(60.0), 1);
    EXPECT_EQ(step.due(60.0 + kStep * 0.9), 0);
}

class DirectorMainLoopTest : public testing_support::EngineTest {};

TEST_F(DirectorMainLoopTest, OnAClockTheDirectorStepsAtTheFrameRate) {
    auto* director = engine::Director::getInstance();
    engine::VirtualFrameClock clock;
    director->setClock(&clock);
    const std::uint64_t before = director->getTotalFrames();
    int calls = 0;
    for (; clock.now() < 10.0; clock.advance(0.001)) {
        director->mainLoop();
        ++calls;
    }
    director->setClock(nullptr);
    EXPECT_NEAR(calls, 10000, 1);
    EXPECT_NEAR(static_cast<double>(director->getTotalFrames() - before), 600, 2);
}

}  // namespace
