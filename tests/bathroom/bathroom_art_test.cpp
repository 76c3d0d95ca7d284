// The bathroom's built pictures, checked where the screens put them: dirt
// must stand out from the surface it lies on, also when it is mostly
// cleaned away, and what a child touches must be big enough for a small
// finger.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/art_view.h"
#include "tests/support/glass_size.h"

namespace ga = glintvale::assets;
using art_view::load;
using art_view::visibleChange;

namespace {

TEST(BathroomArt, DirtStandsOutFromWhereItLiesAlsoWhenMostlyCleanedAway) {
    struct Case {
        const char* background;
        const char* image;
        float x, y;
    };
    const Case cases[] = {
        {"BR_Bg.png", "BR_MainDirt1.png", 105, 333}, {"BR_Bg.png", "BR_MainDirt2.png", 494, 412},
        {"BR_Bg.png", "BR_MainDirt3.png", 703, 166}, {"BT_Bg.png", "BT_TabDirt1.png", 339, 267},
        {"BT_Bg.png", "BT_TabDirt2.png", 622, 47},   {"BT_Bg.png", "BT_TabDirt4.png", 395, 145},
        {"BT_Bg.png", "BT_TabDirt8.png", 333, 518},  {"BT_Bg.png", "BT_Dirt1.png", 404, 613},
        {"BT_Bg.png", "BT_Dirt2.png", 698, 712},     {"BT_Bg.png", "BT_Dirt3.png", 202, 539},
        {"BT_Bg.png", "BT_Dirt4.png", 155, 175},     {"BTL_Bg.png", "BTL_Dirt1.png", 377, 602},
        {"BTL_Bg.png", "BTL_Dirt2.png", 309, 543},   {"BTL_Bg.png", "BTL_Dirt3.png", 357, 110},
        {"BTL_Bg.png", "BTL_Dirt4.png", 359, 175},   {"BTL_Bg.png", "BTL_Dirt6.png", 471, 746},
        {"BTL_Bg.png", "BTL_Dirt7.png", 98, 148},    {"BTL_Bg.png", "BTL_Dirt8.png", 274, 298},
        {"BTL_Bg.png", "BTL_Dirt9.png", 481, 592},   {"BW_Bg.png", "BW_Dirt1.png", 188, 320},
        {"BW_Bg.png", "BW_Dirt2.png", 457, 427},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " on " + c.background);
        const ga::Image bg = load(c.background);
        const ga::Image dirt = load(c.image);
        if (bg.width == 0 || dirt.width == 0)
            continue;
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 1.0), 90) << "hard to see at full strength";
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 0.3), 27) << "gone long before it is clean";
    }
}

TEST(BathroomArt, WhatAChildTouchesIsAtLeast64UnitsOnTheGlass) {
    const glass_size::Touchable touchables[] = {
        {"BR_MainDirt1.png"}, {"BR_MainDirt2.png"}, {"BR_MainDirt3.png"}, {"BT_Toy1.png"},
        {"BT_Toy2.png"},      {"BT_Toy1_1.png"},    {"BT_Toy2_1.png"},    {"BT_Showerbutton.png"},
        {"BT_TabWater.png"},  {"BT_Spray1.png"},    {"KC_Towel.png"},     {"BT_Brush.png"},
        {"BTL_Dirt10.png"},   {"BW_Water.png"},     {"BW_Tool1.png"},     {"BW_Tool2.png"},
        {"BW_Tool3.png"},     {"BW_Tool4.png"},
    };
    glass_size::expectFingerSized(touchables);
}

TEST(BathroomArt, EverythingOnTheTapThatLooksTappableLiesInTheTapsTouchArea) {
    // The tap picture stands at (254, 670); the tap's touch area is design
    // x 216..316, y 750..850. Its hot and cold knobs are the red and blue
    // of the picture: every such pixel must lie in that area.
    const ga::Image tap = load("BW_Part1.png");
    const float left = 254 - static_cast<float>(tap.width) / 2;
    const float top = 670 + static_cast<float>(tap.height) / 2;
    int knobPixels = 0;
    int outside = 0;
    for (int y = 0; y < tap.height; ++y) {
        for (int x = 0; x < tap.width; ++x) {
            const std::uint8_t* p = art_view::pixel(tap, x, y);
            const bool red = p[0] > 200 && p[1] < 160 && p[2] < 150;
            const bool blue = p[2] > 200 && p[0] < 120 && p[1] < 190;
            if (p[3] < 128 || !(red || blue))
                continue;
            ++knobPixels;
            const float dx = left + static_cast<float>(x) + 0.5f;
            const float dy = top - static_cast<float>(y) - 0.5f;
            outside += dx < 216 || dx > 316 || dy < 750 || dy > 850;
        }
    }
    EXPECT_GT(knobPixels, 400) << "two knobs are drawn";
    EXPECT_EQ(outside, 0) << "knob pixels a child taps in vain";
}

TEST(BathroomArt, TwoToiletStainsAtNearlyOnePointReadAsTwoStains) {
    // Stains 3 and 5 lie at (357, 110) and (360, 109): what each draws must
    // be mostly its own.
    const ga::Image a = load("BTL_Dirt3.png");
    const ga::Image b = load("BTL_Dirt5.png");
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int drawnA = 0, shared = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (art_view::pixel(a, x, y)[3] < 128)
                continue;
            ++drawnA;
            // The same design point in stain 5's picture: 3 right, 1 down.
            const int bx = x - 3, by = y + 1;
            shared += bx >= 0 && by < b.height && art_view::pixel(b, bx, by)[3] >= 128;
        }
    }
    ASSERT_GT(drawnA, 0);
    EXPECT_LT(static_cast<double>(shared) / drawnA, 0.2) << "one stain lies on the other";
}

}  // namespace
