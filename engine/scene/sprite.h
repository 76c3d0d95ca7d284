// Sprite: one image, drawn at its pixel size (1 pixel = 1 design unit),
// centred on its position unless the anchor point says otherwise.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine {

class Sprite final : public Node {
  public:
    // A missing image still gives a (0 × 0) sprite, so the screen is built
    // and the game goes on; the image is reported once by the cache.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    const char* typeName() const override { return "Sprite"; }

    // Shows another image file; the content size follows the new image.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    // The file the image came from ("" for generated textures).
    const std::string& getFileName() const;
    void setBlendMode(BlendMode mode) {
        if (mode != blend_) {
            blend_ = mode;
            pictureChanged();
        }
    }

    // A sprite with no children (nearly all) is drawn here in one go,
    // without the general walk's calls.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld,
               std::uint8_t parentOpacity) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld,
              std::uint8_t opacity) override;

    // Draws the childless sprites at the front of `nodes` (the first is
    // one) that show one image with one blend, as one run of rectangles;
    // gives how many of the nodes it took (at least the first). What each
    // shows is as its own visit would draw it.
    static std::size_t visitRun(Renderer& renderer, const AffineTransform& parentToWorld,
                                std::uint8_t parentOpacity, const RefPtr<Node>* nodes,
                                std::size_t count);

  protected:
    Sprite();

  private:
    // What drawing reads, in the node's second cache line; the file name
    // only tools ask for.
    BlendMode blend_;
    // The file name is the cached image's own; only a file that gave no
    // image keeps its name here. (Kept out of the sprite: nodes made one
    // after another lie closer in memory, and a frame walks fewer lines.)
    bool fromFile_ = false;
    RefPtr<Texture> texture_;
    std::unique_ptr<std::string> missingFile_;
};

}  // namespace engine
