// Decoded images and the cache that shares them between sprites.
//
// A texture is read once (stb_image, so every platform decodes the same way)
// and shared by every sprite showing that file. The cache keeps each texture
// for as long as the screen that asked for it runs, so a picture swapped back
// and forth (a flickering television) is not read again each time; when the
// director replaces the screen, whatever no node of the new one uses goes. A
// missing or malformed file is reported once with its name and yields no
// texture; the sprite that asked for it is then empty (0 × 0) and the game
// goes on.
#pragma once

#include <cstdint>
#include <functional>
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
    // Empty when the cache keeps no pixels (no renderer needs them), and for
    // an image from a file once the renderer has its own copy.
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    // An image read from a file holds no pixels once the renderer has them:
    // withPixels decodes it from its file for the moment of an upload (a
    // re-layout of the renderer's pages, say), so its pixels are never held
    // twice nor kept. For any other texture it hands over the pixels held.
    // False (reported once) if there are none or the file cannot be decoded.
    bool isReloadable() const { return fromFile_; }
    bool withPixels(const std::function<void(const std::uint8_t*)>& use);
    void releasePixels();
    // No pixel of the image is transparent, as found when its pixels were
    // given or its file last decoded (false before that): drawn at full
    // opacity it needs no blending.
    bool isOpaque() const { return opaque_; }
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
    std::string source_;  // the file its pixels are read from (a 2x one, say)
    std::uint32_t revision_ = 0;
    bool cached_ = false;
    bool fromFile_ = false;
    bool opaque_ = false;
};

class TextureCache {
  public:
    ~TextureCache();
    // The texture for an image file, decoded on first use; null if missing
    // or malformed (reported once per name).
    Texture* addImage(const std::string& file);
    // Whether a renderer will upload the pixels. Without one an image is
    // decoded once, for its size and to find a damaged file, and its pixels
    // dropped; with one, only its header is read here and the renderer has
    // it decoded right before uploading it (Texture::withPixels).
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    // Pixel density of the images: 1, or 2 on large screens, where each
    // image is read from "2x/<name>" (built at twice the size) if there is
    // one. Images already loaded are read again at the new density; the
    // scene sees the same sizes either way.
    void setContentScale(int scale);
    int getContentScale() const { return contentScale_; }
    std::size_t size() const { return textures_.size(); }
    // Lets go of every texture that only the cache still holds; returns how
    // many. The director calls it once a replaced screen is gone.
    std::size_t removeUnusedTextures();
    // Lets go of all of them (the director's end).
    void removeAllTextures();
    std::size_t decodedCount() const { return decoded_; }
    // Decoded pixels the cached textures hold in main memory (what their
    // buffers take, not only what they use).
    std::size_t pixelBytes() const;

  private:
    friend class Texture;
    void forget(Texture* texture);
    void countDecode() { ++decoded_; }
    // Reads `file` at the current density: its size and the file it came
    // from ("2x/<name>" or the name), and, unless a renderer will ask for
    // them later, its pixels once (dropped again where none is needed).
    // False, reported once, if missing or malformed.
    bool load(const std::string& file, int& w, int& h, std::vector<std::uint8_t>& rgba,
              float& scale, std::string& source, bool& opaque);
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
