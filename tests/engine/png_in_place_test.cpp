// The one-buffer PNG decoder against stb_image, which decodes every PNG:
// for each row filter, RGB and RGBA, and sizes down to a pixel, the pixels
// must be the same; a damaged file must be an error, never a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/png_in_place.h"
#include "engine/assets/stb.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

struct Free {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using Pixels = std::unique_ptr<unsigned char, Free>;

// A picture with every kind of neighbour difference, so each filter does
// real work: gradients, noise and a transparent hole.
std::vector<std::uint8_t> picture(int w, int h, int channels) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * channels));
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            auto* p = &px[static_cast<std::size_t>((y * w + x) * channels)];
            p[0] = static_cast<std::uint8_t>(x * 7 + y);
            p[1] = static_cast<std::uint8_t>(seed >> 24);
            p[2] = static_cast<std::uint8_t>(255 - y * 3);
            if (channels == 4)
                p[3] = (x + y) % 5 == 0 ? 0 : static_cast<std::uint8_t>(128 + x);
        }
    }
    return px;
}

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& px, int w, int h, int channels,
                                 int filter) {
    stbi_write_force_png_filter = filter;
    int len = 0;
    unsigned char* png = stbi_write_png_to_mem(px.data(), w * channels, w, h, channels, &len);
    stbi_write_force_png_filter = -1;
    std::vector<std::uint8_t> out(png, png + len);
    STBIW_FREE(png);
    return out;
}

TEST(PngInPlace, EveryFilterGivesStbImagesPixels) {
    const struct { int w, h; } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {33, 17}};
    for (const int channels : {3, 4}) {
        for (int filter = 0; filter <= 4; ++filter) {
            for (const auto& s : sizes) {
                SCOPED_TRACE(std::to_string(channels) + " channels, filter " +
                             std::to_string(filter) + ", " + std::to_string(s.w) + "x" +
                             std::to_string(s.h));
                const auto png = encode(picture(s.w, s.h, channels), s.w, s.h, channels, filter);
                int w = 0, h = 0, n = 0;
                const Pixels want(
                    stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4));
                ASSERT_TRUE(want);
                int gw = 0, gh = 0;
                std::string error;
                const auto got =
                    engine::decodePngInPlace(png.data(), png.size(), 4096, gw, gh, error);
                ASSERT_TRUE(got.handled);
                const Pixels own(got.pixels);
                ASSERT_TRUE(own) << error;
                EXPECT_EQ(gw, s.w);
                EXPECT_EQ(gh, s.h);
                EXPECT_EQ(std::memcmp(own.get(), want.get(), static_cast<std::size_t>(w * h * 4)),
                          0);
            }
        }
    }
}

TEST(PngInPlace, DamagedImageDataIsAnErrorAndOtherKindsGoToStbImage) {
    const auto good = encode(picture(16, 16, 4), 16, 16, 4, 4);
    // The image data chunk follows the 8-byte signature and the 25-byte
    // header chunk: its length, type, then the zlib stream.
    constexpr std::size_t kData = 8 + 25 + 8;
    const auto decode = [](const std::vector<std::uint8_t>& png, std::string& error) {
        int w = 0, h = 0;
        return engine::decodePngInPlace(png.data(), png.size(), 4096, w, h, error);
    };
    {
        auto cut = good;  // the zlib stream ends early
        const std::uint32_t keep = 20;
        cut[kData - 8] = cut[kData - 7] = cut[kData - 6] = 0;
        cut[kData - 5] = static_cast<std::uint8_t>(keep);
        std::vector<std::uint8_t> png(cut.begin(), cut.begin() + kData + keep + 4);
        const std::uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        png.insert(png.end(), iend, iend + 12);
        std::string error;
        const auto r = decode(png, error);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(r.pixels, nullptr);
        EXPECT_FALSE(error.empty());
    }
    {
        auto bad = good;  // nonsense in place of the compressed rows
        for (std::size_t i = kData + 2; i < kData + 40; ++i) bad[i] ^= 0x5A;
        std::string error;
        const auto r = decode(bad, error);
        EXPECT_EQ(r.pixels, nullptr);
    }
    {
        auto big = good;  // a header claiming more than a page
        big[16] = 0;
        big[17] = 0;
        big[18] = 0x20;
        big[19] = 0;
        std::string error;
        const auto r = decode(big, error);
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(r.pixels, nullptr);
        EXPECT_EQ(error, "too large");
    }
    {
        auto grey = good;  // another colour type: left to stb_image
        grey[25] = 0;
        std::string error;
        EXPECT_FALSE(decode(grey, error).handled);
    }
}

}  // namespace
