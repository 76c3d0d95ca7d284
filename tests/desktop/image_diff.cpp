/*
 * Decodes PNGs into RGBA bytes and measures how far two such pictures lie apart. The buffers from
 * loadPng go to compareImages, whose figures acceptable then holds against the limits, while
 * differenceImage walks the same buffers again to show where they disagree. Both walks judge a
 * pixel by its worst colour channel and leave alpha out. The functions share no state.
 */
#include "tests/desktop/image_diff.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/assets/stb.h"

namespace desktop_test {

std::optional<Image> loadPng(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    Image img;
    int channels = 0;
    // The final 4 makes stb deliver four bytes per pixel whatever the file holds, which the size
    // computed for the copy below relies on.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &img.width, &img.height, &channels, 4);
    if (!data) {
        error = path.string() + " is not a readable PNG";
        return std::nullopt;
    }
    img.rgba.assign(data, data + static_cast<std::size_t>(img.width) * img.height * 4);
    stbi_image_free(data);
    return img;
}

ImageDifference compareImages(const Image& a, const Image& b, int tolerance) {
    ImageDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
    // An empty picture would divide by zero below. Its fractionWithin stays 0, so two empty
    // pictures fail the default minimum of 0.99.
    if (!d.sameSize || a.rgba.empty())
        return d;
    std::array<double, 3> sum{};
    std::size_t within = 0;
    const std::size_t pixels = a.rgba.size() / 4;
    for (std::size_t p = 0; p < pixels; ++p) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int diff = std::abs(int{a.rgba[p * 4 + c]} - int{b.rgba[p * 4 + c]});
            sum[c] += diff;
            worst = std::max(worst, diff);
        }
        // Channel differences of 3, 0 and 17 put a pixel outside a tolerance of 16, although their
        // average is below 7.
        if (worst <= tolerance)
            ++within;
    }
    for (std::size_t c = 0; c < 3; ++c) d.meanAbs[c] = sum[c] / static_cast<double>(pixels);
    d.fractionWithin = static_cast<double>(within) / static_cast<double>(pixels);
    return d;
}

bool acceptable(const ImageDifference& d, const Thresholds& t) {
    if (!d.sameSize)
        return false;
    // Channels are held to the limit one by one, so a tint is not averaged away: means of 0, 0 and
    // 2 fail a limit of 1.5.
    for (double m : d.meanAbs) {
        if (m > t.maxMeanAbs)
            return false;
    }
    return d.fractionWithin >= t.minWithin;
}

Image differenceImage(const Image& a, const Image& b, int tolerance) {
    // If the buffers differ in size, the reference comes back unmarked and in its own colours.
    Image out = b;
    if (a.rgba.size() != b.rgba.size())
        return out;
    for (std::size_t p = 0; p < out.rgba.size() / 4; ++p) {
        int worst = 0;
        int grey = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(int{a.rgba[p * 4 + c]} - int{b.rgba[p * 4 + c]}));
            grey += b.rgba[p * 4 + c];
        }
        // Half the average brightness plus 64 keeps the grey within 64 to 191: white gives 765 / 6
        // + 64 = 191.
        const auto g = static_cast<std::uint8_t>(grey / 6 + 64);
        const bool off = worst > tolerance;
        out.rgba[p * 4 + 0] = off ? 255 : g;
        out.rgba[p * 4 + 1] = off ? 0 : g;
        out.rgba[p * 4 + 2] = off ? 0 : g;
        out.rgba[p * 4 + 3] = 255;
    }
    return out;
}

}  // namespace desktop_test
