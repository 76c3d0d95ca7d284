// Decoding the PNGs our content is made of (8-bit RGB or RGBA, not
// interlaced) in one buffer. stb_image inflates a picture's rows into one
// buffer and writes the finished pixels into a second, so for a moment it
// holds the picture twice: 27 MiB for a full-screen background with the 2x
// content, at every screen change. Here the rows are inflated with
// stb_image's own zlib and their filters undone in that same buffer,
// turning them into RGBA as they go; a picture never takes more than its
// RGBA size. Anything else (palettes, 16 bits, interlacing) is left to
// stb_image, which handles every PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// A PNG's 4-byte big-endian number (chunk lengths, the header's sizes).
inline std::uint32_t pngBe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct InPlaceDecode {
    // RGBA, not premultiplied; free with stbi_image_free. Null when not
    // handled or on an error.
    unsigned char* pixels = nullptr;
    // False: not a PNG of the kind handled here (nor an error); decode it
    // with stb_image.
    bool handled = false;
};

// `bytes` is a whole PNG file. On an error, `handled` is true, `pixels`
// null and `error` says what is wrong. Pictures wider or taller than
// `maxSide` are refused.
InPlaceDecode decodePngInPlace(const std::uint8_t* bytes, std::size_t size, int maxSide, int& width,
                               int& height, std::string& error);

}  // namespace engine
