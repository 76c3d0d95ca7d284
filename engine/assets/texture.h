// Decoded images and the cache that shares them between sprites.
//
// A texture is decoded once (stb_image, so every platform decodes the same
// way) and shared by every sprite showing that file; the cache holds it only
// weakly, so its memory goes when the last sprite using it goes. A missing or
// malformed file is reported once with its name and yields no texture; the
// sprite that asked for it is then empty (0 × 0) and the game goes on.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Texture : public Ref {
  public:
    // Takes RGBA8 pixels, premultiplied, top row first. `scale` is how many
    // pixels make one design unit: a 2x image of a 100 × 50 picture is
    // 200 × 100 pixels and still 100 × 50 to the scene.
    static Texture* createFromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                     std::string debugName, float scale = 1.0f);
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    float getScale() const { return scale_; }
    // In design units, whatever the pixel density.
    Size getContentSize() const {
        return {static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_};
    }
    const std::string& getName() const { return name_; }
    // Empty when the cache keeps no pixels (no renderer needs them).
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    // Bumped when the pixels change (labels re-render into their texture).
    std::uint32_t getRevision() const { return revision_; }
    void replacePixels(int width, int height, std::vector<std::uint8_t> rgba, float scale = 1.0f);

    // Opaque slot for the renderer backend (its GPU handle or atlas entry).
    void* rendererData = nullptr;

  private:
    friend class TextureCache;
    Texture() = default;
    ~Texture() override;
    int width_ = 0, height_ = 0;
    float scale_ = 1.0f;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
    std::uint32_t revision_ = 0;
    bool cached_ = false;
};

class TextureCache {
  public:
    ~TextureCache();
    // The texture for an image file, decoded on first use; null if missing
    // or malformed (reported once per name).
    Texture* addImage(const std::string& file);
    // Whether decoded pixels stay in memory for a renderer to upload.
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    // Pixel density of the images: 1, or 2 on large screens, where each
    // image is read from "2x/<name>" (built at twice the size) if there is
    // one. Images already loaded are read again at the new density; the
    // scene sees the same sizes either way.
    void setContentScale(int scale);
    int getContentScale() const { return contentScale_; }
    std::size_t size() const { return textures_.size(); }
    std::size_t decodedCount() const { return decoded_; }

  private:
    friend class Texture;
    void forget(Texture* texture);
    // Decodes `file` at the current density; false if missing or malformed.
    bool load(const std::string& file, int& w, int& h, std::vector<std::uint8_t>& rgba,
              float& scale);
    std::unordered_map<std::string, Texture*> textures_;
    bool keepPixels_ = false;
    int contentScale_ = 1;
    std::size_t decoded_ = 0;
};

// Decodes PNG/JPEG bytes into premultiplied RGBA8. Returns false (and a
// reason) on malformed data.
bool decodeImage(const std::vector<std::uint8_t>& bytes, int& width, int& height,
                 std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace engine
