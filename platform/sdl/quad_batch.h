// One frame's quads gathered into a single vertex array plus the list of
// draws it takes: consecutive quads on the same texture page with the same
// blend share a draw. Pure CPU work (no GL), so batching is tested on its
// own and the renderer only uploads the array once and issues the draws.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
        size_ = 0;
        commands_.clear();
    }
    // Appends quads, mapping their 0..1 texture coordinates into `uv`.
    // Called once per sprite per frame: the storage is reused from frame to
    // frame and never zeroed.
    void add(int page, engine::BlendMode blend, const UvRect& uv, const engine::Quad* quads,
             std::size_t count) {
        if (count == 1 && !commands_.empty()) {
            // The common case, a sprite continuing the current draw.
            DrawCommand& c = commands_.back();
            if (c.page == page && c.blend == blend && c.quadCount < maxQuads_) {
                if (size_ + 4 > capacity_)
                    grow(size_ + 4);
                engine::QuadVertex* out = data_.get() + size_;
                for (const engine::QuadVertex& v : quads->v) {
                    *out++ = {v.x, v.y, uv.u0 + v.u * uv.du, uv.v0 + v.v * uv.dv, v.rgba};
                }
                size_ += 4;
                ++c.quadCount;
                return;
            }
        }
        const std::size_t first = size_ / 4;
        if (size_ + count * 4 > capacity_)
            grow(size_ + count * 4);
        engine::QuadVertex* out = data_.get() + size_;
        for (std::size_t q = 0; q < count; ++q) {
            for (const engine::QuadVertex& v : quads[q].v) {
                *out++ = {v.x, v.y, uv.u0 + v.u * uv.du, uv.v0 + v.v * uv.dv, v.rgba};
            }
        }
        size_ += count * 4;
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

    std::span<const engine::QuadVertex> vertices() const { return {data_.get(), size_}; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t quadCount() const { return size_ / 4; }
    std::size_t maxQuadsPerDraw() const { return maxQuads_; }
    void setMaxQuadsPerDraw(std::size_t n) { maxQuads_ = n; }

  private:
    void grow(std::size_t atLeast) {
        const std::size_t capacity = std::max(atLeast, std::max<std::size_t>(capacity_ * 2, 1024));
        // Default-initialised: plain vertices are not zeroed first.
        std::unique_ptr<engine::QuadVertex[]> bigger(new engine::QuadVertex[capacity]);
        if (size_)
            std::copy(data_.get(), data_.get() + size_, bigger.get());
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::size_t maxQuads_;
    std::unique_ptr<engine::QuadVertex[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
    std::vector<DrawCommand> commands_;
};

}  // namespace platform::sdl
