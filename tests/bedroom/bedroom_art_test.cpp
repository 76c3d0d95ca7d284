// The bedroom's built pictures, checked where the room puts them: dirt must
// stand out from the surface it lies on, also when it is mostly wiped away,
// and what a child drags must be big enough for a small finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "asset_checks.hpp"

namespace ga = glintvale::assets;

namespace {

const std::string kAssetDir = GLINTVALE_TEST_ASSET_DIR;

ga::Image load(const std::string& name) {
    std::string problem;
    auto image = ga::loadPng(kAssetDir + "/" + name, problem);
    if (!image)
        ADD_FAILURE() << name << ": " << problem;
    return image ? *image : ga::Image{};
}

const std::uint8_t* pixel(const ga::Image& image, int x, int y) {
    return &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)) *
                       4];
}

// The mean colour change the dirt makes to the room picture under it, over
// the pixels it covers, when drawn at `opacity` (0..1): 0 = invisible, 441
// = black on white.
double visibleChange(const ga::Image& bg, const ga::Image& dirt, float cx, float cy,
                     double opacity) {
    // The room picture's centre sits at design (384, 512); design y grows
    // upwards, the picture's rows downwards.
    const int left = static_cast<int>(std::lround(cx - static_cast<float>(dirt.width) / 2));
    const int top =
        static_cast<int>(std::lround((1152 - cy) - static_cast<float>(dirt.height) / 2));
    double sum = 0;
    double covered = 0;
    for (int y = 0; y < dirt.height; ++y) {
        for (int x = 0; x < dirt.width; ++x) {
            const int bx = left + x;
            const int by = top + y;
            if (bx < 0 || by < 0 || bx >= bg.width || by >= bg.height)
                continue;
            const std::uint8_t* d = pixel(dirt, x, y);
            const double a = d[3] / 255.0 * opacity;
            if (d[3] < 128)
                continue;
            const std::uint8_t* b = pixel(bg, bx, by);
            double change = 0;
            for (int c = 0; c < 3; ++c) {
                const double mixed = a * d[c] + (1 - a) * b[c];
                change += (mixed - b[c]) * (mixed - b[c]);
            }
            sum += std::sqrt(change);
            covered += 1;
        }
    }
    return covered > 0 ? sum / covered : 0;
}

TEST(BedroomArt, DirtStandsOutFromWhereItLiesAlsoWhenMostlyWipedAway) {
    struct Case {
        const char* image;
        float x, y;
        const char* where;
    };
    const Case cases[] = {
        {"BV_Dust1.png", 569, 874, "on the picture"},  {"BV_Dust2.png", 711, 737, "on the shelf"},
        {"BV_Dust3.png", 123, 488, "on the drawers"},  {"BV_Dust4.png", 294, 874, "on the window"},
        {"BV_Dust5.png", 122, 188, "on the rug"},      {"BV_Dust5.png", 228, 74, "on the rug"},
        {"BV_Dust5.png", 352, 114, "on the rug edge"}, {"BV_Water1.png", 600, 355, "on the floor"},
        {"BV_Water2.png", 248, 345, "on the floor"},
    };
    const ga::Image bg = load("BV_Bg.png");
    ASSERT_EQ(bg.width, 768);
    ASSERT_EQ(bg.height, 1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " " + c.where);
        const ga::Image dirt = load(c.image);
        if (dirt.width == 0)
            continue;
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 1.0), 90) << "hard to see at full strength";
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 0.3), 27) << "gone long before it is clean";
    }
}

TEST(BedroomArt, WhatAChildDragsIsAtLeast64UnitsOnItsShortSide) {
    for (const char* name : {"BV_Cloth1.png", "BV_Cloth2.png", "BV_Cloth3.png", "DustbinDirt1.png",
                             "DustbinDirt2.png"}) {
        SCOPED_TRACE(name);
        const ga::Image image = load(name);
        EXPECT_GE(std::min(image.width, image.height), 64);
    }
}

}  // namespace
