// Text label rendered from a TrueType file with stb_truetype (inside the
// engine, so every platform draws text alike). The text wraps at word
// boundaries inside the given box and is aligned in it; without a box the
// label is as big as its text. The bitmap is made on first draw and again
// only when the text changes. A missing font is reported once; the label
// then keeps its box size and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/scene/node.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

class FontFace;

class Label : public Node {
  public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize, Size dimensions = {},
                                TextHAlignment hAlign = TextHAlignment::Left,
                                TextVAlignment vAlign = TextVAlignment::Top);
    const char* typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    float getFontSize() const { return fontSize_; }
    Size getDimensions() const { return dimensions_; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // The text broken into lines as it will be drawn.
    const std::vector<std::string>& getLines() const { return lines_; }
    bool hasFont() const { return font_ != nullptr; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld,
              std::uint8_t opacity) override;

    // The rendered text (made when first drawn); null without a font.
    Texture* getTexture() const { return texture_.get(); }
    // The last bitmap's glyphs: the rasterizer's work spent on them
    // (FontFace::glyphWork steps), and how many were left out as too
    // costly to draw at this size.
    std::uint64_t getRasterWork() const { return rasterWork_; }
    int getRefusedGlyphs() const { return refusedGlyphs_; }

  protected:
    Label();

  private:
    void layout();
    void rasterize();

    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    std::shared_ptr<FontFace> font_;
    std::vector<std::string> lines_;
    std::vector<float> lineWidths_;
    RefPtr<Texture> texture_;
    bool bitmapDirty_ = true;
    int rasterScale_ = 1;  // pixel density the bitmap was made at
    std::uint64_t rasterWork_ = 0;
    int refusedGlyphs_ = 0;
};

}  // namespace engine
