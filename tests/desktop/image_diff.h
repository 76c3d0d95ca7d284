// Tolerant comparison of two pictures of a screen: the same software
// rasteriser gives the same pixels, but a driver update or a different
// Mesa may move an anti-aliased edge by a shade, which must not fail CI.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop_test {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
};

std::optional<Image> loadPng(const std::filesystem::path& path, std::string& error);

struct ImageDifference {
    bool sameSize = false;
    std::array<double, 3> meanAbs{};  // per colour channel, 0..255
    double fractionWithin = 0;        // pixels whose channels all differ by <= tolerance
};

ImageDifference compareImages(const Image& actual, const Image& expected, int tolerance);

struct Thresholds {
    int tolerance = 16;       // per channel, for a pixel to count as the same
    double maxMeanAbs = 1.5;  // per channel
    double minWithin = 0.99;  // fraction of pixels
};

bool acceptable(const ImageDifference& d, const Thresholds& t);

// Grey copy of `expected` with the pixels beyond tolerance in red.
Image differenceImage(const Image& actual, const Image& expected, int tolerance);

}  // namespace desktop_test
