#include "engine/assets/texture.h"

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/renderer.h"

#include "engine/assets/stb.h"

namespace engine {

Texture* Texture::createFromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                   std::string debugName, float scale) {
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->scale_ = scale > 0 ? scale : 1.0f;
    t->pixels_ = std::move(rgba);
    t->name_ = std::move(debugName);
    t->autorelease();
    return t;
}

void Texture::replacePixels(int width, int height, std::vector<std::uint8_t> rgba, float scale) {
    width_ = width;
    height_ = height;
    scale_ = scale > 0 ? scale : 1.0f;
    pixels_ = std::move(rgba);
    ++revision_;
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

bool TextureCache::load(const std::string& file, int& w, int& h, std::vector<std::uint8_t>& rgba,
                        float& scale) {
    std::optional<std::vector<std::uint8_t>> bytes;
    scale = 1.0f;
    if (contentScale_ > 1) {
        const std::string dense = std::to_string(contentScale_) + "x/" + file;
        if (FileUtils::getInstance().exists(dense)) {
            bytes = FileUtils::getInstance().readFile(dense);
            scale = static_cast<float>(contentScale_);
        }
    }
    if (!bytes) {
        bytes = FileUtils::getInstance().readFile(file);
        scale = 1.0f;
    }
    if (!bytes) {
        warnOnce("image:" + file, "image not found: \"" + file + "\"");
        return false;
    }
    std::string error;
    if (!decodeImage(*bytes, w, h, rgba, error)) {
        warnOnce("image:" + file, "image \"" + file + "\" cannot be decoded: " + error);
        return false;
    }
    ++decoded_;
    if (!keepPixels_)
        rgba.clear();
    return true;
}

Texture* TextureCache::addImage(const std::string& file) {
    if (auto it = textures_.find(file); it != textures_.end())
        return it->second;
    int w = 0, h = 0;
    float scale = 1.0f;
    std::vector<std::uint8_t> rgba;
    if (!load(file, w, h, rgba, scale))
        return nullptr;
    Texture* t = Texture::createFromPixels(w, h, std::move(rgba), file, scale);
    t->cached_ = true;
    textures_[file] = t;
    return t;
}

void TextureCache::setContentScale(int scale) {
    scale = scale >= 2 ? 2 : 1;
    if (scale == contentScale_)
        return;
    contentScale_ = scale;
    for (auto& [file, texture] : textures_) {
        int w = 0, h = 0;
        float pixelScale = 1.0f;
        std::vector<std::uint8_t> rgba;
        if (load(file, w, h, rgba, pixelScale))
            texture->replacePixels(w, h, std::move(rgba), pixelScale);
    }
}

}  // namespace engine
