#include "engine/assets/texture.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "engine/assets/file_utils.h"
#include "engine/assets/png_in_place.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"

#include "engine/assets/stb.h"

namespace engine {
namespace {
// As STBI_MAX_DIMENSIONS in the one file that builds the decoder.
constexpr int kMaxImageSide = 4096;

// The chunk structure stb_image will walk, checked first: every chunk lies
// inside the file, IHDR comes first, IEND ends it, and no image-data chunk
// is empty (stb copies an empty one to a null buffer, which is undefined).
bool pngChunksSound(const std::vector<std::uint8_t>& bytes, std::string& error) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin())) {
        error = "not a PNG file";
        return false;
    }
    std::size_t at = 8;
    for (bool first = true;; first = false) {
        // Twelve bytes are the smallest chunk: length, type and checksum, four each. The
        // subtraction cannot wrap, because `at` starts at 8 in a file of at least 8 bytes and
        // later steps stay within the size.
        if (bytes.size() - at < 12) {
            error = "truncated PNG (no IEND chunk)";
            return false;
        }
        const std::uint64_t length = pngBe32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        // The length is compared with what is left instead of being added to `at`, so a huge value
        // cannot overflow. In a 100-byte file with `at` at 33, at most 100 - 33 - 12 = 55 data
        // bytes fit.
        if (length > bytes.size() - at - 12) {
            error = "PNG chunk \"" + type + "\" runs past the end of the file";
            return false;
        }
        if (first && (type != "IHDR" || length != 13)) {
            error = "PNG does not start with its header chunk";
            return false;
        }
        if (type == "IDAT" && length == 0) {
            error = "empty PNG image-data chunk";
            return false;
        }
        // Bytes after IEND are not looked at.
        if (type == "IEND")
            return true;
        // Each step is at least 12, so the walk always ends. A header chunk at 8 with 13 data
        // bytes leads to 8 + 12 + 13 = 33.
        at += 12 + static_cast<std::size_t>(length);
    }
}

// Also frees the buffer that decodePngInPlace hands over, so that one must come from an allocation
// stbi_image_free can release.
struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<unsigned char, StbFree>;

// Decodes into one buffer (see png_in_place.h) and premultiplies there,
// so the pixels exist once. `opaque` tells whether no pixel is transparent
// at all (such an image can be drawn without blending).
StbPixels decodePremultiplied(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                              std::string& error, bool* opaque = nullptr) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "file too large";
        return {};
    }
    if (!pngChunksSound(bytes, error))
        return {};
    StbPixels data;
    const InPlaceDecode own =
        decodePngInPlace(bytes.data(), bytes.size(), kMaxImageSide, width, height, error);
    if (own.handled) {
        data.reset(own.pixels);
        if (!data)
            return data;
    } else {
        int channels = 0;
        data.reset(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                         &height, &channels, 4));
    }
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "unknown image format";
        return data;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        error = "bad image size " + std::to_string(width) + "x" + std::to_string(height);
        return {};
    }
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    unsigned char* px = data.get();
    unsigned allAlpha = 255;
    // Premultiply once here so blending is the same everywhere.
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned a = px[i + 3];
        allAlpha &= a;
        px[i] = static_cast<unsigned char>((px[i] * a + 127) / 255);
        px[i + 1] = static_cast<unsigned char>((px[i + 1] * a + 127) / 255);
        px[i + 2] = static_cast<unsigned char>((px[i + 2] * a + 127) / 255);
    }
    if (opaque)
        *opaque = allAlpha == 255;
    return data;
}
bool noneTransparent(const std::vector<std::uint8_t>& rgba) {
    if (rgba.empty())
        return false;
    unsigned all = 255;
    for (std::size_t i = 3; i < rgba.size(); i += 4) all &= rgba[i];
    return all == 255;
}
}  // namespace

Texture* Texture::createFromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                   std::string debugName, float scale) {
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->scale_ = scale > 0 ? scale : 1.0f;
    t->opaque_ = noneTransparent(rgba);
    t->pixels_ = std::move(rgba);
    t->name_ = std::move(debugName);
    t->autorelease();
    return t;
}

void Texture::replacePixels(int width, int height, std::vector<std::uint8_t> rgba, float scale) {
    width_ = width;
    height_ = height;
    scale_ = scale > 0 ? scale : 1.0f;
    opaque_ = noneTransparent(rgba);  // a file's: known once decoded
    pixels_ = std::move(rgba);
    ++revision_;
}

void Texture::releasePixels() {
    // Only pixels that can be decoded again are dropped; for other textures this is the copy
    // withPixels hands out. Swapping with a temporary gives the memory back, where clear() would
    // keep the capacity that pixelBytes counts.
    if (fromFile_)
        std::vector<std::uint8_t>().swap(pixels_);
}

bool Texture::withPixels(const std::function<void(const std::uint8_t*)>& use) {
    if (!pixels_.empty() || !fromFile_) {
        if (pixels_.empty())
            return false;
        use(pixels_.data());
        return true;
    }
    const std::string& file = source_.empty() ? name_ : source_;
    const auto bytes = FileUtils::getInstance().readFile(file);
    int w = 0, h = 0;
    std::string error;
    StbPixels data;
    if (!bytes) {
        error = "it can no longer be read";
    } else if ((data = decodePremultiplied(*bytes, w, h, error, &opaque_)) &&
               (w != width_ || h != height_)) {
        error = "its size changed";
    }
    if (!error.empty()) {
        warnOnce("image:" + name_, "image \"" + file + "\" cannot be decoded: " + error);
        return false;
    }
    if (Director* d = Director::getInstanceIfExists())
        d->getTextureCache()->countDecode();
    use(data.get());
    return true;
}

// Runs from the last release(). The director may already be gone, in which case there is no cache
// or renderer left to tell.
Texture::~Texture() {
    if (Director* d = Director::getInstanceIfExists()) {
        if (cached_)
            d->getTextureCache()->forget(this);
        if (rendererData && d->getRenderer())
            d->getRenderer()->releaseTexture(*this);
    }
}

TextureCache::~TextureCache() {
    // Textures still alive (held by a test, say) outlive the cache.
    for (auto& [name, t] : textures_) t->cached_ = false;
}

std::size_t TextureCache::removeUnusedTextures() {
    std::vector<Texture*> unused;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of one is the cache's own reference. A texture created since the last pool drain
        // still carries the pool's reference too, so it counts as used and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->cached_ = false;
            unused.push_back(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Released only after the walk, with the mark cleared, so no destructor calls forget() and
    // erases from the map while it is being iterated.
    for (Texture* t : unused) t->release();
    return unused.size();
}

// Textures with other owners live on outside the cache, and a later addImage for the same name
// then makes a second, separate texture.
void TextureCache::removeAllTextures() {
    std::vector<Texture*> all;
    for (auto& [name, t] : textures_) {
        t->cached_ = false;
        all.push_back(t);
    }
    textures_.clear();
    for (Texture* t : all) t->release();
}

std::size_t TextureCache::pixelBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, t] : textures_) bytes += t->pixels_.capacity();
    return bytes;
}

void TextureCache::forget(Texture* texture) {
    auto it = textures_.find(texture->name_);
    // The pointer is compared as well as the name, so a dying texture cannot remove another one
    // stored under its name.
    if (it != textures_.end() && it->second == texture)
        textures_.erase(it);
}

// Bypasses the cache. On failure `rgba` is left as it was, though width and height may have been
// written.
bool decodeImage(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                 std::vector<std::uint8_t>& rgba, std::string& error) {
    const StbPixels data = decodePremultiplied(bytes, width, height, error);
    if (!data)
        return false;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    rgba.assign(data.get(), data.get() + n);
    return true;
}

bool TextureCache::load(const std::string& file, int& w, int& h, std::vector<std::uint8_t>& rgba,
                        float& scale, std::string& source, bool& opaque) {
    opaque = false;
    std::optional<std::vector<std::uint8_t>> bytes;
    scale = 1.0f;
    source = file;
    if (contentScale_ > 1) {
        const std::string dense = std::to_string(contentScale_) + "x/" + file;
        if (FileUtils::getInstance().exists(dense)) {
            bytes = FileUtils::getInstance().readFile(dense);
            scale = static_cast<float>(contentScale_);
            source = dense;
        }
    }
    if (!bytes) {
        bytes = FileUtils::getInstance().readFile(file);
        scale = 1.0f;
        source = file;
    }
    if (!bytes) {
        warnOnce("image:" + file, "image not found: \"" + file + "\"");
        return false;
    }
    rgba.clear();
    if (keepPixels_) {
        // A renderer will want the pixels: it has them decoded right before
        // it uploads them (Texture::withPixels), so a new screen's images
        // are never all held decoded at once. Here only the header is read.
        int channels = 0;
        if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h,
                                   &channels)) {
            const char* reason = stbi_failure_reason();
            warnOnce("image:" + file, "image \"" + file + "\" cannot be decoded: " +
                                          (reason ? reason : "unknown image format"));
            return false;
        }
        return true;
    }
    // Nothing will draw it: decoded once for its size and to find a damaged
    // file, then freed here, never copied into `rgba` (a cleared vector
    // would keep its buffer inside the texture).
    std::string error;
    if (!decodePremultiplied(*bytes, w, h, error, &opaque)) {
        warnOnce("image:" + file, "image \"" + file + "\" cannot be decoded: " + error);
        return false;
    }
    ++decoded_;
    return true;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    int w = 0, h = 0;
    float scale = 1.0f;
    std::vector<std::uint8_t> rgba;
    std::string source;
    bool opaque = false;
    if (!load(file, w, h, rgba, scale, source, opaque))
        return nullptr;
    Texture* t = Texture::createFromPixels(w, h, std::move(rgba), file, scale);
    t->source_ = std::move(source);
    t->opaque_ = opaque;
    t->cached_ = true;
    t->fromFile_ = true;
    t->retain();  // the cache's own reference, given up at a screen change
    textures_[file] = t;
    return t;
}

void TextureCache::setContentScale(int scale) {
    scale = scale >= 2 ? 2 : 1;
    if (scale == contentScale_)
        return;
    contentScale_ = scale;
    // Each loaded image is read again at the new density; its new pixels
    // are decoded when the renderer next uploads it.
    for (auto& [file, texture] : textures_) {
        int w = 0, h = 0;
        float pixelScale = 1.0f;
        std::vector<std::uint8_t> rgba;
        std::string source;
        bool opaque = false;
        if (load(file, w, h, rgba, pixelScale, source, opaque)) {
            texture->source_ = std::move(source);
            texture->replacePixels(w, h, std::move(rgba), pixelScale);
            texture->opaque_ = opaque;
        }
    }
}

}  // namespace engine
