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
#include <utility>
#include <vector>

#include "engine/render/renderer.h"

namespace platform::gles2 {

// Where an image sits in its page, in page texture coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, du = 1, dv = 1;
};

// The part of an image kept in its page, in the image's own 0..1
// coordinates (the rest was fully transparent and is not stored).
struct UvCrop {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct Placement {
    int page = -1;
    UvRect uv;
    bool cropped = false;
    UvCrop crop;
};

// Cuts a quad down to the part of it that shows `crop`, so it never samples
// beyond the stored part of its image; the cut quad covers exactly the same
// screen points with the same texture coordinates as the whole one did
// there. A quad wholly outside the crop collapses to a point. Quads are the
// sprites' and particles' kind: corners bottom-left, bottom-right, top-left,
// top-right of a parallelogram, with u running along one side and v along
// the other; any other is left as it is (nothing draws such quads).
inline void clipQuadToCrop(engine::QuadVertex* v, const UvCrop& crop) {
    const engine::QuadVertex a = v[0], b = v[1], d = v[2];
    const float uS = b.u - a.u, vS = b.v - a.v, uT = d.u - a.u, vT = d.v - a.v;
    float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
    // Narrows [r0, r1] to the parameters where start + p * delta lies in
    // [lo, hi].
    const auto narrow = [](float start, float delta, float lo, float hi, float& r0, float& r1) {
        if (delta == 0) {
            if (start < lo || start > hi)
                r1 = r0;  // nothing of it inside
            return;
        }
        float p0 = (lo - start) / delta, p1 = (hi - start) / delta;
        if (p0 > p1)
            std::swap(p0, p1);
        r0 = std::max(r0, p0);
        r1 = std::min(r1, p1);
    };
    if (vS == 0 && uT == 0) {
        narrow(a.u, uS, crop.u0, crop.u1, s0, s1);
        narrow(a.v, vT, crop.v0, crop.v1, t0, t1);
    } else if (uS == 0 && vT == 0) {
        narrow(a.v, vS, crop.v0, crop.v1, s0, s1);
        narrow(a.u, uT, crop.u0, crop.u1, t0, t1);
    } else {
        return;
    }
    if (s0 <= 0 && s1 >= 1 && t0 <= 0 && t1 >= 1)
        return;  // all of it inside
    if (s0 >= s1 || t0 >= t1) {
        s1 = s0 = std::clamp(s0, 0.0f, 1.0f);
        t1 = t0 = std::clamp(t0, 0.0f, 1.0f);
    }
    const auto at = [&](float s, float t, std::uint32_t rgba) {
        return engine::QuadVertex{a.x + s * (b.x - a.x) + t * (d.x - a.x),
                                  a.y + s * (b.y - a.y) + t * (d.y - a.y), a.u + s * uS + t * uT,
                                  a.v + s * vS + t * vT, rgba};
    };
    v[0] = at(s0, t0, v[0].rgba);
    v[1] = at(s1, t0, v[1].rgba);
    v[2] = at(s0, t1, v[2].rgba);
    v[3] = at(s1, t1, v[3].rgba);
}
inline void clipQuadToCrop(engine::Quad& q, const UvCrop& crop) {
    clipQuadToCrop(q.v, crop);
}

// The box round a quad's four corners, in the quad's own units.
struct QuadBox {
    float x0, y0, x1, y1;
};
inline QuadBox boxOf(const engine::QuadVertex* v) {
    QuadBox b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < 4; ++i) {
        b.x0 = std::min(b.x0, v[i].x);
        b.x1 = std::max(b.x1, v[i].x);
        b.y0 = std::min(b.y0, v[i].y);
        b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
}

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
        reserved_ = 0;
        runs_.clear();
        commands_.clear();
    }
    // Appends quads showing `source`. Called once per sprite per frame: the
    // storage is reused from frame to frame and never zeroed.
    void add(const void* source, engine::BlendMode blend, const engine::Quad* quads,
             std::size_t count) {
        if (count == 0)
            return;
        static_assert(sizeof(engine::Quad) == 4 * sizeof(engine::QuadVertex));
        std::memcpy(append(source, blend, count), quads, count * sizeof(engine::Quad));
    }
    // Room for `count` (> 0) quads showing `source`, for the caller to
    // write their vertices into at once (a sprite's corners), valid until
    // the next append.
    engine::QuadVertex* append(const void* source, engine::BlendMode blend, std::size_t count) {
        return append(source, blend, count, nullptr);
    }
    // Room for one quad of the whole of `source`, for the caller to write
    // with its texture coordinates already where the image sits in its
    // page, at `uv` (a sprite of an image kept uncropped). finish() leaves
    // them as they are while the image stays there, and writes them afresh
    // if it moved.
    engine::QuadVertex* appendPlaced(const void* source, engine::BlendMode blend, const UvRect& uv,
                                     std::size_t count = 1) {
        reserved_ = count;
        return append(source, blend, count, &uv);
    }
    // Of the quads the last appendPlaced made room for, `written` were
    // written: the rest are not the frame's.
    void giveBack(std::size_t written) {
        const std::size_t unused = reserved_ - std::min(written, reserved_);
        reserved_ = 0;
        if (unused == 0)
            return;
        size_ -= unused * 4;
        runs_.back().quadCount -= unused;
        if (runs_.back().quadCount == 0)
            runs_.pop_back();
    }

    // Maps texture coordinates into the pages and forms the draws;
    // `place(source)` tells where an image is.
    template <typename PlaceFn>
    void finish(PlaceFn&& place) {
        commands_.clear();
        for (const Run& run : runs_) {
            const Placement p = place(run.source);
            engine::QuadVertex* v = data_.get() + run.firstQuad * 4;
            const bool mapped = run.placed && !p.cropped && sameUv(p.uv, run.uv);
            if (run.placed && !mapped) {
                // The image moved (or is kept cut down) since: back to the
                // whole image's coordinates, then as any other quad.
                for (std::size_t i = 0; i < run.quadCount; ++i) {
                    engine::QuadVertex* q = v + i * 4;
                    q[0].u = q[2].u = 0;
                    q[1].u = q[3].u = 1;
                    q[0].v = q[1].v = 1;
                    q[2].v = q[3].v = 0;
                }
            }
            if (!mapped) {
                if (p.cropped) {
                    for (std::size_t i = 0; i < run.quadCount; ++i)
                        clipQuadToCrop(v + i * 4, p.crop);
                }
                for (std::size_t i = 0, n = run.quadCount * 4; i < n; ++i) {
                    v[i].u = p.uv.u0 + v[i].u * p.uv.du;
                    v[i].v = p.uv.v0 + v[i].v * p.uv.dv;
                }
            }
            // Opaque quads that could join the blended draw before them do:
            // a draw call more costs more than blending what needs none.
            // The background, first of the frame, still draws on its own.
            engine::BlendMode blend = run.blend;
            if (blend == engine::BlendMode::Opaque && !commands_.empty() &&
                commands_.back().page == p.page &&
                commands_.back().blend == engine::BlendMode::Premultiplied)
                blend = engine::BlendMode::Premultiplied;
            std::size_t left = run.quadCount, at = run.firstQuad;
            while (left > 0) {
                if (commands_.empty() || commands_.back().page != p.page ||
                    commands_.back().blend != blend || commands_.back().quadCount >= maxQuads_) {
                    commands_.push_back({p.page, blend, at, 0});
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
    // Consecutive quads of one image and blend, all of them with texture
    // coordinates of the whole image or all already mapped to `uv`.
    struct Run {
        const void* source;
        engine::BlendMode blend;
        std::size_t firstQuad;
        std::size_t quadCount;
        bool placed;
        UvRect uv;
    };

    // The very same coordinates, bit for bit (and a cheap test: every
    // sprite's quad asks it).
    static bool sameUv(const UvRect& a, const UvRect& b) {
        static_assert(sizeof(UvRect) == 4 * sizeof(float));
        return std::memcmp(&a, &b, sizeof(UvRect)) == 0;
    }

    engine::QuadVertex* append(const void* source, engine::BlendMode blend, std::size_t count,
                               const UvRect* placedAt) {
        if (size_ + count * 4 > capacity_)
            grow(size_ + count * 4);
        const bool placed = placedAt != nullptr;
        if (runs_.empty() || runs_.back().source != source || runs_.back().blend != blend ||
            runs_.back().placed != placed || (placed && !sameUv(runs_.back().uv, *placedAt))) {
            runs_.push_back({source, blend, size_ / 4, 0, placed, placed ? *placedAt : UvRect{}});
        }
        runs_.back().quadCount += count;
        engine::QuadVertex* at = data_.get() + size_;
        size_ += count * 4;
        return at;
    }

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
    std::size_t reserved_ = 0;  // quads of the last appendPlaced not yet given back
    std::vector<Run> runs_;
    std::vector<DrawCommand> commands_;
};

}  // namespace platform::gles2
