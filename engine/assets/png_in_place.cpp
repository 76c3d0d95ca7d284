#include "engine/assets/png_in_place.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/assets/stb.h"

namespace engine {
namespace {

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Undoes one row's filter: `in` the filtered bytes, `prior` the previous
// row as reconstructed (zeros above the first), `out` this row.
bool unfilter(int filter, const std::uint8_t* in, const std::uint8_t* prior, std::uint8_t* out,
              std::size_t n, std::size_t bpp) {
    switch (filter) {
        case 0:
            std::memcpy(out, in, n);
            return true;
        case 1:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<std::uint8_t>(in[i] + prior[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < n; ++i) {
                const int a = i >= bpp ? out[i - bpp] : 0;
                out[i] = static_cast<std::uint8_t>(in[i] + ((a + prior[i]) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < n; ++i) {
                const int a = i >= bpp ? out[i - bpp] : 0;
                const int c = i >= bpp ? prior[i - bpp] : 0;
                out[i] = static_cast<std::uint8_t>(in[i] + paeth(a, prior[i], c));
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

InPlaceDecode decodePngInPlace(const std::uint8_t* bytes, std::size_t size, int maxSide, int& width,
                               int& height, std::string& error) {
    InPlaceDecode result;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 + 25 || std::memcmp(bytes, signature, 8) != 0)
        return result;
    // The header, then the image data gathered from its chunks; a chunk
    // this path does not know that matters to the picture (a critical one)
    // sends the file to stb_image.
    std::size_t at = 8;
    int w = 0, h = 0, channels = 0;
    std::vector<std::uint8_t> compressed;
    bool ended = false;
    while (!ended) {
        if (size - at < 12)
            return result;
        const std::size_t length = pngBe32(bytes + at);
        const std::uint8_t* type = bytes + at + 4;
        if (length > size - at - 12)
            return result;
        const std::uint8_t* data = bytes + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (at != 8 || length != 13)
                return result;
            const std::uint32_t cw = pngBe32(data), ch = pngBe32(data + 4);
            const int depth = data[8], colour = data[9];
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 ||
                data[12] != 0)
                return result;
            if (cw == 0 || ch == 0 || cw > static_cast<std::uint32_t>(maxSide) ||
                ch > static_cast<std::uint32_t>(maxSide)) {
                result.handled = true;
                // As stb_image words it.
                error = cw == 0 || ch == 0 ? "0-pixel image" : "too large";
                return result;
            }
            w = static_cast<int>(cw);
            h = static_cast<int>(ch);
            channels = colour == 6 ? 4 : 3;
        } else if (at == 8) {
            return result;  // no header first: stb_image says what is wrong
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0 && std::memcmp(type, "PLTE", 4) != 0) {
            return result;  // a critical chunk of another kind
        }
        at += 12 + length;
    }
    if (compressed.empty() ||
        compressed.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return result;
    result.handled = true;

    const auto uw = static_cast<std::size_t>(w), uh = static_cast<std::size_t>(h);
    const std::size_t bpp = static_cast<std::size_t>(channels);
    const std::size_t rowBytes = uw * bpp;
    const std::size_t rawSize = (rowBytes + 1) * uh;
    const std::size_t outSize = uw * uh * 4;
    int inflated = 0;
    auto* raw = reinterpret_cast<std::uint8_t*>(stbi_zlib_decode_malloc_guesssize_headerflag(
        reinterpret_cast<const char*>(compressed.data()), static_cast<int>(compressed.size()),
        static_cast<int>(rawSize), &inflated, 1));
    std::vector<std::uint8_t>().swap(compressed);
    if (!raw) {
        error = "corrupt image data";
        return result;
    }
    if (static_cast<std::size_t>(inflated) < rawSize) {
        stbi_image_free(raw);
        error = "not enough image data";
        return result;
    }
    // The RGBA rows are written from the front of the buffer while the
    // filtered rows are read from its back, each row read whole before its
    // RGBA goes out: the writing never overtakes the reading (an RGBA row is
    // no longer than a filtered RGB row and a byte, times the rows left).
    std::size_t base = 0;
    if (outSize > rawSize) {
        auto* bigger = static_cast<std::uint8_t*>(std::realloc(raw, outSize));
        if (!bigger) {
            stbi_image_free(raw);
            error = "out of memory";
            return result;
        }
        raw = bigger;
        base = outSize - rawSize;
        std::memmove(raw + base, raw, rawSize);
    }
    std::vector<std::uint8_t> rows(rowBytes * 2, 0);
    std::uint8_t* prior = rows.data();
    std::uint8_t* current = rows.data() + rowBytes;
    for (std::size_t r = 0; r < uh; ++r) {
        const std::uint8_t* in = raw + base + r * (rowBytes + 1);
        if (!unfilter(in[0], in + 1, prior, current, rowBytes, bpp)) {
            stbi_image_free(raw);
            error = "bad row filter";
            return result;
        }
        std::uint8_t* out = raw + r * uw * 4;
        if (channels == 4) {
            std::memcpy(out, current, rowBytes);
        } else {
            for (std::size_t x = 0; x < uw; ++x) {
                out[x * 4] = current[x * 3];
                out[x * 4 + 1] = current[x * 3 + 1];
                out[x * 4 + 2] = current[x * 3 + 2];
                out[x * 4 + 3] = 255;
            }
        }
        std::swap(prior, current);
    }
    width = w;
    height = h;
    result.pixels = raw;
    return result;
}

}  // namespace engine
