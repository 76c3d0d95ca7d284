/*
 * Assigns images to rectangles in texture pages, with stb_rect_pack choosing the positions. Both
 * insert() and insertAll() pack the padded size and hand back the slot of the bare image inside
 * it. Page::accept() is the gate for shared pages: it refuses what falls outside a trimmed page
 * and keeps the live count and used extent that remove() and trimPages() rely on. Pages are never
 * erased from pages_, which keeps the indices in slots valid.
 */
#include "platform/gles2/atlas_layout.h"

#include <algorithm>
#include <numeric>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#pragma GCC diagnostic pop

namespace platform::gles2 {

// One page and its packer. The stb context holds pointers into itself and into nodes, so a Page
// must stay at one address and nodes must not be resized without reset(); pages_ therefore holds
// pointers to pages.
struct AtlasLayout::Page {
    int w = 0, h = 0;
    bool solo = false;
    bool retired = false;
    int live = 0;
    int top = 0;    // rows in use, padding included
    int right = 0;  // columns in use, padding included
    stbrp_context context{};
    std::vector<stbrp_node> nodes;

    void reset() {
        // One node per column lets the packer work at full width resolution. A page trimmed
        // earlier restarts at its cut size, as w and h are not restored.
        nodes.assign(static_cast<std::size_t>(w), stbrp_node{});
        stbrp_init_target(&context, w, h, nodes.data(), static_cast<int>(nodes.size()));
        live = 0;
        top = 0;
        right = 0;
    }
    // A packed rectangle counts only if it lies within the page's rows and
    // columns (a trimmed page's packer still sees the whole page).
    bool accept(const stbrp_rect& r) {
        // On a page cut to 512 rows, a rectangle packed at y 480 with height 64 would end at 544
        // and is refused.
        if (!r.was_packed || r.y + r.h > h || r.x + r.w > w)
            return false;
        top = std::max(top, r.y + r.h);
        right = std::max(right, r.x + r.w);
        ++live;
        return true;
    }
};

AtlasLayout::AtlasLayout(int pageSize, int padding) : pageSize_(pageSize), padding_(padding) {}
// Defaulted here because destroying or moving the page pointers needs the complete Page type.
AtlasLayout::~AtlasLayout() = default;
AtlasLayout::AtlasLayout(AtlasLayout&&) noexcept = default;
AtlasLayout& AtlasLayout::operator=(AtlasLayout&&) noexcept = default;

int AtlasLayout::pageWidth(int page) const {
    return pages_.at(static_cast<std::size_t>(page))->w;
}
int AtlasLayout::pageHeight(int page) const {
    return pages_.at(static_cast<std::size_t>(page))->h;
}
bool AtlasLayout::pageHasImages(int page) const {
    return pages_.at(static_cast<std::size_t>(page))->live > 0;
}
bool AtlasLayout::isRetired(int page) const {
    return pages_.at(static_cast<std::size_t>(page))->retired;
}

int AtlasLayout::livePages() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p->live > 0; }));
}

int AtlasLayout::openPage(int w, int h, bool solo) {
    auto page = std::make_unique<Page>();
    page->w = w;
    page->h = h;
    page->solo = solo;
    page->reset();
    pages_.push_back(std::move(page));
    return pageCount() - 1;
}

bool AtlasLayout::tryPlace(Page& page, int w, int h, int& x, int& y) {
    if (page.solo)
        return false;
    stbrp_rect r{};
    r.w = w + 2 * padding_;
    r.h = h + 2 * padding_;
    stbrp_pack_rects(&page.context, &r, 1);
    if (!page.accept(r))
        return false;
    // The packer's corner is that of the border: with padding 2, a 10x20 image takes 14x24 and
    // starts 2 pixels in from it.
    x = r.x + padding_;
    y = r.y + padding_;
    return true;
}

AtlasSlot AtlasLayout::insert(int w, int h) {
    AtlasSlot slot;
    slot.w = w;
    slot.h = h;
    const int pw = w + 2 * padding_, ph = h + 2 * padding_;
    // With 1024-pixel pages and padding 2, a side of 1020 still fits a shared page and 1021 does
    // not.
    if (pw > pageSize_ || ph > pageSize_) {
        slot.page = openPage(pw, ph, true);
        // A solo page bypasses accept(), so its single image is counted by hand.
        pages_.back()->live = 1;
        slot.x = slot.y = padding_;
        return slot;
    }
    for (int i = 0; i < pageCount(); ++i) {
        if (tryPlace(*pages_[static_cast<std::size_t>(i)], w, h, slot.x, slot.y)) {
            slot.page = i;
            return slot;
        }
    }
    if (livePages() > 0)
        overflowed_ = true;
    slot.page = openPage(pageSize_, pageSize_, false);
    // This cannot fail: the page is empty and the padded size was checked against it above.
    tryPlace(*pages_.back(), w, h, slot.x, slot.y);
    return slot;
}

std::vector<AtlasSlot> AtlasLayout::insertAll(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<AtlasSlot> slots(sizes.size());
    std::vector<stbrp_rect> pending;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        slots[i].w = w;
        slots[i].h = h;
        if (w + 2 * padding_ > pageSize_ || h + 2 * padding_ > pageSize_) {
            slots[i] = insert(w, h);
            continue;
        }
        stbrp_rect r{};
        // The id leads back to the image's slot, since positions in pending shift as placed ones
        // drop out.
        r.id = static_cast<int>(i);
        r.w = w + 2 * padding_;
        r.h = h + 2 * padding_;
        pending.push_back(r);
    }
    // Fill existing pages first, then new ones, until everything is placed.
    for (int page = 0; !pending.empty(); ++page) {
        // The loop ends because each pending rectangle fits an empty page, so every new page takes
        // at least one.
        if (page == pageCount())
            openPage(pageSize_, pageSize_, false);
        Page& p = *pages_[static_cast<std::size_t>(page)];
        if (p.solo)
            continue;
        stbrp_pack_rects(&p.context, pending.data(), static_cast<int>(pending.size()));
        std::vector<stbrp_rect> left;
        for (const stbrp_rect& r : pending) {
            if (!p.accept(r)) {
                left.push_back(r);
                continue;
            }
            AtlasSlot& s = slots[static_cast<std::size_t>(r.id)];
            s.page = page;
            s.x = r.x + padding_;
            s.y = r.y + padding_;
        }
        pending.swap(left);
    }
    return slots;
}

void AtlasLayout::trimPages() {
    // Quarter pages, across and down: finer cuts give the GL more page
    // sizes to set up (llvmpipe builds shader variants per size), which
    // costs more than they save.
    const int step = std::max(1, pageSize_ / 4);
    for (auto& p : pages_) {
        if (p->solo || p->live == 0)
            continue;
        // With 1024-pixel pages the step is 256, so 300 used rows round up to 512 and 256 stay
        // 256. The min keeps a page from growing when its size is not a multiple of the step.
        p->h = std::min(p->h, (p->top + step - 1) / step * step);
        p->w = std::min(p->w, (p->right + step - 1) / step * step);
    }
}

void AtlasLayout::remove(const AtlasSlot& slot) {
    if (slot.page < 0 || slot.page >= pageCount())
        return;
    Page& p = *pages_[static_cast<std::size_t>(slot.page)];
    // Only the count is kept, not which slots are live, so each slot must be removed just once; a
    // repeat would take away another image's share.
    if (p.live > 0 && --p.live == 0) {
        if (p.solo) {
            p.retired = true;
        } else {
            p.reset();
        }
    }
}

}  // namespace platform::gles2
