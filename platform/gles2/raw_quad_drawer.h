// The floor for the renderer's benchmark: quads written straight into one
// vertex buffer and drawn in one call with one texture, with no nodes, no
// batching decisions and no texture pages.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/render/renderer.h"

namespace platform::gles2 {

class RawQuadDrawer {
  public:
    // Needs a current GLES2 context; uploads the texture's pixels.
    explicit RawQuadDrawer(const engine::Texture& texture);
    ~RawQuadDrawer();
    RawQuadDrawer(const RawQuadDrawer&) = delete;
    RawQuadDrawer& operator=(const RawQuadDrawer&) = delete;

    void draw(const std::vector<engine::Quad>& quads, int viewportW, int viewportH,
              engine::Size designSize);
    std::size_t drawCalls() const { return calls_; }
    // False without 32-bit indices: nothing can be drawn in one call.
    bool usable() const { return uintIndices_; }

  private:
    unsigned program_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
    int pos_ = -1, uv_ = -1, color_ = -1, proj_ = -1;
    bool uintIndices_ = false;
    std::size_t indexedQuads_ = 0;
    std::size_t calls_ = 0;
};

}  // namespace platform::gles2
