/*
 * Loads built pictures from the test asset directory and measures how far a dirt picture alters
 * the room picture under it. Images from loadBuiltImage can go straight into visibleChange, which
 * lays the dirt over the background, blends the two pixel by pixel and averages the colour
 * distances. Nothing is kept between calls.
 */
#include "tests/support/room_art.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ga = glintvale::assets;

namespace testing_support {

namespace {
const std::uint8_t* pixel(const ga::Image& image, int x, int y) {
    return &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x)) *
                       4];
}
}  // namespace

ga::Image loadBuiltImage(const std::string& name) {
    std::string problem;
    auto image = ga::loadPng(std::string(GLINTVALE_TEST_ASSET_DIR) + "/" + name, problem);
    if (!image)
        ADD_FAILURE() << name << ": " << problem;
    return image ? *image : ga::Image{};
}

double visibleChange(const ga::Image& bg, const ga::Image& dirt, float cx, float cy,
                     double opacity) {
    // The room picture's centre sits at design (384, 512); design y grows
    // upwards, the picture's rows downwards.
    const int left = static_cast<int>(std::lround(cx - static_cast<float>(dirt.width) / 2));
    // With cy 512 and a dirt 100 rows high, 1152 - 512 - 50 gives top row 590, so the dirt's
    // middle falls on row 640.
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
            // Pixels under half alpha enter neither the sum nor the count, so soft edges do not
            // water down the mean. The dirt's own alpha decides this, not the drawing opacity.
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

}  // namespace testing_support
