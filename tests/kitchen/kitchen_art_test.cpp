// The kitchen's built pictures, checked where the screens put them: dirt
// must stand out from the surface it lies on, also when mostly wiped away;
// what a child touches must be big enough for a small finger; and what a
// finger carries must cover its place when the finger stops where the hint
// hand ends, below the place by the height it rides above the finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/art_view.h"
#include "tests/support/glass_size.h"

namespace ga = glintvale::assets;
using art_view::visibleChange;

namespace {

TEST(KitchenArt, DirtStandsOutFromWhereItLiesAlsoWhenMostlyWipedAway) {
    struct Case {
        const char* image;
        float x, y;
        const char* where;
    };
    const Case cases[] = {
        {"KC_WallDust.png", 159, 874, "on the wall above the fridge"},
        {"KC_WaterDust1.png", 129, 88, "on the floor by the fridge"},
        {"KC_WaterDust2.png", 576, 42, "on the floor by the dustbin"},
    };
    const ga::Image bg = art_view::load("KC_Bg.png");
    ASSERT_EQ(bg.width, 768);
    ASSERT_EQ(bg.height, 1280);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + " " + c.where);
        const ga::Image dirt = art_view::load(c.image);
        if (dirt.width == 0)
            continue;
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 1.0), 90) << "hard to see at full strength";
        EXPECT_GT(visibleChange(bg, dirt, c.x, c.y, 0.3), 27) << "gone long before it is clean";
    }
}

TEST(KitchenArt, WhatAChildTouchesIsAtLeast64UnitsOnTheGlass) {
    const glass_size::Touchable touchables[] = {
        {"KC_FridgeDoor.png"},  {"KC_FridgeItem1.png"}, {"KC_FridgeItem2.png"},
        {"KC_FridgeItem3.png"}, {"KC_FridgeItem4.png"}, {"KC_DurtyPlate1.png"},
        {"KC_DurtyPlate2.png"}, {"KC_DurtyPlate3.png"}, {"KC_CleanPlate.png"},
        {"KC_WasteFood1.png"},  {"KC_WasteFood2.png"},  {"KC_Towel.png"},
        {"KC_Wiper.png"},       {"KZ_Tap2.png"},        {"KZ_Brush.png"},
    };
    glass_size::expectFingerSized(touchables);
}

TEST(KitchenArt, ACarriedObjectCoversItsPlaceWhenTheFingerStopsWhereTheHandEnds) {
    // The object rides `above` the finger; the hand ends that far below
    // the place, so the object is centred on it there.
    struct Case {
        const char* image;
        float above;
    };
    const Case cases[] = {{"KC_FridgeItem1.png", 40}, {"KC_FridgeItem2.png", 40},
                          {"KC_FridgeItem3.png", 40}, {"KC_FridgeItem4.png", 40},
                          {"KC_DurtyPlate1.png", 40}, {"KC_DurtyPlate2.png", 40},
                          {"KC_DurtyPlate3.png", 40}, {"KC_CleanPlate.png", 60},
                          {"KC_WasteFood1.png", 40},  {"KC_WasteFood2.png", 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const ga::Image image = art_view::load(c.image);
        // So that a finger stopping anywhere from the hand's end up to the
        // place itself still puts the place inside it.
        EXPECT_GT(image.height / 2.0, c.above) << "a finger on the place itself would miss";
    }
}

TEST(KitchenArt, ThePlatesKeepTheirSizeWhenTheyTurnClean) {
    // The close-up swaps a dish's picture in place: a different size would
    // move its hit box under the brush.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const ga::Image dirty = art_view::load("KZ_DirtyPlate" + std::to_string(n) + ".png");
        const ga::Image clean = art_view::load("KZ_CleanPlate" + std::to_string(n) + ".png");
        EXPECT_EQ(dirty.width, clean.width);
        EXPECT_EQ(dirty.height, clean.height);
    }
}

}  // namespace
