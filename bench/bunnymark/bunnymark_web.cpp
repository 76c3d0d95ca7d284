// BunnyMark in the browser: the desktop benchmark's bunnies, drawn through
// the same renderer on WebGL 1, one frame per animation frame.
//
//   bunnymark.html?count=N[&raw=1][&seconds=S][&warmup=S]
//
// Each frame's work (update, transforms, batching, GL submission and a
// one-pixel read-back, which waits for the GPU to finish the frame) is timed
// like a desktop frame; the time between animation frames is what the
// player sees (60 fps at most). When done, the page's console and
// window.bunnymarkResult hold
//   bunnymark count=N mean_ms=… p95_ms=… draw_calls=… cpu_ns_per_sprite=… path=…
//     frames=… interval_mean_ms=… interval_p95_ms=…
#include <GLES2/gl2.h>
#include <emscripten.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bunnymark/bunnies.h"
#include "engine/assets/texture.h"
#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "platform/gles2/gles2_renderer.h"
#include "platform/gles2/raw_quad_drawer.h"
#include "platform/web/webgl_context.h"

extern "C" {
double bunnymark_param(const char* name, double fallback);
void bunnymark_report(const char* line);
void bunnymark_error(const char* message);
}

namespace {

using namespace bunnymark;

// Holds what must outlive main, which returns before the frames run. The raw flag decides what
// main fills: rawDrawer and quads, or renderer and sprites; the other pair stays empty.
struct Bench {
    std::size_t count = 1000;
    bool raw = false;
    double seconds = 5, warmup = 1;
    std::unique_ptr<Bunnies> bunnies;
    engine::RefPtr<engine::Texture> bunny;
    std::unique_ptr<platform::gles2::Gles2Renderer> renderer;
    std::unique_ptr<platform::gles2::RawQuadDrawer> rawDrawer;
    // Plain pointers that own nothing; entry i follows bunny i.
    std::vector<engine::Sprite*> sprites;
    std::vector<engine::Quad> quads;
    std::vector<Sample> samples;
    // Milliseconds from one callback's start to the next, so idle time between frames is included,
    // unlike in Sample::frameMs.
    std::vector<double> intervals;
    Clock::time_point started, lastFrame;
    // Until one callback has run, lastFrame holds no frame's time. With warmup=0 the first frame
    // therefore gives a sample but no interval.
    bool first = true;
};

Bench gBench;

// The pixel's value is dropped; only the wait matters. RGBA with unsigned bytes is a format pair
// GLES2 accepts for reading, and one pixel fills the four bytes exactly.
void waitForGpu() {
    std::uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// Moves the bunnies and fills the quads but draws nothing, so that frame() can time this part
// alone. Needs quads already sized to count.
void rawFrame(Bench& b) {
    const std::uint32_t white = engine::packPremultiplied(engine::Color3B::white(), 255);
    const float hw = kBunnyW * 0.5f, hh = kBunnyH * 0.5f;
    for (std::size_t i = 0; i < b.count; ++i) {
        b.bunnies->step(i);
        // With y up, a positive angle would turn anticlockwise, hence the minus. At rot = 90, c is
        // 0 and s is -1, so the top right corner (13, 18.5) lands at (18.5, -13), a clockwise
        // quarter turn.
        const float rad = -b.bunnies->rot[i] * 3.14159265f / 180.0f;
        const float c = std::cos(rad), s = std::sin(rad);
        const float x = b.bunnies->x[i], y = b.bunnies->y[i];
        const auto corner = [&](float px, float py, float u, float v) {
            return engine::QuadVertex{x + c * px - s * py, y + s * px + c * py, u, v, white};
        };
        engine::Quad& q = b.quads[i];
        // The picture's first row, the ear tips, is at v = 0 while y points up, so the bottom
        // corners take v = 1.
        q.v[0] = corner(-hw, -hh, 0, 1);
        q.v[1] = corner(hw, -hh, 1, 1);
        q.v[2] = corner(-hw, hh, 0, 0);
        q.v[3] = corner(hw, hh, 1, 0);
    }
}

void frame() {
    Bench& b = gBench;
    const auto t0 = Clock::now();
    const double elapsed = std::chrono::duration<double>(t0 - b.started).count();
    // Decided once from the frame's start, so a frame that begins in the warm-up is left out even
    // if it ends after it.
    const bool measuring = elapsed >= b.warmup;
    if (!b.first && measuring)
        b.intervals.push_back(std::chrono::duration<double, std::milli>(t0 - b.lastFrame).count());
    b.first = false;
    b.lastFrame = t0;

    int w = 0, h = 0;
    platform::web::canvasPixelSize(w, h);
    Sample sample{};
    if (b.raw) {
        rawFrame(b);
        const auto t1 = Clock::now();
        b.rawDrawer->draw(b.quads, w, h, {kWidth, kHeight});
        waitForGpu();
        const auto t2 = Clock::now();
        // The CPU figure stops at t1, before the draw. The two scene-only fields stay 0, and
        // reportLine leaves them out for raw runs.
        sample = {std::chrono::duration<double, std::milli>(t2 - t0).count(),
                  std::chrono::duration<double, std::nano>(t1 - t0).count(),
                  b.rawDrawer->drawCalls()};
    } else {
        for (std::size_t i = 0; i < b.count; ++i) {
            b.bunnies->step(i);
            b.sprites[i]->setPosition(b.bunnies->x[i], b.bunnies->y[i]);
            b.sprites[i]->setRotation(b.bunnies->rot[i]);
        }
        const auto t1 = Clock::now();
        // Must come before the director's step, which draws with it; set each frame so that a
        // resized canvas is followed.
        b.renderer->setViewport(w, h);
        engine::Director::getInstance()->step(1.0f / 60.0f);
        waitForGpu();
        const auto t2 = Clock::now();
        // Read after the step, so the figures belong to the frame just drawn.
        const auto& stats = b.renderer->lastFrame();
        const double update = std::chrono::duration<double, std::nano>(t1 - t0).count();
        const auto gather = static_cast<double>(stats.gatherNs);
        sample = {std::chrono::duration<double, std::milli>(t2 - t0).count(), update + gather,
                  stats.drawCalls, update, gather};
    }
    if (measuring)
        b.samples.push_back(sample);
    // Checked after the sample is stored, so the closing frame counts too. With the defaults, the
    // run ends with the first frame that starts at 6 s or later.
    if (elapsed < b.warmup + b.seconds)
        return;

    // Without this the callback would keep running and report again every frame.
    emscripten_cancel_main_loop();
    const auto [mean, p95] = meanAndP95(b.intervals);
    char tail[128];
    std::snprintf(tail, sizeof tail, " interval_mean_ms=%.3f interval_p95_ms=%.3f", mean, p95);
    const std::string line = reportLine(b.count, b.raw, b.samples) + tail;
    bunnymark_report(line.c_str());
}

}  // namespace

int main() {
    Bench& b = gBench;
    // The cast drops the fraction, so 0.5 becomes 0 and is refused below.
    b.count = static_cast<std::size_t>(bunnymark_param("count", 1000));
    b.raw = bunnymark_param("raw", 0) != 0;
    b.seconds = bunnymark_param("seconds", 5);
    b.warmup = bunnymark_param("warmup", 1);
    std::string error;
    // A zero count stops here before a context is requested, leaving error empty, which selects
    // the message.
    if (b.count == 0 ||
        !platform::web::createWebGLContext(engine::GLContextAttrs{}, false, error)) {
        bunnymark_error(error.empty() ? "count must be positive" : error.c_str());
        return 1;
    }
    std::printf("gl_renderer=\"%s\"\n", platform::gles2::Gles2Renderer::glRendererString().c_str());

    auto* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::createHeadless({kWidth, kHeight}));
    b.bunny = engine::RefPtr<engine::Texture>(
        engine::Texture::createFromPixels(kBunnyW, kBunnyH, bunnyPixels(), "bunny"));
    b.bunnies = std::make_unique<Bunnies>(b.count);
    b.bunnies->settle();
    if (b.raw) {
        b.rawDrawer = std::make_unique<platform::gles2::RawQuadDrawer>(*b.bunny);
        b.quads.resize(b.count);
    } else {
        b.renderer = std::make_unique<platform::gles2::Gles2Renderer>();
        director->setRenderer(b.renderer.get());
        auto* scene = engine::Scene::create();
        director->runWithScene(scene);
        b.sprites.resize(b.count);
        for (std::size_t i = 0; i < b.count; ++i) {
            b.sprites[i] = engine::Sprite::createWithTexture(b.bunny.get());
            scene->addChild(b.sprites[i]);
        }
    }
    // Taken last, so that settling the bunnies and building the scene don't use up the warm-up.
    b.started = Clock::now();
    // A rate of 0 means one call per animation frame. EM_FALSE lets this call return, so main ends
    // while frames go on, and nothing they use may be a local here.
    emscripten_set_main_loop(frame, 0, EM_FALSE);
    return 0;
}
