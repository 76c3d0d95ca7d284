#include "engine/assets/texture.h"

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"

#include "engine/assets/stb.h"

namespace engine {

Texture* Texture::createFromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                   std::string debugName) {
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->name_ = std::move(debugName);
    t->autorelease();
    return t;
}

void Texture::replacePixels(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++revision_;
}

void Texture::releasePixels() {
    if (fromFile_)
        std::vector<std::uint8_t>().swap(pixels_);
}

bool Texture::reloadPixels() {
    if (!fromFile_)
        return !pixels_.empty();
    if (!pixels_.empty())
        return true;
    auto bytes = FileUtils::getInstance().readFile(name_);
    int w = 0, h = 0;
    std::string error = "not found";
    std::vector<std::uint8_t> rgba;
    if (!bytes || !decodeImage(*bytes, w, h, rgba, error) || w != width_ || h != height_) {
        warnOnce("image:" + name_,
                 "image \"" + name_ + "\" cannot be decoded: " +
                     (bytes && error.empty() ? std::string("its size changed") : error));
        return false;
    }
    if (Director* d = Director::getInstanceIfExists())
        d->getTextureCache()->countDecode();
    pixels_ = std::move(rgba);
    return true;
}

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
        if (it->second->getReferenceCount() == 1) {
            it->second->cached_ = false;
            unused.push_back(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (Texture* t : unused) t->release();
    return unused.size();
}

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
    for (const auto& [name, t] : textures_) bytes += t->pixels_.size();
    return bytes;
}

void TextureCache::forget(Texture* texture) {
    auto it = textures_.find(texture->name_);
    if (it != textures_.end() && it->second == texture)
        textures_.erase(it);
}

bool decodeImage(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                 std::vector<std::uint8_t>& rgba, std::string& error) {
    int channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 4);
    if (!data) {
        const char* reason = stbi_failure_reason();
        error = reason ? reason : "unknown image format";
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    rgba.assign(data, data + n);
    stbi_image_free(data);
    // Premultiply once here so blending is the same everywhere.
    for (std::size_t i = 0; i < n; i += 4) {
        const unsigned a = rgba[i + 3];
        rgba[i] = static_cast<std::uint8_t>((rgba[i] * a + 127) / 255);
        rgba[i + 1] = static_cast<std::uint8_t>((rgba[i + 1] * a + 127) / 255);
        rgba[i + 2] = static_cast<std::uint8_t>((rgba[i + 2] * a + 127) / 255);
    }
    return true;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    auto bytes = FileUtils::getInstance().readFile(file);
    if (!bytes) {
        warnOnce("image:" + file, "image not found: \"" + file + "\"");
        return nullptr;
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    if (keepPixels_) {
        // A renderer will want the pixels: it decodes them right before it
        // uploads them, so a new screen's images are never all held decoded
        // at once. Here only the header is read, for the size.
        int channels = 0;
        if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h,
                                   &channels)) {
            const char* reason = stbi_failure_reason();
            warnOnce("image:" + file, "image \"" + file + "\" cannot be decoded: " +
                                          (reason ? reason : "unknown image format"));
            return nullptr;
        }
    } else if (!decodeImage(*bytes, w, h, rgba, error)) {
        warnOnce("image:" + file, "image \"" + file + "\" cannot be decoded: " + error);
        return nullptr;
    } else {
        ++decoded_;
        rgba.clear();
    }
    Texture* t = Texture::createFromPixels(w, h, std::move(rgba), file);
    t->cached_ = true;
    t->fromFile_ = true;
    t->retain();  // the cache's own reference, given up at a screen change
    textures_[file] = t;
    return t;
}

}  // namespace engine
