// The garden's built pictures, checked where the screens put them: the mud
// and the leaves stand out from the terrace, also when mostly cleaned; the
// four pots and the four flowers are told apart at a glance; each growth
// stage shows more flower than the last; a planted pot stands where the
// empty one stood; what a child drags is big enough for a small finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/art_view.h"
#include "tests/support/glass_size.h"

using art_view::load;
using art_view::pixel;
using art_view::visibleChange;
namespace ga = glintvale::assets;

namespace {

std::string numbered(const char* format, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// How many pixels are mostly opaque: the amount of picture there is.
int drawnPixels(const ga::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) n += pixel(image, x, y)[3] >= 128;
    return n;
}

// Mean colour distance of two pictures of one size, over the pixels drawn
// in either, in the band of rows [top, bottom) (transparent counts as white).
double difference(const ga::Image& a, const ga::Image& b, int top = 0, int bottom = -1) {
    if (bottom < 0)
        bottom = a.height;
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint8_t* p = pixel(a, x, y);
            const std::uint8_t* q = pixel(b, x, y);
            if (p[3] < 128 && q[3] < 128)
                continue;
            double d = 0;
            for (int c = 0; c < 3; ++c) {
                const double u = p[3] < 128 ? 255 : p[c];
                const double v = q[3] < 128 ? 255 : q[c];
                d += (u - v) * (u - v);
            }
            sum += std::sqrt(d);
            ++n;
        }
    }
    return n > 0 ? sum / n : 0;
}

TEST(GardenArt, MudAndLeavesStandOutFromTheTerraceAlsoWhenMostlyCleaned) {
    struct Case {
        std::string image;
        float x, y;
    };
    const Case cases[] = {
        {"FV_Dirt1.png", 234, 86},  {"FV_Dirt2.png", 35, 148},  {"FV_Dirt3.png", 343, 141},
        {"FV_Leaf1.png", 102, 86},  {"FV_Leaf2.png", 267, 158}, {"FV_Leaf3.png", 340, 69},
        {"FV_Leaf4.png", 476, 101}, {"FV_Leaf5.png", 599, 165},
    };
    const ga::Image bg = load("FV_Bg.png");
    ASSERT_EQ(bg.width, 768);
    ASSERT_EQ(bg.height, 1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const ga::Image dirt = load(c.image);
        if (dirt.width == 0)
            continue;
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 1.0), 90) << "hard to see at full strength";
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 0.3), 27) << "gone long before it is clean";
    }
}

TEST(GardenArt, FourPotsAndFourFlowersAreToldApart) {
    for (const char* format : {"FV_FlowerPort%d.png", "FZ_Port%d.png", "FZ_Flower%d_4.png"}) {
        for (int a = 1; a <= 4; ++a) {
            for (int b = a + 1; b <= 4; ++b) {
                SCOPED_TRACE(numbered(format, a) + " and " + numbered(format, b));
                const ga::Image ia = load(numbered(format, a));
                const ga::Image ib = load(numbered(format, b));
                ASSERT_EQ(ia.width, ib.width);
                ASSERT_EQ(ia.height, ib.height);
                // A copy, or a recolour by a few shades, stays well under this.
                EXPECT_GT(difference(ia, ib), 45) << "too alike";
            }
        }
    }
}

TEST(GardenArt, EveryWateringStageShowsClearlyMoreFlower) {
    for (int flower = 1; flower <= 4; ++flower) {
        int before = 0;
        for (int stage = 1; stage <= 4; ++stage) {
            const std::string name = numbered("FZ_Flower%d_%d.png", flower, stage);
            SCOPED_TRACE(name);
            const int drawn = drawnPixels(load(name));
            EXPECT_GT(drawn, before * 3 / 2) << "not much bigger than the stage before";
            before = drawn;
        }
    }
}

TEST(GardenArt, APlantedPotStandsWhereTheEmptyPotStood) {
    for (int pot = 1; pot <= 4; ++pot) {
        SCOPED_TRACE(pot);
        const ga::Image empty = load(numbered("FV_FlowerPort%d.png", pot));
        const ga::Image ready = load(numbered("FV_ReadyPort%d.png", pot));
        ASSERT_EQ(empty.width, 130);
        ASSERT_EQ(ready.width, 180);
        // Both are placed by their centres; pot 3's planted picture is
        // placed 20 higher, so its pot is drawn 20 lower in it.
        const int top = (ready.height - empty.height) / 2 + (pot == 3 ? 20 : 0);
        const int left = (ready.width - empty.width) / 2;
        // Compare the lower half of the pot, below the soil the flower grows from.
        double sum = 0;
        int n = 0;
        for (int y = empty.height / 2; y < empty.height; ++y) {
            for (int x = 0; x < empty.width; ++x) {
                const std::uint8_t* p = pixel(empty, x, y);
                const std::uint8_t* q = pixel(ready, x + left, y + top);
                if (p[3] < 128)
                    continue;
                double d = 0;
                for (int c = 0; c < 3; ++c) d += (p[c] - q[c]) * (p[c] - q[c]);
                sum += std::sqrt(d);
                ++n;
            }
        }
        ASSERT_GT(n, 0);
        EXPECT_LT(sum / n, 12) << "the pot jumps when it is planted";
    }
}

TEST(GardenArt, TheLeafByTheDustbinDoesNotLieOnItWhileTheBinStands) {
    // Leaf 5 lies at (599, 165); the dustbin's two parts stand at
    // (687, 113) at scale 1.3 during the first step. No drawn pixel of the
    // leaf may fall on a drawn pixel of either part.
    const ga::Image leaf = load("FV_Leaf5.png");
    int onBin = 0;
    for (const char* part : {"RC_Dustbin1.png", "RC_Dustbin2.png"}) {
        const ga::Image bin = load(part);
        for (int y = 0; y < leaf.height; ++y) {
            for (int x = 0; x < leaf.width; ++x) {
                if (pixel(leaf, x, y)[3] < 128)
                    continue;
                const double dx = 599 - leaf.width / 2.0 + x + 0.5;
                const double dy = 165 + leaf.height / 2.0 - y - 0.5;
                const int bx = static_cast<int>(std::floor((dx - 687) / 1.3 + bin.width / 2.0));
                const int by = static_cast<int>(std::floor(bin.height / 2.0 - (dy - 113) / 1.3));
                if (bx >= 0 && by >= 0 && bx < bin.width && by < bin.height)
                    onBin += pixel(bin, bx, by)[3] >= 128;
            }
        }
    }
    EXPECT_EQ(onBin, 0) << "the leaf lies on the dustbin's rim";
}

TEST(GardenArt, WhatAChildTouchesIsAtLeast64UnitsOnTheGlass) {
    const glass_size::Touchable touchables[] = {
        {"FV_WasteTree.png"},   {"FV_FlowerPort1.png"}, {"FV_FlowerPort2.png"},
        {"FV_FlowerPort3.png"}, {"FV_FlowerPort4.png"}, {"FZ_Tool1.png"},
        {"FZ_Tool2.png"},       {"FZ_Tool3.png"},       {"RC_Wiper.png"},
        {"RC_Vacum.png"},
    };
    glass_size::expectFingerSized(touchables);
}

}  // namespace
