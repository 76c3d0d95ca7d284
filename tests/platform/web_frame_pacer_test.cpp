// The browser's stepping: the game's speed follows the animation frames'
// timestamps, not how often the browser calls back.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/web/frame_pacer.h"

using platform::web::FramePacer;

namespace {

constexpr double kStep = 1.0 / 60;

// Animation frames at `hz` for `seconds`, with the small jitter browsers
// show in their timestamps; returns the steps run.
int stepsOver(FramePacer& pacer, double hz, double seconds, double startMs = 5000) {
    int steps = 0;
    const int frames = static_cast<int>(std::lround(seconds * hz));
    for (int i = 0; i <= frames; ++i) {
        const double jitter = (i % 3 == 1) ? 0.4 : (i % 3 == 2 ? -0.3 : 0);
        steps += pacer.due(startMs + i * 1000.0 / hz + (i > 0 && i < frames ? jitter : 0), kStep);
    }
    return steps;
}

TEST(WebFramePacer, TenSecondsAreSixHundredStepsAtEveryScreenRate) {
    for (const double hz : {20.0, 30.0, 59.94, 60.0, 90.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        FramePacer pacer;
        // The first frame runs one step and starts the count.
        EXPECT_NEAR(stepsOver(pacer, hz, 10.0), 600 + 1, 2) << "10 s of animation frames";
    }
}

TEST(WebFramePacer, AStallCatchesUpAFewStepsAndTheGameGoesOnAtItsPace) {
    FramePacer pacer;
    EXPECT_EQ(pacer.due(1000, kStep), 1);
    EXPECT_EQ(pacer.due(1000 + 2000, kStep), 5) << "2 s without a frame: 5 steps, the rest dropped";
    // No spiral: from there on, one step per 60 Hz frame again.
    int steps = 0;
    for (int i = 1; i <= 60; ++i) steps += pacer.due(3000 + i * 1000.0 / 60, kStep);
    EXPECT_NEAR(steps, 60, 1);
}

TEST(WebFramePacer, AHiddenPageStepsNothingAndIsNotOwedTheTimeAway) {
    FramePacer pacer;
    EXPECT_NEAR(stepsOver(pacer, 60, 1.0, 0), 61, 1);
    pacer.pause();
    EXPECT_EQ(pacer.due(1500, kStep), 0) << "hidden";
    EXPECT_EQ(pacer.due(60000, kStep), 0) << "hidden";
    pacer.resume();
    EXPECT_EQ(pacer.due(90000, kStep), 1) << "shown again: one step, not 5 of catching up";
    EXPECT_EQ(pacer.due(90000 + 1000.0 / 120, kStep), 0) << "and on at the game's pace";
    EXPECT_EQ(pacer.due(90000 + 1000.0 / 60, kStep), 1);
}

}  // namespace
