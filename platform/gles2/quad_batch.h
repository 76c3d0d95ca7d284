// One frame's quads gathered into a single vertex array plus the list of
// draws it takes. Pure CPU work (no GL), so batching is tested on its own
// and the renderer only uploads the array once and issues the draws.
//
// Quads are recorded with the image they show (an opaque `source`) and
// their 0..1 texture coordinates; only at the end of the frame, once every
// image of the frame has its place in a texture page, are the coordinates
// mapped into the pages and the draws formed: consecutive quads on the
// same page with the same blend share a draw. So the renderer may still
// re-arrange the pages after the last quad of a frame came in.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/renderer.h"

namespace platform::gles2 {

// Where an image sits in its page, in page texture coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, du = 1, dv = 1;
};

struct Placement {
    int page = -1;
    UvRect uv;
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
        runs_.clear();
        commands_.clear();
    }
    // Appends quads showing `source`. Called once per sprite per frame: the
    // storage is reused from frame to frame and never zeroed.
    void add(const void* source, engine::BlendMode blend, const engine::Quad* quads,
             std::size_t count) {
        if (count == 0)
            return;
        if (size_ + count * 4 > capacity_)
            grow(size_ + count * 4);
        static_assert(sizeof(engine::Quad) == 4 * sizeof(engine::QuadVertex));
        std::memcpy(data_.get() + size_, quads, count * sizeof(engine::Quad));
        if (runs_.empty() || runs_.back().source != source || runs_.back().blend != blend) {
            runs_.push_back({source, blend, size_ / 4, 0});
        }
        runs_.back().quadCount += count;
        size_ += count * 4;
    }

    // Maps texture coordinates into the pages and forms the draws;
    // `place(source)` tells where an image is.
    template <typename PlaceFn>
    void finish(PlaceFn&& place) {
        commands_.clear();
        for (const Run& run : runs_) {
            const Placement p = place(run.source);
            engine::QuadVertex* v = data_.get() + run.firstQuad * 4;
            for (std::size_t i = 0, n = run.quadCount * 4; i < n; ++i) {
                v[i].u = p.uv.u0 + v[i].u * p.uv.du;
                v[i].v = p.uv.v0 + v[i].v * p.uv.dv;
            }
            std::size_t left = run.quadCount, at = run.firstQuad;
            while (left > 0) {
                if (commands_.empty() || commands_.back().page != p.page ||
                    commands_.back().blend != run.blend ||
                    commands_.back().quadCount >= maxQuads_) {
                    commands_.push_back({p.page, run.blend, at, 0});
                }
                DrawCommand& c = commands_.back();
                const std::size_t take = std::min(left, maxQuads_ - c.quadCount);
                c.quadCount += take;
                at += take;
                left -= take;
            }
        }
    }

    std::span<const engine::QuadVertex> vertices() const { return {data_.get(), size_}; }
    // Valid after finish().
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t quadCount() const { return size_ / 4; }
    std::size_t maxQuadsPerDraw() const { return maxQuads_; }
    void setMaxQuadsPerDraw(std::size_t n) { maxQuads_ = n; }

  private:
    // Consecutive quads of one image and blend.
    struct Run {
        const void* source;
        engine::BlendMode blend;
        std::size_t firstQuad;
        std::size_t quadCount;
    };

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
    std::vector<Run> runs_;
    std::vector<DrawCommand> commands_;
};

}  // namespace platform::gles2
