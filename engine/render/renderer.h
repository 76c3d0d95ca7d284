// The seam between the scene graph and whatever draws it.
//
// Nodes submit textured quads in design-space (world) coordinates with a
// premultiplied colour; a backend batches and draws them (the desktop GLES2
// renderer) or ignores them (headless). Nothing above this header knows GL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/types.h"

namespace engine {

class Texture;

enum class BlendMode : std::uint8_t {
    Premultiplied,  // src = ONE, dst = ONE_MINUS_SRC_ALPHA
    Additive,       // src = ONE, dst = ONE (glows)
    // No blending: what the renderer draws a premultiplied quad with when
    // its image has no transparent pixel and the quad is at full opacity.
    Opaque,
};

struct QuadVertex {
    float x, y;          // design units
    float u, v;          // 0..1 in the texture, v = 0 at the image's top row
    std::uint32_t rgba;  // premultiplied colour, bytes r, g, b, a in memory order
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex v[4];
};

inline std::uint32_t packPremultiplied(Color3B c, std::uint8_t opacity) {
    if (opacity == 255 && c == Color3B::white())
        return 0xFFFFFFFFu;  // the common case
    const auto mul = [opacity](std::uint8_t ch) {
        return static_cast<std::uint32_t>((ch * opacity + 127) / 255);
    };
    return mul(c.r) | (mul(c.g) << 8) | (mul(c.b) << 16) |
           (static_cast<std::uint32_t>(opacity) << 24);
}

// The blend a quad is drawn with: a premultiplied one at full opacity over
// an image with no transparent pixel needs none.
inline BlendMode drawnBlend(BlendMode blend, std::uint32_t rgba, bool opaqueImage) {
    return blend == BlendMode::Premultiplied && (rgba >> 24) == 0xFF && opaqueImage
               ? BlendMode::Opaque
               : blend;
}

// Where a run of whole-image rectangles of one image is written: room for
// the quads, and the texture coordinates their corners take.
struct RectRun {
    QuadVertex* quads = nullptr;
    float uLeft = 0, vBottom = 1, uRight = 1, vTop = 0;
};

class Renderer;

// Submits one texture-filling rectangle (0,0)-(w,h) of node space.
void drawTexturedRect(Renderer& renderer, Texture& texture, BlendMode blend,
                      const AffineTransform& nodeToWorld, Size size, std::uint32_t rgba);

// The corners of that rectangle, in the order of a Quad's vertices, with
// the image's texture coordinates: by default the whole image (u 0..1 left
// to right, v 1 at the bottom edge, 0 at the top), or where a renderer
// keeps it.
inline void texturedRectQuad(QuadVertex* v, const AffineTransform& m, Size size, std::uint32_t rgba,
                             float uLeft = 0, float vBottom = 1, float uRight = 1, float vTop = 0) {
    // Written out: the products with the corners' zeros are left out.
    const float ax = m.a * size.width, ay = m.b * size.width;
    const float cx = m.c * size.height, cy = m.d * size.height;
    v[0] = {m.tx, m.ty, uLeft, vBottom, rgba};
    v[1] = {m.tx + ax, m.ty + ay, uRight, vBottom, rgba};
    v[2] = {m.tx + cx, m.ty + cy, uLeft, vTop, rgba};
    v[3] = {m.tx + ax + cx, m.ty + ay + cy, uRight, vTop, rgba};
}

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame(Size designSize) = 0;
    // Quads of one texture and blend mode; consecutive calls with the same
    // texture page and blend may be merged into one draw.
    virtual void drawQuads(Texture& texture, BlendMode blend, const Quad* quads,
                           std::size_t count) = 0;
    // One texture-filling rectangle (0,0)-(w,h) of node space: every
    // sprite and label. A batching renderer writes it straight into its
    // batch; by default it is one quad through drawQuads.
    virtual void drawTexturedRect(Texture& texture, BlendMode blend,
                                  const AffineTransform& nodeToWorld, Size size,
                                  std::uint32_t rgba);
    // Room for up to `count` whole-image rectangles of `texture`, drawn
    // with `blend` as given (no opacity rule applied), for the caller to
    // write one after another (texturedRectQuad with the run's
    // coordinates); endRects says how many it wrote. A scene of many
    // sprites of one image is drawn so without a call per sprite. A
    // renderer that cannot take them so gives no room (quads == nullptr),
    // and each goes through drawTexturedRect.
    virtual RectRun beginRects(Texture& texture, BlendMode blend, std::size_t count) {
        (void)texture, (void)blend, (void)count;
        return {};
    }
    virtual void endRects(std::size_t written) { (void)written; }
    virtual void endFrame() = 0;
    // The texture is going away; drop any GPU copy of it.
    virtual void releaseTexture(Texture& texture) { (void)texture; }
};

// Draws nothing; counts what it was given (headless runs and tests).
class CountingRenderer final : public Renderer {
  public:
    void beginFrame(Size) override {
        quadsLastFrame_ = quadsThisFrame_ = 0;
        callsThisFrame_ = 0;
    }
    void drawQuads(Texture&, BlendMode, const Quad*, std::size_t count) override {
        quadsThisFrame_ += count;
        ++callsThisFrame_;
    }
    void endFrame() override {
        quadsLastFrame_ = quadsThisFrame_;
        callsLastFrame_ = callsThisFrame_;
    }
    std::size_t quadsLastFrame() const { return quadsLastFrame_; }
    std::size_t submissionsLastFrame() const { return callsLastFrame_; }

  private:
    std::size_t quadsThisFrame_ = 0, quadsLastFrame_ = 0;
    std::size_t callsThisFrame_ = 0, callsLastFrame_ = 0;
};

}  // namespace engine
