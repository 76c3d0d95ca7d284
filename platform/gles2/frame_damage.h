// What of the picture a frame changes, found from the frame's own quads:
// the finished batch (vertices in design units with their page texture
// coordinates, and the draws with their pages and blends) is compared with
// the one drawn before it. A quad that differs in anything, or stands where
// another stood (added or gone between the part the frames share at their
// start and the part they share at their end), marks its old and its new
// place; the rest of the picture is what the last frame left there. Pure
// CPU work, tested on its own; the renderer draws only the damage when its
// target still holds an earlier picture, and everything when it cannot
// know what the target holds.
//
//   FrameDamage damage;
//   // each frame, after QuadBatch::finish():
//   const Redraw r = damage.next({batch.vertices(), batch.commands()}, geometry,
//                                pagesChanged, targetAge);
//   if (r.whole) { ...clear and draw everything... }
//   else for (const DamageRect& d : r.damage) { ...scissor to d, clear, draw... }
//
// Why it holds: a pixel's colour is the fold of the quads covering it, in
// their order, over the clear colour. Outside the marked places the same
// quads cover it in the same order with the same vertices, pages and
// blends; so where nothing is marked, the new picture equals the old one.
// A changed image in a page, a changed viewport, border or design size, or
// an unknown target breaks that and draws the whole picture.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/gles2/quad_batch.h"

namespace platform::gles2 {

// Pixels of the drawn-into target as glScissor takes them: columns from the
// left, rows from the bottom, [x0, x1) × [y0, y1).
struct DamageRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    long long area() const {
        return empty() ? 0 : static_cast<long long>(x1 - x0) * static_cast<long long>(y1 - y0);
    }
    void unite(const DamageRect& o);
    bool overlaps(const DamageRect& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool operator==(const DamageRect&) const = default;
};

// Where the design area lands in the target: what a frame's quads mean in
// pixels. Any change of it changes every pixel.
struct PictureGeometry {
    int targetW = 1, targetH = 1;                                // the whole target
    int pictureX = 0, pictureY = 0, pictureW = 1, pictureH = 1;  // from the top-left
    float designW = 1, designH = 1;
    float border[3] = {0, 0, 0};
    bool operator==(const PictureGeometry&) const = default;
    // The picture rectangle, in glScissor's pixels.
    DamageRect picture() const;
    // A quad's pixels, rounded out by one pixel on every side (so whatever
    // its edges touch is in), cut to the picture.
    DamageRect bounds(const engine::QuadVertex* quad) const;
};

// One finished frame: its vertices (four a quad) and its draws.
struct FrameQuads {
    std::span<const engine::QuadVertex> vertices;
    std::span<const DrawCommand> commands;
};

// A few rectangles covering what changed: far-apart changes (a title
// swaying at the top, a hand pointing at the bottom) stay apart rather
// than joined into one rectangle over everything between them.
class Damage {
  public:
    static constexpr int kMaxRects = 4;
    // Two rectangles whose union is no bigger than the two by this many
    // pixels are drawn as one: a pass more costs more than that.
    static constexpr long long kJoinSlack = 64 * 64;

    void add(const DamageRect& r);
    void add(const Damage& d);
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    const DamageRect& operator[](int i) const { return rects_[static_cast<std::size_t>(i)]; }
    const DamageRect* begin() const { return rects_.data(); }
    const DamageRect* end() const { return rects_.data() + count_; }
    long long area() const;
    DamageRect bounds() const;
    // Whether any of the rectangles overlaps `r`.
    bool overlaps(const DamageRect& r) const;

  private:
    std::array<DamageRect, kMaxRects> rects_{};
    int count_ = 0;
};

// What to draw this frame.
struct Redraw {
    bool whole = true;  // everything, border and all
    Damage damage;      // else these (nothing if empty)
};

class FrameDamage {
  public:
    // Frames of history kept, for targets that hold a picture of a few
    // frames ago (a window's back buffers used in turn).
    static constexpr int kHistory = 4;

    // Compares `frame` with the last frame seen and records it. `pagesChanged`:
    // a page's pixels changed since that frame (an upload or a fresh
    // layout), so equal texture coordinates may now show other pixels.
    // `targetAge`: the target holds the picture of this many frames ago (1:
    // the last one), 0 if that is not known; the redraw then covers what
    // changed since that picture, or everything.
    Redraw next(const FrameQuads& frame, const PictureGeometry& geometry, bool pagesChanged,
                int targetAge);
    // What changed from the last frame to `frame` alone (whole if nothing
    // to compare with); records nothing.
    Redraw compare(const FrameQuads& frame, const PictureGeometry& geometry,
                   bool pagesChanged) const;
    // The next frame compares with nothing: drawn whole.
    void forget();
    // Holds no copy of a frame (its memory given back) until the next one.
    void release();

  private:
    struct QuadKey {
        int page;
        engine::BlendMode blend;
        bool operator==(const QuadKey&) const = default;
    };
    static void keysOf(const FrameQuads& frame, std::vector<QuadKey>& keys);
    Redraw diff(const FrameQuads& frame, const std::vector<QuadKey>& keys,
                const PictureGeometry& geometry, bool pagesChanged) const;

    bool known_ = false;  // vertices_ / keys_ hold the last frame
    PictureGeometry geometry_;
    std::vector<engine::QuadVertex> vertices_;
    std::vector<QuadKey> keys_;
    std::vector<QuadKey> newKeys_;  // this frame's, kept for their storage
    // What each recent frame changed, newest first: whole, or a rect.
    std::array<Redraw, kHistory> history_{};
    int historySize_ = 0;
};

}  // namespace platform::gles2
