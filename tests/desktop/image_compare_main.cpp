// glintvale-image-compare ACTUAL.png REFERENCE.png [DIFF.png]
// Exit status 0 when the pictures agree within the thresholds, 1 when they
// do not (a difference picture is written if asked), 2 on unreadable input.
#include <cstdio>
#include <string>

#include "platform/sdl/screenshot.h"
#include "tests/desktop/image_diff.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s ACTUAL.png REFERENCE.png [DIFF.png]\n", argv[0]);
        return 2;
    }
    std::string error;
    const auto actual = desktop_test::loadPng(argv[1], error);
    // The reference is not opened once the actual picture has failed, so `error` still describes
    // the first file that could not be read.
    const auto expected = actual ? desktop_test::loadPng(argv[2], error) : std::nullopt;
    if (!actual || !expected) {
        std::fprintf(stderr, "image compare: %s\n", error.c_str());
        return 2;
    }
    const desktop_test::Thresholds t;
    const auto d = desktop_test::compareImages(*actual, *expected, t.tolerance);
    // With different sizes the means and the fraction are still at their zero defaults, so this
    // path reports the dimensions instead and returns before any pixel is indexed.
    if (!d.sameSize) {
        std::printf("image compare: sizes differ: %dx%d vs reference %dx%d\n", actual->width,
                    actual->height, expected->width, expected->height);
        return 1;
    }
    const bool ok = desktop_test::acceptable(d, t);
    // Fractions are printed as percentages: a fractionWithin of 0.985 shows as 98.500% beside a
    // minimum of 99.0%.
    std::printf(
        "image compare: mean abs diff r=%.3f g=%.3f b=%.3f (max %.1f), %.3f%% of pixels within "
        "%d (min %.1f%%): %s\n",
        d.meanAbs[0], d.meanAbs[1], d.meanAbs[2], t.maxMeanAbs, d.fractionWithin * 100, t.tolerance,
        t.minWithin * 100, ok ? "same" : "DIFFERENT");
    if (!ok && argc == 4) {
        const auto diff = desktop_test::differenceImage(*actual, *expected, t.tolerance);
        // The verdict is already settled here, so failing to write the picture only drops the
        // message and the exit status stays 1.
        if (platform::sdl::writePng(argv[3], diff.width, diff.height, diff.rgba, error)) {
            std::printf("image compare: differences in red: %s\n", argv[3]);
        }
    }
    return ok ? 0 : 1;
}
