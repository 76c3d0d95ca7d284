// The living room's built pictures, checked at the scales the room shows
// them: what a child taps or drags must be big enough for a small finger.
#include <gtest/gtest.h>

#include "tests/support/glass_size.h"

namespace {

TEST(LivingRoomArt, WhatAChildTouchesIsAtLeast64UnitsOnTheGlass) {
    // The cup, the juice box, the crisp packet and the banana skin are drawn
    // a little smaller than the other rooms' things (at least 40 units on
    // the glass); the cup's narrow hit box is grown to finger size.
    constexpr float kSmallDrawing = 40;
    const glass_size::Touchable touchables[] = {
        {"RC_TVRemote.png", 0.6f},
        {"RC_TVRemote.png", 1.5f},  // held up: the whole picture is its button
        {"RC_ACRemote.png", 0.2f},
        {"RC_ACRemote.png", 1.1f},  // held up: the whole picture is its button
        {"RC_Tool1.png"},
        {"RC_Tool2.png"},
        {"RC_Tool4.png"},
        {"RC_Tool5.png"},
        {"RC_Tool6.png"},
        {"RC_Tool7.png", 1, glass_size::kFingerTarget, true, kSmallDrawing},
        {"RC_Tool8.png", 1, glass_size::kFingerTarget, false, kSmallDrawing},
        {"RC_Tool9.png", 1, glass_size::kFingerTarget, false, kSmallDrawing},
        {"RC_Tool12_2.png", 1, glass_size::kFingerTarget, false, kSmallDrawing},
        {"RC_GreenDirtMover.png"},
        {"RC_Wiper.png"},
        {"RC_Vacum.png"},
    };
    glass_size::expectFingerSized(touchables);
}

}  // namespace
