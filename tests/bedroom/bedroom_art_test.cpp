// The bedroom's built pictures, checked where the room puts them: dirt must
// stand out from the surface it lies on, also when it is mostly wiped away,
// and what a child drags must be big enough for a small finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/art_view.h"
#include "tests/support/glass_size.h"

using art_view::load;
using art_view::visibleChange;
namespace ga = glintvale::assets;

namespace {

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

TEST(BedroomArt, WhatAChildTouchesIsAtLeast64UnitsOnTheGlass) {
    const glass_size::Touchable touchables[] = {
        {"BV_Cloth1.png"},    {"BV_Cloth2.png"},         {"BV_Cloth3.png"}, {"DustbinDirt1.png"},
        {"DustbinDirt2.png"}, {"RC_GreenDirtMover.png"}, {"RC_Wiper.png"},  {"RC_Vacum.png"},
    };
    glass_size::expectFingerSized(touchables);
}

}  // namespace
