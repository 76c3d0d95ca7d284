/*
 * Finds which pixels of the target need redrawing by comparing a frame's quads with those of the
 * frame before. The path runs through next: keysOf labels the quads, diff picks out those that
 * differ, PictureGeometry turns them into pixel rectangles, and Damage gathers these into a short
 * list. Earlier frames' damage is then added according to the target's age, and the new frame is
 * stored as the base for the next call. Where no comparison is possible, a default Redraw asks for
 * the whole picture.
 */
#include "platform/gles2/frame_damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gles2 {

// Empty rectangles are skipped because their coordinates would stretch the result: {0, 0, 0, 0}
// with {10, 10, 20, 20} would give {0, 0, 20, 20}.
void DamageRect::unite(const DamageRect& o) {
    if (o.empty())
        return;
    if (empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

namespace {

DamageRect united(DamageRect a, const DamageRect& b) {
    a.unite(b);
    return a;
}

}  // namespace

// Keeps at most kMaxRects rectangles, no two of them overlapping.
void Damage::add(const DamageRect& r) {
    if (r.empty())
        return;
    DamageRect joined = r;
    // Into a rectangle it overlaps or nearly fills the gap to; what that
    // grows may now reach another, so look again.
    for (bool again = true; again;) {
        again = false;
        for (int i = 0; i < count_; ++i) {
            // Two 10 by 10 squares 2 pixels apart have a union of 220 against a summed area of
            // 200, so they join if kJoinSlack is at least 20.
            const DamageRect u = united(rects_[static_cast<std::size_t>(i)], joined);
            if (joined.overlaps(rects_[static_cast<std::size_t>(i)]) ||
                u.area() <=
                    rects_[static_cast<std::size_t>(i)].area() + joined.area() + kJoinSlack) {
                joined = u;
                // Order does not matter, so the last rectangle fills the hole. The scan restarts
                // because joined has grown; each join removes one entry, so the loop ends.
                rects_[static_cast<std::size_t>(i)] = rects_[static_cast<std::size_t>(count_ - 1)];
                --count_;
                again = true;
                break;
            }
        }
    }
    if (count_ == kMaxRects) {
        // No room: join the two (the new one among them) whose union adds
        // the least.
        std::array<DamageRect, kMaxRects + 1> all{};
        std::copy(rects_.begin(), rects_.end(), all.begin());
        all[kMaxRects] = joined;
        int bi = 0, bj = 1;
        // No two of these rectangles overlap, so a cost is not negative and -1 can mean that no
        // pair has been seen yet.
        long long best = -1;
        for (int i = 0; i <= kMaxRects; ++i) {
            for (int j = i + 1; j <= kMaxRects; ++j) {
                const DamageRect& a = all[static_cast<std::size_t>(i)];
                const DamageRect& b = all[static_cast<std::size_t>(j)];
                const long long cost = united(a, b).area() - a.area() - b.area();
                if (best < 0 || cost < best) {
                    best = cost;
                    bi = i;
                    bj = j;
                }
            }
        }
        const DamageRect u =
            united(all[static_cast<std::size_t>(bi)], all[static_cast<std::size_t>(bj)]);
        // The list is rebuilt from the copies in all. Without the chosen pair kMaxRects - 1
        // rectangles remain, so the add below finds room and goes no deeper.
        count_ = 0;
        for (int i = 0; i <= kMaxRects; ++i) {
            if (i != bi && i != bj)
                rects_[static_cast<std::size_t>(count_++)] = all[static_cast<std::size_t>(i)];
        }
        add(u);  // may now join others
        return;
    }
    rects_[static_cast<std::size_t>(count_++)] = joined;
}

void Damage::add(const Damage& d) {
    for (const DamageRect& r : d) add(r);
}

// A plain sum counts no pixel twice, since add keeps the rectangles apart.
long long Damage::area() const {
    long long a = 0;
    for (const DamageRect& r : *this) a += r.area();
    return a;
}

DamageRect Damage::bounds() const {
    DamageRect b;
    for (const DamageRect& r : *this) b.unite(r);
    return b;
}

bool Damage::overlaps(const DamageRect& r) const {
    for (const DamageRect& d : *this) {
        if (d.overlaps(r))
            return true;
    }
    return false;
}

// Turns pictureY, measured from the top, into rows counted from the bottom. With targetH 1000,
// pictureY 100 and pictureH 600 the picture covers rows 300 to 900.
DamageRect PictureGeometry::picture() const {
    const int bottom = targetH - pictureY - pictureH;
    return {pictureX, bottom, pictureX + pictureW, bottom + pictureH};
}

DamageRect PictureGeometry::bounds(const engine::QuadVertex* q) const {
    const auto [lx, ly, hx, hy] = boxOf(q);
    const DamageRect pic = picture();
    // A corner that is not a number says nothing of where the quad lies.
    if (!std::isfinite(lx) || !std::isfinite(hx) || !std::isfinite(ly) || !std::isfinite(hy))
        return pic;
    // Design units become target pixels, rounded outward with one pixel to spare on each side. At
    // a scale of 2 and pic.x0 = 0, a quad from 10.2 to 20.2 covers 19 to 42.
    const double sx = static_cast<double>(pictureW) / designW;
    const double sy = static_cast<double>(pictureH) / designH;
    // Far off the picture stays far off, within what an int holds.
    const auto px = [](double v, int lo, int hi) {
        return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    DamageRect r{px(std::floor(pic.x0 + lx * sx) - 1, pic.x0, pic.x1),
                 px(std::floor(pic.y0 + ly * sy) - 1, pic.y0, pic.y1),
                 px(std::ceil(pic.x0 + hx * sx) + 1, pic.x0, pic.x1),
                 px(std::ceil(pic.y0 + hy * sy) + 1, pic.y0, pic.y1)};
    // A quad wholly outside the picture is clamped onto its edge and so comes out empty.
    if (r.empty())
        return {};
    return r;
}

// Gives each quad, four vertices long, the page and blend of its command. Quads can then be
// compared one by one, even when the commands are split differently between frames.
void FrameDamage::keysOf(const FrameQuads& frame, std::vector<QuadKey>& keys) {
    keys.resize(frame.vertices.size() / 4);
    for (const DrawCommand& c : frame.commands) {
        for (std::size_t q = 0; q < c.quadCount && c.firstQuad + q < keys.size(); ++q)
            keys[c.firstQuad + q] = {c.page, c.blend};
    }
}

// Reports the change against the stored frame without storing anything or looking at the target's
// age; only next moves the history on.
Redraw FrameDamage::compare(const FrameQuads& frame, const PictureGeometry& geometry,
                            bool pagesChanged) const {
    std::vector<QuadKey> keys;
    keysOf(frame, keys);
    return diff(frame, keys, geometry, pagesChanged);
}

Redraw FrameDamage::diff(const FrameQuads& frame, const std::vector<QuadKey>& keys,
                         const PictureGeometry& geometry, bool pagesChanged) const {
    if (!known_ || pagesChanged || !(geometry == geometry_))
        return {};
    const engine::QuadVertex* now = frame.vertices.data();
    const engine::QuadVertex* was = vertices_.data();
    const std::size_t n = keys.size(), m = keys_.size();
    // Compares bytes, not values: 0.0 and -0.0 count as different, which costs a redraw but misses
    // no change.
    const auto same = [&](std::size_t i, std::size_t j) {
        return keys[i] == keys_[j] &&
               std::memcmp(now + i * 4, was + j * 4, 4 * sizeof(engine::QuadVertex)) == 0;
    };
    // What the frames share at their start and at their end; between them
    // quads were changed, or added or taken away.
    std::size_t head = 0;
    const std::size_t shorter = std::min(n, m);
    while (head < shorter && same(head, head)) ++head;
    // The tail stops short of the head, so no quad is counted in both. From A B C to A N B C the
    // head is 1 and the tail 2, which leaves only N as damage.
    std::size_t tail = 0;
    while (tail < shorter - head && same(n - 1 - tail, m - 1 - tail)) ++tail;
    Redraw r{false, {}};
    if (n == m) {
        // The same number in between: each quad against the one it
        // replaces, the unchanged ones left alone.
        for (std::size_t i = head; i < n - tail; ++i) {
            if (!same(i, i)) {
                // Both places count: the new one must be drawn and the old one uncovered.
                r.damage.add(geometry.bounds(now + i * 4));
                r.damage.add(geometry.bounds(was + i * 4));
            }
        }
    } else {
        for (std::size_t i = head; i < n - tail; ++i) r.damage.add(geometry.bounds(now + i * 4));
        for (std::size_t j = head; j < m - tail; ++j) r.damage.add(geometry.bounds(was + j * 4));
    }
    return r;
}

Redraw FrameDamage::next(const FrameQuads& frame, const PictureGeometry& geometry,
                         bool pagesChanged, int targetAge) {
    keysOf(frame, newKeys_);
    Redraw r = diff(frame, newKeys_, geometry, pagesChanged);
    // This frame's own change goes into the history before the target's age
    // widens it: a target two frames old misses this change and the last.
    std::copy_backward(history_.begin(), history_.end() - 1, history_.end());
    history_[0] = r;
    historySize_ = std::min(historySize_ + 1, kHistory);
    // An age of 1 means the target holds the previous frame and needs only this change; an age of
    // 3 also needs history_[1] and history_[2]. An age below 1 or beyond the history says nothing
    // usable, so everything is redrawn.
    if (targetAge < 1 || targetAge > historySize_) {
        r = {};
    } else {
        for (int i = 1; i < targetAge && !r.whole; ++i) {
            if (history_[static_cast<std::size_t>(i)].whole)
                r = {};
            else
                r.damage.add(history_[static_cast<std::size_t>(i)].damage);
        }
    }
    known_ = true;
    geometry_ = geometry;
    vertices_.assign(frame.vertices.begin(), frame.vertices.end());
    // Swapping keeps both buffers allocated; the old keys become scratch space for the next call.
    keys_.swap(newKeys_);
    return r;
}

// The next frame is redrawn whole. Old history entries may stay, as historySize_ puts them out of
// reach until they are overwritten.
void FrameDamage::forget() {
    known_ = false;
    historySize_ = 0;
}

void FrameDamage::release() {
    forget();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // The forget above keeps diff from comparing against the emptied buffers.
    std::vector<engine::QuadVertex>().swap(vertices_);
    std::vector<QuadKey>().swap(keys_);
    std::vector<QuadKey>().swap(newKeys_);
}

}  // namespace platform::gles2
