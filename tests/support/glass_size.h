// How big a picture is where a child touches it: on the glass, after the
// room layer's squash. Every room screen squashes its layer vertically to
// 0.8 about the screen's middle (the phone-shaped picture stretches it back
// for the eye, but a finger meets the design area), so an image drawn 70
// units tall is a 56-unit target.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "asset_checks.hpp"
#include "tests/support/art_view.h"

namespace glass_size {

inline constexpr float kRoomSquash = 0.8f;
// The smallest target a small finger hits reliably, in design units on the
// glass.
inline constexpr float kFingerTarget = 64;

// What is drawn may leave a margin inside the hit box, but not much (at
// least three quarters of the target): a child aims at the picture.
inline constexpr float kDrawnTarget = 48;

// A touchable picture and the scale its screen gives the sprite; a few
// stand so near an edge that the glass leaves less room (`target`).
struct Touchable {
    const char* image;
    float scale = 1;
    float target = kFingerTarget;
    // The game grows this picture's touch area about its middle to finger
    // size (toolkit::touchArea): its hit box may be narrower.
    bool grown = false;
    // The least of what is drawn of it, on the glass.
    float drawn = kDrawnTarget;
};

// The short side of the hit box of `image`, shown at `scale` in a room.
inline float shortSideOnGlass(const glintvale::assets::Image& image, float scale = 1) {
    return std::min(static_cast<float>(image.width) * scale,
                    static_cast<float>(image.height) * scale * kRoomSquash);
}

// The short side, on the glass, of the part of `image` that is drawn (its
// pixels at least half opaque): what a child sees as the thing to touch.
inline float drawnShortSideOnGlass(const glintvale::assets::Image& image, float scale = 1) {
    int minX = image.width, maxX = -1, minY = image.height, maxY = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                               4 +
                           3] >= 128) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0)
        return 0;
    return std::min(static_cast<float>(maxX - minX + 1) * scale,
                    static_cast<float>(maxY - minY + 1) * scale * kRoomSquash);
}
// Each touchable picture, loaded from the built content: its touch area
// (the hit box, or the grown area) at least its target and what is drawn
// of it at least its `drawn`, on the glass.
inline void expectFingerSized(std::span<const Touchable> touchables) {
    for (const Touchable& t : touchables) {
        SCOPED_TRACE(t.image);
        const glintvale::assets::Image image = art_view::load(t.image);
        const float hit = shortSideOnGlass(image, t.scale);
        EXPECT_GE(t.grown ? std::max(hit, kFingerTarget) : hit, t.target) << "touch area";
        // A grown area must not stand for a picture too small to find.
        EXPECT_TRUE(!t.grown || hit >= t.target * 0.75f) << "hit box far below the finger";
        EXPECT_GE(drawnShortSideOnGlass(image, t.scale), t.drawn) << "what is drawn of it";
    }
}

}  // namespace glass_size
