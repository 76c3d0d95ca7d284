// One frame's quads gathered into a single vertex array plus the list of
// draws it takes: consecutive quads on the same texture page with the same
// blend share a draw. Pure CPU work (no GL), so batching is tested on its
// own and the renderer only uploads the array once and issues the draws.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"

namespace platform::sdl {

// Where an image sits in its page, in page texture coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, du = 1, dv = 1;
};

struct DrawCommand {
    int page = -1;
    engine::BlendMode blend = engine::BlendMode::Premultiplied;
    std::size_t firstQuad = 0;
    std::size_t quadCount = 0;
};

class QuadBatch {
  public:
    // A draw never takes more quads than this (16-bit indices reach 16384).
    explicit QuadBatch(std::size_t maxQuadsPerDraw) : maxQuads_(maxQuadsPerDraw) {}

    void clear() {
        vertices_.clear();
        commands_.clear();
    }
    // Appends quads, mapping their 0..1 texture coordinates into `uv`.
    void add(int page, engine::BlendMode blend, const UvRect& uv, const engine::Quad* quads,
             std::size_t count) {
        const std::size_t first = vertices_.size() / 4;
        vertices_.resize(vertices_.size() + count * 4);
        engine::QuadVertex* out = vertices_.data() + first * 4;
        for (std::size_t q = 0; q < count; ++q) {
            for (const engine::QuadVertex& v : quads[q].v) {
                *out++ = {v.x, v.y, uv.u0 + v.u * uv.du, uv.v0 + v.v * uv.dv, v.rgba};
            }
        }
        std::size_t left = count, at = first;
        while (left > 0) {
            if (commands_.empty() || commands_.back().page != page ||
                commands_.back().blend != blend || commands_.back().quadCount >= maxQuads_) {
                commands_.push_back({page, blend, at, 0});
            }
            DrawCommand& c = commands_.back();
            const std::size_t take = std::min(left, maxQuads_ - c.quadCount);
            c.quadCount += take;
            at += take;
            left -= take;
        }
    }

    const std::vector<engine::QuadVertex>& vertices() const { return vertices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t quadCount() const { return vertices_.size() / 4; }
    std::size_t maxQuadsPerDraw() const { return maxQuads_; }
    void setMaxQuadsPerDraw(std::size_t n) { maxQuads_ = n; }

  private:
    std::size_t maxQuads_;
    std::vector<engine::QuadVertex> vertices_;
    std::vector<DrawCommand> commands_;
};

}  // namespace platform::sdl
