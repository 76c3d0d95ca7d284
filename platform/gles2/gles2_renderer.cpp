#include "platform/gles2/gles2_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/assets/texture.h"
#include "engine/base/log.h"
#include "platform/gles2/quad_program.h"

namespace platform::gles2 {
namespace {

constexpr int kPadding = 2;
// Transparent pixels kept around what an image shows: with them the cut
// quad's edge lies where the whole image is transparent, so linear
// filtering at any scale reads the same texels as from the whole image.
constexpr int kCropMargin = 2;

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The smallest rectangle holding every pixel that is not fully transparent,
// widened by kCropMargin; at least one pixel.
PixelRect opaqueBounds(const std::uint8_t* px, int w, int h) {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row =
            px + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (row[x * 4 + 3] != 0) {
                first = x;
                break;
            }
        }
        if (first < 0)
            continue;
        for (int x = w - 1; x >= first; --x) {
            if (row[x * 4 + 3] != 0) {
                last = x;
                break;
            }
        }
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (x1 < 0)
        return {0, 0, 1, 1};
    x0 = std::max(0, x0 - kCropMargin);
    y0 = std::max(0, y0 - kCropMargin);
    x1 = std::min(w - 1, x1 + kCropMargin);
    y1 = std::min(h - 1, y1 + kCropMargin);
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}
constexpr std::size_t kMaxQuads16 = 16384;  // 65536 vertices: the 16-bit index limit

bool atFullOpacity(const engine::Quad* quads, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        for (const engine::QuadVertex& v : quads[i].v) {
            if ((v.rgba >> 24) != 0xFF)
                return false;
        }
    }
    return true;
}

// The area of a quad (a parallelogram) that lies in the design area, in
// design units squared: what it costs in fill. Its share inside is taken
// as that of its bounding box (exact for quads that do not turn).
float quadArea(const engine::QuadVertex* v, engine::Size design) {
    const float ax = v[1].x - v[0].x, ay = v[1].y - v[0].y;
    const float bx = v[2].x - v[0].x, by = v[2].y - v[0].y;
    const float area = std::abs(ax * by - ay * bx);
    const auto [x0, y0, x1, y1] = boxOf(v);
    const float box = (x1 - x0) * (y1 - y0);
    if (box <= 0)
        return 0;
    const float inW = std::max(0.0f, std::min(x1, design.width) - std::max(x0, 0.0f));
    const float inH = std::max(0.0f, std::min(y1, design.height) - std::max(y0, 0.0f));
    return area * (inW * inH / box);
}

}  // namespace

struct Gles2Renderer::Entry {
    engine::Texture* texture = nullptr;
    AtlasSlot slot;
    UvRect uv;
    // What of the image the page holds, in its pixels: all of it, or for
    // an image from a file what is not transparent round its edges.
    int cropX = 0, cropY = 0, cropW = 0, cropH = 0;
    // The image's pixel size that crop (and the slot) were found for: the
    // same file read at another density must not be read with them.
    int imageW = 0, imageH = 0;
    bool cropped = false;
    UvCrop crop;
    std::uint32_t revision = 0;
    std::size_t index = 0;        // position in entries_
    std::uint64_t usedFrame = 0;  // last frame that drew it
    bool uploadPending = false;   // placed on a page not made yet (see place)
};

Gles2Renderer::Gles2Renderer(int pageSize)
    : pageSize_(pageSize), layout_(pageSize, kPadding), batch_(kMaxQuads16) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0 && maxSize < pageSize_) {
        pageSize_ = maxSize;
        layout_ = AtlasLayout(pageSize_, kPadding);
    }
    // WebGL 1 and nearly every GLES2 device offer 32-bit indices; without
    // them a draw stops at 16384 quads.
    uintIndices_ = hasGLExtension("GL_OES_element_index_uint");
    if (uintIndices_)
        batch_.setMaxQuadsPerDraw(1u << 22);

    program_ = linkQuadProgram();
    attrPos_ = glGetAttribLocation(program_, "a_position");
    attrUv_ = glGetAttribLocation(program_, "a_uv");
    attrColor_ = glGetAttribLocation(program_, "a_color");
    uniProj_ = glGetUniformLocation(program_, "u_projection");
    uniTex_ = glGetUniformLocation(program_, "u_texture");
    glGenBuffers(kVertexBuffers, vbos_);
    glGenBuffers(1, &ibo_);
}

Gles2Renderer::~Gles2Renderer() {
    // Textures may outlive the renderer (the director keeps the last
    // scene); they must not point at entries that are gone.
    for (auto& e : entries_) {
        if (e->texture)
            e->texture->rendererData = nullptr;
    }
    for (GLuint t : pageTextures_) {
        if (t)
            glDeleteTextures(1, &t);
    }
    glDeleteBuffers(kVertexBuffers, vbos_);
    glDeleteBuffers(1, &ibo_);
    glDeleteProgram(program_);
}

std::string Gles2Renderer::glRendererString() {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " | " + (v ? v : "?");
}

int Gles2Renderer::maxTextureSize() {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

void Gles2Renderer::setViewport(int width, int height) {
    setViewport(width, height, 0, 0, width, height);
}

void Gles2Renderer::setViewport(int width, int height, int pictureX, int pictureY, int pictureW,
                                int pictureH) {
    viewportW_ = std::max(1, width);
    viewportH_ = std::max(1, height);
    pictureW_ = std::clamp(pictureW, 1, viewportW_);
    pictureH_ = std::clamp(pictureH, 1, viewportH_);
    pictureX_ = std::clamp(pictureX, 0, viewportW_ - pictureW_);
    pictureY_ = std::clamp(pictureY, 0, viewportH_ - pictureH_);
}

void Gles2Renderer::setBorderColour(float r, float g, float b) {
    border_[0] = r;
    border_[1] = g;
    border_[2] = b;
}

void Gles2Renderer::ensurePageTexture(int page) {
    if (static_cast<int>(pageTextures_.size()) <= page) {
        pageTextures_.resize(static_cast<std::size_t>(page) + 1, 0);
    }
    GLuint& name = pageTextures_[static_cast<std::size_t>(page)];
    if (name)
        return;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layout_.pageWidth(page), layout_.pageHeight(page), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void Gles2Renderer::place(Entry& e) {
    e.slot = layout_.insert(e.cropW, e.cropH);
    // Once an image found no room this frame, the frame ends with a fresh
    // layout: no page is made (nor anything uploaded) for the old one.
    if (!layout_.overflowed())
        ensurePageTexture(e.slot.page);
}

void Gles2Renderer::upload(const Entry& e, const std::uint8_t* pixels) {
    const std::size_t stride = static_cast<std::size_t>(e.texture->getPixelsWide()) * 4;
    const int w = e.cropW, h = e.cropH;
    const int x = e.slot.x, y = e.slot.y;
    const std::uint8_t* src =
        pixels + static_cast<std::size_t>(e.cropY) * stride + static_cast<std::size_t>(e.cropX) * 4;
    const auto row = [src, stride](int r) { return src + static_cast<std::size_t>(r) * stride; };
    glBindTexture(GL_TEXTURE_2D, pageTextures_[static_cast<std::size_t>(e.slot.page)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The image straight from its pixels (GLES2 cannot skip along a row, so
    // a crop narrower than the image goes up in bands of whole rows); then
    // its edge pixels repeated into the border around it, from small strips
    // (no padded copy of the whole image is made).
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    if (rowBytes == stride) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, src);
    } else {
        constexpr int kBand = 64;
        scratch_.resize(rowBytes * kBand);
        for (int r0 = 0; r0 < h; r0 += kBand) {
            const int rows = std::min(kBand, h - r0);
            for (int r = 0; r < rows; ++r)
                std::memcpy(scratch_.data() + static_cast<std::size_t>(r) * rowBytes, row(r0 + r),
                            rowBytes);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + r0, w, rows, GL_RGBA, GL_UNSIGNED_BYTE,
                            scratch_.data());
        }
    }
    const int pw = w + 2 * kPadding;
    scratch_.resize(static_cast<std::size_t>(std::max(pw * kPadding, h * kPadding)) * 4);
    for (const int r : {0, h - 1}) {
        // Rows above the first row and below the last, corners included.
        for (int k = 0; k < kPadding; ++k) {
            std::uint8_t* out = scratch_.data() + static_cast<std::size_t>(k * pw) * 4;
            for (int i = 0; i < kPadding; ++i) std::memcpy(out + i * 4, row(r), 4);
            std::memcpy(out + kPadding * 4, row(r), static_cast<std::size_t>(w) * 4);
            for (int i = kPadding + w; i < pw; ++i)
                std::memcpy(out + i * 4, row(r) + static_cast<std::size_t>(w - 1) * 4, 4);
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, x - kPadding, r == 0 ? y - kPadding : y + h, pw, kPadding,
                        GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
    }
    for (const int c : {0, w - 1}) {
        // Columns left of the first column and right of the last.
        for (int r = 0; r < h; ++r) {
            for (int k = 0; k < kPadding; ++k) {
                std::memcpy(scratch_.data() + static_cast<std::size_t>(r * kPadding + k) * 4,
                            row(r) + static_cast<std::size_t>(c) * 4, 4);
            }
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, c == 0 ? x - kPadding : x + w, y, kPadding, h, GL_RGBA,
                        GL_UNSIGNED_BYTE, scratch_.data());
    }
    ++current_.uploads;
}

Gles2Renderer::Entry* Gles2Renderer::prepare(engine::Texture& t) {
    auto* e = static_cast<Entry*>(t.rendererData);
    const int w = t.getPixelsWide(), h = t.getPixelsHigh();
    // An image from a file holds no pixels: it is decoded for its upload.
    const std::size_t expected = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    const bool hasPixels =
        t.getPixels().size() == expected || (t.getPixels().empty() && t.isReloadable());
    if (w <= 0 || h <= 0 || !hasPixels) {
        if (!e) {
            engine::warnOnce("renderer:" + t.getName(),
                             "renderer: image \"" + t.getName() + "\" has no pixels to draw");
        }
        return nullptr;
    }
    const auto setUv = [&] {
        const auto pw = static_cast<float>(layout_.pageWidth(e->slot.page));
        const auto ph = static_cast<float>(layout_.pageHeight(e->slot.page));
        e->uv = {static_cast<float>(e->slot.x - e->cropX) / pw,
                 static_cast<float>(e->slot.y - e->cropY) / ph, static_cast<float>(w) / pw,
                 static_cast<float>(h) / ph};
    };
    const bool isNew = !e;
    if (isNew) {
        entries_.push_back(std::make_unique<Entry>());
        e = entries_.back().get();
        e->index = entries_.size() - 1;
        e->texture = &t;
        t.rendererData = e;
    }
    // The content scale changed: the file now has other pixels, and its
    // crop and slot, found for the old ones, would read past its rows or
    // show a neighbour's. It starts again as a new image of its new size.
    const bool rescaled = !isNew && t.isReloadable() && (w != e->imageW || h != e->imageH);
    if (rescaled) {
        freeSlot(*e);
        e->slot = {};
    }
    e->revision = t.getRevision();
    if (!t.isReloadable())
        setCrop(*e, 0, 0, w, h);  // a label is kept whole
    if ((isNew || rescaled) && t.isReloadable() && !knownCrop(*e)) {
        // First sight of this file: the decode that finds what of it shows
        // is the one that uploads it.
        const bool decoded = t.withPixels([&](const std::uint8_t* px) {
            const PixelRect r = opaqueBounds(px, w, h);
            setCrop(*e, r.x, r.y, r.w, r.h);
            crops_[cropKey(t)] = {r.x, r.y, r.w, r.h};
            place(*e);
            setUv();
            e->uploadPending = layout_.overflowed();
            if (!e->uploadPending)
                upload(*e, px);
        });
        if (!decoded) {
            setCrop(*e, 0, 0, w, h);
            place(*e);
            setUv();
            return nullptr;  // reported; its place stays empty
        }
        t.releasePixels();
        return e;
    }
    if (rescaled) {
        // What of it shows is known from an earlier time at this density:
        // nothing is decoded yet. Its upload waits for the end of the frame,
        // which tries a fresh layout for the new sizes (a whole screen
        // switched density rarely fits the old pages), so it is decoded
        // once, into the slot it keeps.
        place(*e);
        rescaledThisFrame_ = true;
    } else if (isNew || e->slot.page < 0) {
        // New, or left out of the last fresh layout while hidden.
        place(*e);
    } else if (!t.isReloadable() && (w > e->slot.w || h > e->slot.h)) {
        // A label grew past its slot: give it a new one.
        freeSlot(*e);
        place(*e);
    } else if (!t.isReloadable()) {
        e->slot.w = w;
        e->slot.h = h;
    }
    setUv();
    e->uploadPending = layout_.overflowed() || rescaled;
    if (e->uploadPending)
        return e;
    if (!t.withPixels([&](const std::uint8_t* px) { upload(*e, px); }))
        return nullptr;  // reported; its place stays empty
    t.releasePixels();
    return e;
}

std::string Gles2Renderer::cropKey(const engine::Texture& t) {
    return t.getName() + "@" + std::to_string(t.getPixelsWide()) + "x" +
           std::to_string(t.getPixelsHigh());
}

bool Gles2Renderer::knownCrop(Entry& e) {
    const auto it = crops_.find(cropKey(*e.texture));
    if (it == crops_.end())
        return false;
    const CropRect& r = it->second;
    setCrop(e, r.x, r.y, r.w, r.h);
    return true;
}

void Gles2Renderer::setCrop(Entry& e, int x, int y, int w, int h) {
    const auto fw = static_cast<float>(e.texture->getPixelsWide());
    const auto fh = static_cast<float>(e.texture->getPixelsHigh());
    e.cropX = x;
    e.cropY = y;
    e.cropW = w;
    e.cropH = h;
    e.imageW = e.texture->getPixelsWide();
    e.imageH = e.texture->getPixelsHigh();
    e.cropped =
        x != 0 || y != 0 || w != e.texture->getPixelsWide() || h != e.texture->getPixelsHigh();
    e.crop = {static_cast<float>(x) / fw, static_cast<float>(y) / fh,
              static_cast<float>(x + w) / fw, static_cast<float>(y + h) / fh};
}

void Gles2Renderer::repackForThisFrame() {
    if (!dying_.empty())
        return;  // their quads need their slots as they are
    // This frame's images first, in the order they were drawn, so they share
    // the first pages; the others alive (hidden for now) fill what is left.
    // The pages are then cut to the rows they use. A hidden image that
    // would need a page of its own is left out until it is drawn again: it
    // then gets that page without disturbing the others.
    std::vector<Entry*> order(used_.begin(), used_.end());
    std::vector<Entry*> waiting;
    for (const auto& e : entries_) {
        if (e->usedFrame == frameNumber_)
            continue;
        // Hidden images read again at another density since they were last
        // drawn wait too: their old crop says nothing of their new size.
        const bool stale =
            e->texture && e->texture->isReloadable() &&
            (e->texture->getPixelsWide() != e->imageW || e->texture->getPixelsHigh() != e->imageH);
        (stale || needsOwnPage(e->cropW, e->cropH) ? waiting : order).push_back(e.get());
    }
    std::vector<std::pair<int, int>> sizes;
    sizes.reserve(order.size());
    for (const Entry* e : order) sizes.emplace_back(e->cropW, e->cropH);
    AtlasLayout fresh(pageSize_, kPadding);
    const std::vector<AtlasSlot> slots = fresh.insertAll(sizes);
    fresh.trimPages();

    const auto pagesOfThisFrame = [&](auto pageOf) {
        std::vector<int> pages;
        for (std::size_t i = 0; i < used_.size(); ++i) pages.push_back(pageOf(i));
        std::sort(pages.begin(), pages.end());
        return std::unique(pages.begin(), pages.end()) - pages.begin();
    };
    const auto before = pagesOfThisFrame([&](std::size_t i) { return used_[i]->slot.page; });
    const auto after = pagesOfThisFrame([&](std::size_t i) { return slots[i].page; });
    if (after > before || (after == before && pageBytes(fresh) >= pageBytes(layout_)))
        return;

    // A GL page of the size a fresh page needs, wherever it was, is kept
    // and written over rather than freed and made again: a re-layout then
    // does not hold old pages and new ones at once (a software rasteriser
    // frees a page only once the frame still drawing from it is done). The
    // others go.
    std::vector<int> spare;  // old pages with a GL page, by index
    for (std::size_t page = 0; page < pageTextures_.size(); ++page) {
        if (pageTextures_[page])
            spare.push_back(static_cast<int>(page));
    }
    std::vector<unsigned> kept(static_cast<std::size_t>(fresh.pageCount()), 0);
    for (int p = 0; p < fresh.pageCount(); ++p) {
        const auto match = std::find_if(spare.begin(), spare.end(), [&](int old) {
            return layout_.pageWidth(old) == fresh.pageWidth(p) &&
                   layout_.pageHeight(old) == fresh.pageHeight(p);
        });
        if (match != spare.end()) {
            kept[static_cast<std::size_t>(p)] = pageTextures_[static_cast<std::size_t>(*match)];
            spare.erase(match);
        }
    }
    for (const int old : spare) glDeleteTextures(1, &pageTextures_[static_cast<std::size_t>(old)]);
    pageTextures_ = std::move(kept);
    layout_ = std::move(fresh);
    for (std::size_t i = 0; i < order.size(); ++i) {
        Entry& e = *order[i];
        e.slot = slots[i];
        ensurePageTexture(e.slot.page);
        prepare(*e.texture);  // uploads into the new slot
    }
    for (Entry* e : waiting) {
        e->slot = {};
        e->uploadPending = false;
    }
    ++current_.repacks;
}

bool Gles2Renderer::needsOwnPage(int w, int h) const {
    return w + 2 * kPadding > pageSize_ || h + 2 * kPadding > pageSize_;
}

bool Gles2Renderer::offThePicture(const engine::Quad* quads, std::size_t count) const {
    // Well beyond the design area on every side, so nothing that could
    // show (the border of a wider window included) is ever left out.
    const float w = design_.width, h = design_.height;
    for (std::size_t i = 0; i < count; ++i) {
        for (const engine::QuadVertex& v : quads[i].v) {
            if (v.x > -w && v.x < 2 * w && v.y > -h && v.y < 2 * h)
                return false;
        }
    }
    return true;
}

std::size_t Gles2Renderer::pageBytes(const AtlasLayout& layout) {
    std::size_t bytes = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (layout.pageHasImages(page)) {
            bytes += static_cast<std::size_t>(layout.pageWidth(page)) *
                     static_cast<std::size_t>(layout.pageHeight(page)) * 4;
        }
    }
    return bytes;
}

void Gles2Renderer::beginFrame(engine::Size designSize) {
    design_ = designSize;
    const RendererStats keep = current_;
    current_ = {};
    current_.repacks = keep.repacks;
    current_.uploads = keep.uploads;
    batch_.clear();
    used_.clear();
    ++frameNumber_;
    inFrame_ = true;
    frameStart_ = std::chrono::steady_clock::now();
}

// Every sprite of a frame comes here: an image already drawn this frame
// and unchanged needs no look-up.
inline Gles2Renderer::Entry* Gles2Renderer::use(engine::Texture& texture) {
    auto* e = static_cast<Entry*>(texture.rendererData);
    if (e && e->usedFrame == frameNumber_ && e->slot.page >= 0 &&
        e->revision == texture.getRevision())
        return e;
    return useAfresh(texture);
}

void Gles2Renderer::drawQuads(engine::Texture& texture, engine::BlendMode blend,
                              const engine::Quad* quads, std::size_t count) {
    if (count == 0)
        return;
    // A picture that needs a page of its own (a full-screen one with the 2x
    // content) is given one only once it shows: a closed popup's shade,
    // parked far off the screen, costs nothing. Smaller images are placed
    // even off the screen, so a popup's first showing finds them in the
    // pages.
    if (needsOwnPage(texture.getPixelsWide(), texture.getPixelsHigh()) &&
        offThePicture(quads, count))
        return;
    Entry* e = use(texture);
    if (!e)
        return;
    // An image with no transparent pixel, at full opacity, covers what is
    // under it whatever the blend: it is drawn without (the background of
    // every screen, the first draw of the frame, is such a one).
    if (blend == engine::BlendMode::Premultiplied && texture.isOpaque() &&
        atFullOpacity(quads, count))
        blend = engine::BlendMode::Opaque;
    batch_.add(e, blend, quads, count);
}

Gles2Renderer::Entry* Gles2Renderer::useAfresh(engine::Texture& texture) {
    auto* e = static_cast<Entry*>(texture.rendererData);
    if (!e || e->slot.page < 0 || e->revision != texture.getRevision())
        e = prepare(texture);
    if (e && e->usedFrame != frameNumber_) {
        e->usedFrame = frameNumber_;
        used_.push_back(e);
    }
    return e;
}

void Gles2Renderer::drawTexturedRect(engine::Texture& texture, engine::BlendMode blend,
                                     const engine::AffineTransform& m, engine::Size size,
                                     std::uint32_t rgba) {
    if (needsOwnPage(texture.getPixelsWide(), texture.getPixelsHigh())) {
        Renderer::drawTexturedRect(texture, blend, m, size, rgba);  // checks where it lies
        return;
    }
    Entry* e = use(texture);
    if (!e)
        return;
    blend = engine::drawnBlend(blend, rgba, texture.isOpaque());  // as in drawQuads
    if (e->cropped || e->slot.page < 0) {
        engine::texturedRectQuad(batch_.append(e, blend, 1), m, size, rgba);
        return;
    }
    // Written where the image sits in its page at once: no second pass
    // over the frame's vertices for it.
    const UvRect& uv = e->uv;
    engine::texturedRectQuad(batch_.appendPlaced(e, blend, uv), m, size, rgba, uv.u0, uv.v0 + uv.dv,
                             uv.u0 + uv.du, uv.v0);
}

engine::RectRun Gles2Renderer::beginRects(engine::Texture& texture, engine::BlendMode blend,
                                          std::size_t count) {
    // Images of their own page or kept cut down go one by one.
    if (count == 0 || needsOwnPage(texture.getPixelsWide(), texture.getPixelsHigh()))
        return {};
    Entry* e = use(texture);
    if (!e || e->cropped || e->slot.page < 0)
        return {};
    const UvRect& uv = e->uv;
    return {batch_.appendPlaced(e, blend, uv, count), uv.u0, uv.v0 + uv.dv, uv.u0 + uv.du, uv.v0};
}

void Gles2Renderer::endRects(std::size_t written) {
    batch_.giveBack(written);
}

void Gles2Renderer::endFrame() {
    const auto submitStart = std::chrono::steady_clock::now();
    current_.gatherNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(submitStart - frameStart_).count();
    // A new image found no room this frame, or images were read again at
    // another density: the frame's images may now be spread over pages, so
    // lay the pages out again before drawing.
    if (layout_.overflowed() || rescaledThisFrame_) {
        layout_.clearOverflow();
        rescaledThisFrame_ = false;
        repackForThisFrame();
        // Kept as it was (no better layout, or a release mid-frame): what
        // waited goes up now.
        for (Entry* e : used_) {
            if (e->uploadPending) {
                ensurePageTexture(e->slot.page);
                prepare(*e->texture);
            }
        }
    }
    const auto finishStart = std::chrono::steady_clock::now();
    batch_.finish([](const void* source) {
        const auto* e = static_cast<const Entry*>(source);
        return Placement{e->slot.page, e->uv, e->cropped, e->crop};
    });
    // Mapping into the pages is the last of the batch filling.
    current_.gatherNs += std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now() - finishStart)
                             .count();
    const auto& cmds = batch_.commands();
    // What to draw: all of it, or where this frame differs from the picture
    // the target still holds (the rest of it is already this frame's).
    Redraw redraw;
    const PictureGeometry geometry{
        viewportW_,    viewportH_,     pictureX_,
        pictureY_,     pictureW_,      pictureH_,
        design_.width, design_.height, {border_[0], border_[1], border_[2]}};
    if (targetAge_ > 0) {
        // Another framebuffer bound than the last frame's holds nothing of
        // that frame, whatever the host says.
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        const bool otherTarget = framebuffer != framebufferDrawn_;
        framebufferDrawn_ = framebuffer;
        const bool pagesChanged =
            otherTarget || current_.uploads != uploadsDrawn_ || current_.repacks != repacksDrawn_;
        redraw = damage_.next({batch_.vertices(), cmds}, geometry, pagesChanged, targetAge_);
        // Most of the picture changed: one pass over all of it costs less
        // than a few passes over most of it.
        if (!redraw.whole && redraw.damage.area() * 10 > geometry.picture().area() * 7)
            redraw = {};
    } else {
        damage_.forget();
        framebufferDrawn_ = -1;
    }
    targetAge_ = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(border_[0], border_[1], border_[2], 1);
    if (redraw.whole) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, viewportW_, viewportH_);
        glClear(GL_COLOR_BUFFER_BIT);
        current_.redrawn = 1;
    } else {
        // The border lies outside every quad's place: only the picture's
        // pixels are ever redrawn this way, cleared first as a whole frame
        // clears them. The rectangles do not overlap: each is cleared, then
        // each drawn.
        glEnable(GL_SCISSOR_TEST);
        for (const DamageRect& r : redraw.damage) {
            glScissor(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        current_.redrawn = static_cast<double>(redraw.damage.area()) /
                           static_cast<double>(geometry.picture().area());
        current_.redrawnRects = redraw.damage.size();
    }
    const int passes = redraw.whole ? 1 : redraw.damage.size();
    // GL counts rows from the bottom.
    glViewport(pictureX_, viewportH_ - pictureY_ - pictureH_, pictureW_, pictureH_);

    std::size_t issued = 0;
    if (!cmds.empty() && passes > 0) {
        std::size_t biggest = 0;
        for (const DrawCommand& c : cmds) biggest = std::max(biggest, c.quadCount);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        if (biggest > iboQuads_) {
            // Indices restart at 0 for every draw (the vertex pointers move
            // instead), so one run of quads 0..biggest serves all draws.
            const std::size_t n = uintIndices_ ? std::max(biggest, std::size_t{4096}) : kMaxQuads16;
            if (uintIndices_) {
                std::vector<std::uint32_t> idx(n * 6);
                for (std::size_t q = 0; q < n; ++q) {
                    const auto b = static_cast<std::uint32_t>(q * 4);
                    std::uint32_t* o = &idx[q * 6];
                    o[0] = b;
                    o[1] = b + 1;
                    o[2] = b + 2;
                    o[3] = b + 2;
                    o[4] = b + 1;
                    o[5] = b + 3;
                }
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4),
                             idx.data(), GL_STATIC_DRAW);
            } else {
                std::vector<std::uint16_t> idx(n * 6);
                for (std::size_t q = 0; q < n; ++q) {
                    const auto b = static_cast<std::uint16_t>(q * 4);
                    std::uint16_t* o = &idx[q * 6];
                    o[0] = b;
                    o[1] = static_cast<std::uint16_t>(b + 1);
                    o[2] = static_cast<std::uint16_t>(b + 2);
                    o[3] = static_cast<std::uint16_t>(b + 2);
                    o[4] = static_cast<std::uint16_t>(b + 1);
                    o[5] = static_cast<std::uint16_t>(b + 3);
                }
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2),
                             idx.data(), GL_STATIC_DRAW);
            }
            iboQuads_ = n;
        }

        glUseProgram(program_);
        glUniform4f(uniProj_, 2.0f / design_.width, 2.0f / design_.height, -1.0f, -1.0f);
        glUniform1i(uniTex_, 0);
        glActiveTexture(GL_TEXTURE0);
        const int vbo = nextVbo_;
        nextVbo_ = (nextVbo_ + 1) % kVertexBuffers;
        glBindBuffer(GL_ARRAY_BUFFER, vbos_[vbo]);
        const auto verts = batch_.vertices();
        const std::size_t bytes = verts.size_bytes();
        if (bytes > vboBytes_[vbo]) {
            vboBytes_[vbo] = std::max(bytes + bytes / 2, std::size_t{64} << 10);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboBytes_[vbo]), nullptr,
                         GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
        glEnableVertexAttribArray(static_cast<GLuint>(attrPos_));
        glEnableVertexAttribArray(static_cast<GLuint>(attrUv_));
        glEnableVertexAttribArray(static_cast<GLuint>(attrColor_));

        constexpr auto stride = static_cast<GLsizei>(sizeof(engine::QuadVertex));
        int boundPage = -1;
        int boundBlend = -1;
        for (int pass = 0; pass < passes; ++pass) {
            const DamageRect* rect = redraw.whole ? nullptr : &redraw.damage[pass];
            if (rect)
                glScissor(rect->x0, rect->y0, rect->x1 - rect->x0, rect->y1 - rect->y0);
            for (const DrawCommand& drawn : cmds) {
                DrawCommand c = drawn;
                if (rect) {
                    // Quads wholly outside what is redrawn change none of its
                    // pixels: those at either end of a draw are left out.
                    const auto inside = [&](std::size_t q) {
                        return geometry.bounds(&verts[q * 4]).overlaps(*rect);
                    };
                    std::size_t first = c.firstQuad, end = c.firstQuad + c.quadCount;
                    while (first < end && !inside(first)) ++first;
                    while (end > first && !inside(end - 1)) --end;
                    if (first == end)
                        continue;
                    c.firstQuad = first;
                    c.quadCount = end - first;
                }
                if (c.page != boundPage) {
                    glBindTexture(GL_TEXTURE_2D, pageTextures_[static_cast<std::size_t>(c.page)]);
                    boundPage = c.page;
                }
                if (static_cast<int>(c.blend) != boundBlend) {
                    if (c.blend == engine::BlendMode::Opaque) {
                        glDisable(GL_BLEND);
                    } else {
                        glEnable(GL_BLEND);
                        glBlendFunc(GL_ONE, c.blend == engine::BlendMode::Additive
                                                ? GL_ONE
                                                : GL_ONE_MINUS_SRC_ALPHA);
                    }
                    boundBlend = static_cast<int>(c.blend);
                }
                const std::size_t base = c.firstQuad * 4 * sizeof(engine::QuadVertex);
                const auto at = [base](std::size_t offset) {
                    return reinterpret_cast<const void*>(base + offset);
                };
                glVertexAttribPointer(static_cast<GLuint>(attrPos_), 2, GL_FLOAT, GL_FALSE, stride,
                                      at(offsetof(engine::QuadVertex, x)));
                glVertexAttribPointer(static_cast<GLuint>(attrUv_), 2, GL_FLOAT, GL_FALSE, stride,
                                      at(offsetof(engine::QuadVertex, u)));
                glVertexAttribPointer(static_cast<GLuint>(attrColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                      stride, at(offsetof(engine::QuadVertex, rgba)));
                ++issued;
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.quadCount * 6),
                               uintIndices_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
            }
        }
    }
    if (!redraw.whole)
        glDisable(GL_SCISSOR_TEST);
    uploadsDrawn_ = current_.uploads;
    repacksDrawn_ = current_.repacks;
    // Hand the frame to the GL now. A swap that does not flush (an offscreen
    // surface's) would otherwise let a software rasteriser bin frame after
    // frame into one ever larger command scene.
    glFlush();
    current_.drawCalls = issued;
    current_.quads = batch_.quadCount();
    if (measureFill_) {
        const auto verts = batch_.vertices();
        const double picture = static_cast<double>(design_.width) * design_.height;
        for (const DrawCommand& c : cmds) {
            double area = 0;
            for (std::size_t q = 0; q < c.quadCount; ++q)
                area += quadArea(&verts[(c.firstQuad + q) * 4], design_);
            (c.blend == engine::BlendMode::Opaque ? current_.opaqueFill : current_.blendedFill) +=
                area / picture;
        }
    }
    for (const auto& e : dying_) freeSlot(*e);
    dying_.clear();
    inFrame_ = false;
    current_.pages = layout_.livePages();
    current_.textureBytes = 0;
    for (std::size_t page = 0; page < pageTextures_.size(); ++page) {
        if (pageTextures_[page]) {
            const auto p = static_cast<int>(page);
            current_.textureBytes += static_cast<std::size_t>(layout_.pageWidth(p)) *
                                     static_cast<std::size_t>(layout_.pageHeight(p)) * 4;
        }
    }
    current_.submitNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now() - submitStart)
                            .count();
    last_ = current_;
}

std::unique_ptr<Gles2Renderer::Entry> Gles2Renderer::forget(Entry* e) {
    const std::size_t i = e->index;
    std::unique_ptr<Entry> gone = std::move(entries_[i]);
    if (i + 1 != entries_.size()) {
        entries_[i] = std::move(entries_.back());
        entries_[i]->index = i;
    }
    entries_.pop_back();
    return gone;
}

void Gles2Renderer::freeSlot(const Entry& e) {
    const int page = e.slot.page;
    if (page < 0)
        return;  // waiting for a place
    layout_.remove(e.slot);
    if (layout_.isRetired(page) && page < static_cast<int>(pageTextures_.size())) {
        GLuint& name = pageTextures_[static_cast<std::size_t>(page)];
        if (name)
            glDeleteTextures(1, &name);
        name = 0;
    }
}

void Gles2Renderer::releaseTexture(engine::Texture& texture) {
    auto* e = static_cast<Entry*>(texture.rendererData);
    if (!e)
        return;
    const bool drawnThisFrame = inFrame_ && e->usedFrame == frameNumber_;
    if (drawnThisFrame && e->uploadPending) {
        // It waits for the end of the frame to go up (the frame found no
        // room for it), but its pixels go now: up with them, into the slot
        // its quads are mapped to (a frame with a release keeps its layout).
        ensurePageTexture(e->slot.page);
        texture.withPixels([&](const std::uint8_t* px) { upload(*e, px); });
        e->uploadPending = false;
    }
    texture.rendererData = nullptr;
    e->texture = nullptr;
    std::unique_ptr<Entry> gone = forget(e);
    if (drawnThisFrame) {
        // Quads of this frame still show it: its place in the page is
        // given up once the frame is drawn.
        dying_.push_back(std::move(gone));
        return;
    }
    freeSlot(*gone);
}

}  // namespace platform::gles2
