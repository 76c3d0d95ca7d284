// The image tests' judge: small differences pass, real ones do not.
#include <gtest/gtest.h>

#include <vector>

#include "tests/desktop/image_diff.h"

namespace {

using desktop_test::Image;

// 10 × 10 mid-grey.
Image grey() {
    // Alpha is 128 as well, so a case can change any byte and differ from the reference.
    Image img;
    img.width = img.height = 10;
    img.rgba.assign(10 * 10 * 4, 128);
    return img;
}

TEST(ImageDiff, SmallDriftPassesRealChangesFail) {
    struct Case {
        const char* name;
        void (*change)(Image&);
        bool same;
    };
    // Each of the 100 pixels is worth one percent, so the 0.99 minimum lets exactly one be off.
    // One red byte at 0 gives a red mean of 128 / 100 = 1.28, under 1.5; two at 255 give 2.54 and
    // only 98 pixels within, failing both limits.
    const Case cases[] = {
        {"identical", [](Image&) {}, true},
        {"every channel one shade off",
         [](Image& i) {
             // The mean becomes exactly 1.0, under the 1.5 limit, and each pixel is well within
             // tolerance.
             for (auto& b : i.rgba) b = 129;
         },
         true},
        {"one pixel of a hundred far off (an edge moved)", [](Image& i) { i.rgba[0] = 0; }, true},
        {"two pixels of a hundred far off", [](Image& i) { i.rgba[0] = i.rgba[4] = 255; }, false},
        {"a sprite missing: a quarter of the picture black",
         [](Image& i) {
             for (std::size_t p = 0; p < 25; ++p) i.rgba[p * 4] = i.rgba[p * 4 + 1] = 0;
         },
         false},
        {"alpha is not compared", [](Image& i) { i.rgba[3] = 0; }, true},
        {"a different size",
         [](Image& i) {
             // 5 × 20 still needs 400 bytes, so only the dimensions can reveal the mismatch.
             i.width = 5;
             i.height = 20;
         },
         false},
    };
    const desktop_test::Thresholds t;
    for (const Case& c : cases) {
        Image actual = grey();
        c.change(actual);
        const auto d = desktop_test::compareImages(actual, grey(), t.tolerance);
        EXPECT_EQ(desktop_test::acceptable(d, t), c.same) << c.name;
    }
}

TEST(ImageDiff, TheDifferencePictureMarksWhatIsOff) {
    Image actual = grey();
    // A difference of 128 in blue alone must turn the whole pixel red.
    actual.rgba[4 * 5 + 2] = 0;  // pixel 5, blue
    const Image diff = desktop_test::differenceImage(actual, grey(), 16);
    ASSERT_EQ(diff.rgba.size(), actual.rgba.size());
    EXPECT_EQ(diff.rgba[4 * 5 + 0], 255);
    EXPECT_EQ(diff.rgba[4 * 5 + 1], 0);
    EXPECT_EQ(diff.rgba[4 * 4 + 0], diff.rgba[4 * 4 + 1]);  // grey elsewhere
}

}  // namespace
