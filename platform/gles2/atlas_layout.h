// Where each image lives in the texture pages. Pure bookkeeping (no GL), so
// it is tested on its own; the GLES2 renderer mirrors every page as one GL
// texture.
//
// Images are packed into square pages with a border of `padding` pixels
// around each (the renderer repeats the image's edge pixels into it, so
// linear filtering never bleeds a neighbour in). An image too big for a page
// gets a page of its own, sized to it. Freed space is only reclaimed when a
// page empties entirely, so after a scene change the renderer asks for a
// fresh layout of the images still alive (see packAll) and adopts it when it
// needs fewer pages.
#pragma once

#include <memory>
#include <utility>
#include <vector>

struct stbrp_context;
struct stbrp_node;

namespace platform::gles2 {

struct AtlasSlot {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;  // the image itself, padding excluded
};

class AtlasLayout {
  public:
    AtlasLayout(int pageSize, int padding);
    ~AtlasLayout();
    AtlasLayout(AtlasLayout&&) noexcept;
    AtlasLayout& operator=(AtlasLayout&&) noexcept;

    // Places one image: in the first page with room, else in a new page.
    AtlasSlot insert(int w, int h);
    // Places many at once (better packing than one by one); slots are
    // returned in the order of `sizes`.
    std::vector<AtlasSlot> insertAll(const std::vector<std::pair<int, int>>& sizes);
    void remove(const AtlasSlot& slot);

    // Page indices stay valid for the life of the layout.
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int pageWidth(int page) const;
    int pageHeight(int page) const;
    // Pages holding at least one image.
    int livePages() const;
    bool pageHasImages(int page) const;
    // An oversized image's page that has emptied: it is never reused.
    bool isRetired(int page) const;
    // Cuts each shared page down to the rows and columns its images use,
    // each rounded up to a quarter page so that a few later images still
    // fit; later inserts stay within the cut. A fresh layout is trimmed
    // before its pages are made, so a screen whose images fill a page and a
    // bit takes a page and a bit of memory, not two pages.
    void trimPages();
    // True once an insert had to open a page while another was live: the
    // images alive now might fit in fewer pages.
    bool overflowed() const { return overflowed_; }
    void clearOverflow() { overflowed_ = false; }

  private:
    struct Page;
    int openPage(int w, int h, bool solo);
    bool tryPlace(Page& page, int w, int h, int& x, int& y);

    int pageSize_;
    int padding_;
    std::vector<std::unique_ptr<Page>> pages_;
    bool overflowed_ = false;
};

}  // namespace platform::gles2
