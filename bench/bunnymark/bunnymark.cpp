// glintvale-bench bunnymark --count N [--raw] [--seconds S] [--warmup S]
//                          [--offscreen] [--times FILE]
// glintvale-bench memory [--frames N]   (see memory.cpp)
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

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 768, kHeight = 1024;
constexpr int kBunnyW = 26, kBunnyH = 37;
constexpr float kGravity = 0.75f;

struct Options {
    std::size_t count = 1000;
    bool raw = false;
    double seconds = 5.0;
    double warmup = 1.0;
    bool offscreen = false;
    std::string timesFile;  // every measured frame's time in ms, one a line
};

// A white bunny with pink ears and dark eyes, premultiplied RGBA.
std::vector<std::uint8_t> bunnyPixels() {
    std::vector<std::uint8_t> px(kBunnyW * kBunnyH * 4, 0);
    const auto inEllipse = [](float x, float y, float cx, float cy, float rx, float ry) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0f;
    };
    for (int y = 0; y < kBunnyH; ++y) {
        for (int x = 0; x < kBunnyW; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            const bool ear = inEllipse(fx, fy, 8.5f, 7, 3, 7) || inEllipse(fx, fy, 17.5f, 7, 3, 7);
            const bool innerEar =
                inEllipse(fx, fy, 8.5f, 7.5f, 1.3f, 5) || inEllipse(fx, fy, 17.5f, 7.5f, 1.3f, 5);
            const bool head = inEllipse(fx, fy, 13, 18, 8, 6.5f);
            const bool body = inEllipse(fx, fy, 13, 29, 10, 8);
            const bool eye =
                inEllipse(fx, fy, 10, 17, 1.2f, 1.5f) || inEllipse(fx, fy, 16, 17, 1.2f, 1.5f);
            if (ear || head || body)
                r = g = b = a = 255;
            if (innerEar) {
                r = 255;
                g = 170;
                b = 190;
            }
            if (eye)
                r = g = b = 30;
            const std::size_t i = static_cast<std::size_t>(y * kBunnyW + x) * 4;
            px[i] = r;
            px[i + 1] = g;
            px[i + 2] = b;
            px[i + 3] = a;
        }
    }
    return px;
}

struct Rng {
    std::uint32_t s = 2463534242u;
    float next() {  // 0..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) * (1.0f / 16777216.0f);
    }
};

// The bunnies' state, kept apart from the nodes as a game would.
struct Bunnies {
    std::vector<float> x, y, vx, vy, rot, spin;
    Rng rng;

    explicit Bunnies(std::size_t n) : x(n), y(n), vx(n), vy(n), rot(n), spin(n) {
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = rng.next() * kWidth;
            y[i] = kHeight - rng.next() * 100;
            vx[i] = rng.next() * 10;
            vy[i] = (rng.next() - 0.5f) * 10;
            rot[i] = 0;
            spin[i] = (rng.next() - 0.5f) * 6;
        }
    }
    // One fixed step: gravity pulls down (y is up), the floor bounces with
    // a random kick, the side walls reflect.
    void step(std::size_t i) {
        x[i] += vx[i];
        y[i] += vy[i];
        vy[i] -= kGravity;
        if (x[i] > kWidth) {
            vx[i] = -vx[i];
            x[i] = kWidth;
        } else if (x[i] < 0) {
            vx[i] = -vx[i];
            x[i] = 0;
        }
        if (y[i] < 0) {
            vy[i] *= -0.85f;
            y[i] = 0;
            if (rng.next() > 0.5f)
                vy[i] += rng.next() * 6;
        } else if (y[i] > kHeight) {
            vy[i] = 0;
            y[i] = kHeight;
        }
        rot[i] += spin[i];
    }
};

void usage() {
    std::fprintf(stderr,
                 "usage: glintvale-bench bunnymark --count N [--raw] [--seconds S] [--warmup S] "
                 "[--offscreen] [--times FILE]\n"
                 "       glintvale-bench memory [--frames N]\n");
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

struct Sample {
    double frameMs;
    double cpuNs;
    std::size_t drawCalls;
    double updateNs = 0;  // scene path: the game's part (physics, setPosition, setRotation)
    double gatherNs = 0;  // scene path: visit, transforms, batch filling
};

// The middle value: a frame the scheduler took the CPU from (the GL's
// software rasteriser runs on the same cores) must not move the CPU figure.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void report(const Options& o, const std::vector<Sample>& samples, std::uint64_t allocations) {
    if (samples.empty())
        return;
    std::vector<double> ms, cpu, update, gather;
    const auto n = static_cast<double>(o.count);
    for (const Sample& s : samples) {
        ms.push_back(s.frameMs);
        cpu.push_back(s.cpuNs / n);
        update.push_back(s.updateNs / n);
        gather.push_back(s.gatherNs / n);
    }
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    std::printf(
        "bunnymark count=%zu mean_ms=%.3f p95_ms=%.3f draw_calls=%zu cpu_ns_per_sprite=%.1f "
        "path=%s frames=%zu",
        o.count, mean, p95, samples.back().drawCalls, median(cpu), o.raw ? "raw" : "scene",
        samples.size());
    if (!o.raw)
        std::printf(" update_ns=%.1f visit_ns=%.1f", median(update), median(gather));
    std::printf(" allocs_per_frame=%.2f\n",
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

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "memory") == 0)
        return runMemory(argc, argv);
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
                platform::sdl::Gles2Renderer::glRendererString().c_str(), window.videoDriver(),
                window.syncMethod(), vsyncOff ? "off" : "unknown");

    auto* director = engine::Director::getInstance();
    director->setOpenGLView(engine::GLView::createHeadless({kWidth, kHeight}));
    engine::RefPtr<engine::Texture> bunny(
        engine::Texture::createFromPixels(kBunnyW, kBunnyH, bunnyPixels(), "bunny"));
    Bunnies bunnies(o.count);
    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>((o.seconds + o.warmup) * 2000) + 16);
    std::uint64_t allocationsAtStart = 0;
    const auto started = Clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - started).count();
    };
    const float dt = 1.0f / 60.0f;

    if (o.raw) {
        platform::sdl::RawQuadDrawer raw(*bunny);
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
        report(o, samples, benchAllocationCount() - allocationsAtStart);
        return 0;
    }

    platform::sdl::Gles2Renderer renderer;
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
    report(o, samples, benchAllocationCount() - allocationsAtStart);
    director->setRenderer(nullptr);
    engine::Director::destroyInstance();
    return 0;
}
