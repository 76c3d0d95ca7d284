// The desktop (and later WebGL 1 / phone) renderer: OpenGL ES 2.0 only —
// no vertex array objects, GLSL ES 1.00 — batched through texture pages.
//
// Every image is packed into a shared page the first time it is drawn, so a
// screen's sprites, labels and particles draw in a handful of calls whatever
// their child order: one call per run of quads on the same page and blend.
// The frame's vertices go up in one buffer upload at endFrame. An image read
// from a file keeps no pixels in main memory once uploaded; when the pages
// are laid out afresh after a scene change (the old screen's images gone,
// the new one's packed tight) it is decoded again from its file.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"
#include "platform/gles2/atlas_layout.h"
#include "platform/gles2/frame_damage.h"
#include "platform/gles2/quad_batch.h"

namespace platform::gles2 {

struct RendererStats {
    std::size_t drawCalls = 0;
    std::size_t quads = 0;
    int pages = 0;                 // pages holding images
    int repacks = 0;               // fresh layouts adopted since start
    int uploads = 0;               // image uploads since start
    std::size_t textureBytes = 0;  // GL memory of the pages now held
    // CPU time of the scene's transforms and the batch filling (beginFrame
    // to endFrame, plus mapping the batch into the pages), and of endFrame
    // (GL upload and draw calls; a page re-layout when one is needed).
    std::int64_t gatherNs = 0;
    std::int64_t submitNs = 0;
    // With setMeasureFill: what the frame's quads cover of the design area,
    // in whole design areas, drawn with blending and without (quads as they
    // were drawn, cut to what of their images shows).
    double blendedFill = 0;
    double opaqueFill = 0;
    // What of the picture the frame drew again, in whole pictures: 1 when
    // drawn whole, less when only what changed was (see setTargetAge).
    double redrawn = 1;
    int redrawnRects = 0;  // the rectangles it took; 0 when drawn whole
};

class Gles2Renderer final : public engine::Renderer {
  public:
    // Needs a current GLES2 context. `pageSize` is capped at the GL limit.
    explicit Gles2Renderer(int pageSize = 2048);
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    // The pixel size of what is drawn into (window drawable or offscreen
    // target); the design area is stretched over all of it.
    void setViewport(int width, int height);
    // The same, with the design area stretched over a picture rectangle of
    // it (pixels from the top-left corner); the rest is cleared to the
    // border colour.
    void setViewport(int width, int height, int pictureX, int pictureY, int pictureW, int pictureH);
    // Colour (0..1) of what the game does not draw on: the border around
    // the picture. Black unless set.
    void setBorderColour(float r, float g, float b);
    // What the target holds as the next frame begins: the picture of this
    // many frames ago (1: the last one drawn into it), or 0 if that is not
    // known. With 1 or more only what changed since that picture is drawn,
    // the rest left as it is; with 0 the frame is drawn whole. Good for one
    // frame: the host says it again before every frame it knows it for.
    void setTargetAge(int frames) { targetAge_ = frames; }

    void beginFrame(engine::Size designSize) override;
    void drawQuads(engine::Texture& texture, engine::BlendMode blend, const engine::Quad* quads,
                   std::size_t count) override;
    void drawTexturedRect(engine::Texture& texture, engine::BlendMode blend,
                          const engine::AffineTransform& nodeToWorld, engine::Size size,
                          std::uint32_t rgba) override;
    engine::RectRun beginRects(engine::Texture& texture, engine::BlendMode blend,
                               std::size_t count) override;
    void endRects(std::size_t written) override;
    void endFrame() override;
    void releaseTexture(engine::Texture& texture) override;

    // Figures of the last finished frame.
    const RendererStats& lastFrame() const { return last_; }
    // Counts the fill of each frame (RendererStats), for benchmarks.
    void setMeasureFill(bool on) { measureFill_ = on; }
    static std::string glRendererString();
    // GL_MAX_TEXTURE_SIZE of the current context.
    static int maxTextureSize();

  private:
    struct Entry;
    // The texture's entry, made ready for this frame's drawing; null if it
    // cannot be drawn.
    Entry* use(engine::Texture& texture);
    Entry* useAfresh(engine::Texture& texture);  // use()'s way when the image is new to the frame
    Entry* prepare(engine::Texture& texture);
    void place(Entry& entry);
    void upload(const Entry& entry, const std::uint8_t* pixels);
    void ensurePageTexture(int page);
    void repackForThisFrame();
    static std::size_t pageBytes(const AtlasLayout& layout);
    bool needsOwnPage(int w, int h) const;
    bool offThePicture(const engine::Quad* quads, std::size_t count) const;
    std::unique_ptr<Entry> forget(Entry* entry);
    void freeSlot(const Entry& entry);
    static std::string cropKey(const engine::Texture& texture);
    bool knownCrop(Entry& entry);
    static void setCrop(Entry& entry, int x, int y, int w, int h);

    int pageSize_;
    AtlasLayout layout_;
    std::vector<unsigned> pageTextures_;  // GL names by page index
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Entry*> used_;                   // drawn this frame, in order of first use
    std::vector<std::unique_ptr<Entry>> dying_;  // released mid-frame
    bool inFrame_ = false;
    bool measureFill_ = false;
    bool rescaledThisFrame_ = false;  // an image was read at another density
    std::uint64_t frameNumber_ = 0;
    QuadBatch batch_;
    FrameDamage damage_;
    int targetAge_ = 0;
    // Page writes as of the last frame drawn: any since means equal
    // texture coordinates may show other pixels.
    int uploadsDrawn_ = -1, repacksDrawn_ = -1;
    int framebufferDrawn_ = -1;  // GL name of the last frame's target
    bool uintIndices_ = false;
    unsigned program_ = 0, ibo_ = 0;
    // Vertex buffers used in turn, so a frame never writes into the buffer
    // the GPU may still be reading, and never reallocates one.
    static constexpr int kVertexBuffers = 3;
    unsigned vbos_[kVertexBuffers] = {};
    std::size_t vboBytes_[kVertexBuffers] = {};
    int nextVbo_ = 0;
    std::size_t iboQuads_ = 0;
    int attrPos_ = -1, attrUv_ = -1, attrColor_ = -1;
    int uniProj_ = -1, uniTex_ = -1;
    int viewportW_ = 768, viewportH_ = 1024;
    int pictureX_ = 0, pictureY_ = 0, pictureW_ = 768, pictureH_ = 1024;
    float border_[3] = {0, 0, 0};
    engine::Size design_{768, 1024};
    RendererStats current_, last_;
    std::vector<std::uint8_t> scratch_;
    // What of each image file shows (its edges fully transparent cut off),
    // found at its first decode and kept for later layouts, which place an
    // image before decoding it. A few integers per file ever drawn.
    struct CropRect {
        int x, y, w, h;
    };
    std::unordered_map<std::string, CropRect> crops_;
    std::chrono::steady_clock::time_point frameStart_;
};

}  // namespace platform::gles2
