// glintvale-bench bunnymark --count N [--raw] [--seconds S] [--warmup S]
//                          [--offscreen] [--times FILE]
// glintvale-bench memory [--frames N]   (see memory.cpp)
// glintvale-bench idle [--seconds S] …   (see idle.cpp)
//
// N bunnies (26 × 37 sprites) bounce under gravity around the 768 × 1024
// design area, each given a new position and rotation every frame. By
// default they are Sprites in a scene drawn by the director through the
// batched GLES2 renderer; --raw writes the same quads straight into one
// vertex buffer drawn in one call, the floor the scene path is held to.
//
// Vsync is off and every frame waits for the GPU to finish the frame before
// it (one frame in flight), so frame times include the GL's work, not just
// the queuing of commands. After a warm-up, prints:
//   bunnymark count=N mean_ms=… p95_ms=… draw_calls=… cpu_ns_per_sprite=… path=scene|raw
// cpu_ns_per_sprite is the CPU time of the bunnies' update, the transforms
// and the filling of the vertex batch, per sprite per frame (the median
// frame's; the scene path splits it into update_ns and visit_ns).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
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
#include "platform/sdl/gles_window.h"

// Calls of operator new so far (memory.cpp counts them).
std::uint64_t benchAllocationCount();

namespace {

using namespace bunnymark;

struct Options {
    std::size_t count = 1000;
    bool raw = false;
    double seconds = 5.0;
    double warmup = 1.0;
    bool offscreen = false;
    std::string timesFile;  // every measured frame's time in ms, one a line
};

void usage() {
    std::fprintf(stderr,
                 "usage: glintvale-bench bunnymark --count N [--raw] [--seconds S] [--warmup S] "
                 "[--offscreen] [--times FILE]\n"
                 "       glintvale-bench memory [--frames N]\n"
                 "       glintvale-bench idle [--seconds S] [--settle S] [--screen NAME]\n");
}

bool parse(int argc, char** argv, Options& o) {
    if (argc < 2 || std::strcmp(argv[1], "bunnymark") != 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--count" && hasValue) {
            o.count = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--seconds" && hasValue) {
            o.seconds = std::strtod(argv[++i], nullptr);
        } else if (a == "--warmup" && hasValue) {
            o.warmup = std::strtod(argv[++i], nullptr);
        } else if (a == "--raw") {
            o.raw = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--times" && hasValue) {
            o.timesFile = argv[++i];
        } else {
            return false;
        }
    }
    return o.count > 0 && o.seconds > 0 && o.warmup >= 0;
}

// After the shared report: the allocations made per measured frame, and
// with --times every measured frame's time.
void reportMore(const Options& o, const std::vector<Sample>& samples, std::uint64_t allocations) {
    if (samples.empty())
        return;
    std::printf("bunnymark allocs_per_frame=%.2f\n",
                static_cast<double>(allocations) / static_cast<double>(samples.size()));
    if (!o.timesFile.empty()) {
        if (std::FILE* f = std::fopen(o.timesFile.c_str(), "w")) {
            for (const Sample& s : samples) std::fprintf(f, "%.4f\n", s.frameMs);
            std::fclose(f);
        }
    }
}

}  // namespace

int runMemory(int argc, char** argv);
int runIdle(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "memory") == 0)
        return runMemory(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "idle") == 0)
        return runIdle(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) {
        usage();
        return 2;
    }
    platform::sdl::GlesWindow window("Glintvale BunnyMark", kWidth, kHeight, o.offscreen);
    if (!window.ok()) {
        std::fprintf(stderr, "bunnymark: no GLES2 context: %s\n", window.error().c_str());
        return 1;
    }
    const bool vsyncOff = window.setVsync(false);
    std::printf("gl_renderer=\"%s\" video=%s sync=%s vsync=%s\n",
                platform::gles2::Gles2Renderer::glRendererString().c_str(), window.videoDriver(),
                window.syncMethod(), vsyncOff ? "off" : "unknown");

    auto* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::createHeadless({kWidth, kHeight}));
    engine::RefPtr<engine::Texture> bunny(
        engine::Texture::createFromPixels(kBunnyW, kBunnyH, bunnyPixels(), "bunny"));
    Bunnies bunnies(o.count);
    bunnies.settle();
    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>((o.seconds + o.warmup) * 2000) + 16);
    std::uint64_t allocationsAtStart = 0;
    const auto started = Clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - started).count();
    };
    const float dt = 1.0f / 60.0f;

    if (o.raw) {
        platform::gles2::RawQuadDrawer raw(*bunny);
        if (!raw.usable()) {
            std::fprintf(stderr, "bunnymark: --raw needs GL_OES_element_index_uint\n");
            return 1;
        }
        std::vector<engine::Quad> quads(o.count);
        const std::uint32_t white = engine::packPremultiplied(engine::Color3B::white(), 255);
        const float hw = kBunnyW * 0.5f, hh = kBunnyH * 0.5f;
        while (elapsed() < o.warmup + o.seconds) {
            const auto t0 = Clock::now();
            for (std::size_t i = 0; i < o.count; ++i) {
                bunnies.step(i);
                // Positive rotation turns clockwise, as for nodes.
                const float rad = -bunnies.rot[i] * 3.14159265f / 180.0f;
                const float c = std::cos(rad), s = std::sin(rad);
                const float x = bunnies.x[i], y = bunnies.y[i];
                const auto corner = [&](float px, float py, float u, float v) {
                    return engine::QuadVertex{x + c * px - s * py, y + s * px + c * py, u, v,
                                              white};
                };
                engine::Quad& q = quads[i];
                q.v[0] = corner(-hw, -hh, 0, 1);
                q.v[1] = corner(hw, -hh, 1, 1);
                q.v[2] = corner(-hw, hh, 0, 0);
                q.v[3] = corner(hw, hh, 1, 0);
            }
            const auto t1 = Clock::now();
            raw.draw(quads, kWidth, kHeight, {kWidth, kHeight});
            window.swap();
            window.waitForPreviousFrame();
            const auto t2 = Clock::now();
            if (elapsed() >= o.warmup) {
                if (samples.empty())
                    allocationsAtStart = benchAllocationCount();
                samples.push_back({std::chrono::duration<double, std::milli>(t2 - t0).count(),
                                   std::chrono::duration<double, std::nano>(t1 - t0).count(),
                                   raw.drawCalls()});
            }
        }
        report(o.count, o.raw, samples);
        reportMore(o, samples, benchAllocationCount() - allocationsAtStart);
        return 0;
    }

    platform::gles2::Gles2Renderer renderer;
    renderer.setViewport(kWidth, kHeight);
    director->setRenderer(&renderer);
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    std::vector<engine::Sprite*> sprites(o.count);
    for (std::size_t i = 0; i < o.count; ++i) {
        sprites[i] = engine::Sprite::createWithTexture(bunny.get());
        scene->addChild(sprites[i]);
    }
    while (elapsed() < o.warmup + o.seconds) {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < o.count; ++i) {
            bunnies.step(i);
            sprites[i]->setPosition(bunnies.x[i], bunnies.y[i]);
            sprites[i]->setRotation(bunnies.rot[i]);
        }
        const auto t1 = Clock::now();
        director->step(dt);  // transforms, batching, GL submission
        window.swap();
        window.waitForPreviousFrame();
        const auto t2 = Clock::now();
        if (elapsed() >= o.warmup) {
            if (samples.empty())
                allocationsAtStart = benchAllocationCount();
            const auto& stats = renderer.lastFrame();
            const double update = std::chrono::duration<double, std::nano>(t1 - t0).count();
            const auto gather = static_cast<double>(stats.gatherNs);
            samples.push_back({std::chrono::duration<double, std::milli>(t2 - t0).count(),
                               update + gather, stats.drawCalls, update, gather});
        }
    }
    report(o.count, o.raw, samples);
    reportMore(o, samples, benchAllocationCount() - allocationsAtStart);
    director->setRenderer(nullptr);
    engine::Director::destroyInstance();
    return 0;
}
