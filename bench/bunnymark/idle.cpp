// glintvale-bench idle [--seconds S] [--settle S] [--screen NAME] [--offscreen]
//                      [--always-draw] [--whole-frames]
//
// What each screen costs while nobody touches it: the game as the desktop
// host runs it (window, real renderer, real content, stepped on the wall
// clock), every screen of the table in turn, left alone for --settle
// seconds (default 4: intro moves and bursts end) and then measured for
// --seconds (default 5). For each it prints
//   idle screen=NAME cpu_s_per_s=… draws_per_s=… steps_per_s=… still=yes|no
//        blended_fill=… opaque_fill=… draw_calls=… redrawn=…
// cpu_s_per_s is the process's CPU time (every thread: the GL driver's too)
// per wall second, draws_per_s the pictures drawn and presented per second
// and still whether none was; the last three are of the screen's last
// picture: what its quads cover drawn with blending and without, in whole
// pictures, and its draw calls; redrawn is the mean share of the picture
// each drawn frame drew again (1: whole frames). Without a display (or with --offscreen) the
// window is SDL's offscreen one, on the same wall clock. --always-draw
// draws every step, as the loop did before it learnt to skip still frames,
// to hold the figures against; --whole-frames draws every picture whole,
// as before the renderer learnt to draw only what changed.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/all_screens.h"
#include "app/game_application.h"
#include "engine/assets/file_utils.h"
#include "engine/director/director.h"
#include "engine/director/frame_clock.h"
#include "platform/sdl/desktop_runtime.h"
#include "platform/sdl/desktop_session.h"

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int usage() {
    std::fprintf(stderr,
                 "usage: glintvale-bench idle [--seconds S] [--settle S] [--screen NAME] "
                 "[--offscreen] [--always-draw] [--whole-frames]\n");
    return 2;
}

}  // namespace

int runIdle(int argc, char** argv) {
    double seconds = 5, settle = 4;
    std::string only;
    bool offscreen = false, alwaysDraw = false, wholeFrames = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else if (a == "--settle" && i + 1 < argc) {
            settle = std::strtod(argv[++i], nullptr);
        } else if (a == "--screen" && i + 1 < argc) {
            only = argv[++i];
        } else if (a == "--offscreen") {
            offscreen = true;
        } else if (a == "--always-draw") {
            alwaysDraw = true;
        } else if (a == "--whole-frames") {
            wholeFrames = true;
        } else {
            return usage();
        }
    }
    if (seconds <= 0 || settle < 0)
        return usage();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        offscreen = true;

    // A silent device, so every run pays for the same audio path.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path assets = GLINTVALE_BENCH_ASSET_DIR;
    engine::FileUtils::getInstance().setAssetRoot(assets);
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / "glintvale-bench-idle.kv";
    engine::SteadyFrameClock wallClock;
    platform::sdl::DesktopOptions options;
    options.assetDir = assets;
    options.storePath = store;
    options.offscreen = offscreen;
    options.size = std::make_pair(768, 1280);
    options.clock = &wallClock;  // an offscreen window steps on it too
    options.partialRedraw = !wholeFrames;
    {
        GameApplication app;
        platform::sdl::DesktopSession session(app, options);
        if (!session.ok()) {
            std::fprintf(stderr, "idle: %s\n", session.error().c_str());
            return 1;
        }
        std::printf("idle window=%s seconds=%.1f settle=%.1f draw=%s back_buffer=%s\n",
                    offscreen ? "offscreen" : "x11", seconds, settle,
                    alwaysDraw ? "every-step" : "on-change", session.backBufferMethod());
        auto* director = engine::Director::getInstance();
        session.renderer().setMeasureFill(true);
        double redrawn = 0;  // summed over the frames drawn
        const auto runFor = [&](double s) {
            const double end = wallSeconds() + s;
            while (wallSeconds() < end) {
                if (alwaysDraw)
                    director->invalidatePicture();
                const std::uint64_t drawn = director->getDrawnFrames();
                if (!session.runFrame())
                    return false;
                if (director->getDrawnFrames() != drawn)
                    redrawn += session.rendererStats().redrawn;
            }
            return true;
        };
        for (const ScreenFactory& visit : allScreens()) {
            if (!only.empty() && only != visit.name)
                continue;
            director->replaceScene(visit.create());
            if (!runFor(settle))
                break;
            const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
            const std::uint64_t drawn0 = director->getDrawnFrames(),
                                steps0 = director->getTotalFrames();
            redrawn = 0;
            if (!runFor(seconds))
                break;
            const double wall = wallSeconds() - wall0;
            const double cpu = cpuSeconds() - cpu0;
            const auto draws = static_cast<double>(director->getDrawnFrames() - drawn0);
            const auto steps = static_cast<double>(director->getTotalFrames() - steps0);
            const auto& last = session.rendererStats();
            std::printf(
                "idle screen=%s cpu_s_per_s=%.3f draws_per_s=%.1f steps_per_s=%.1f still=%s "
                "blended_fill=%.2f opaque_fill=%.2f draw_calls=%zu redrawn=%.3f\n",
                visit.name, cpu / wall, draws / wall, steps / wall, draws == 0 ? "yes" : "no",
                last.blendedFill, last.opaqueFill, last.drawCalls,
                draws > 0 ? redrawn / draws : 0.0);
            std::fflush(stdout);
        }
    }
    engine::Director::destroyInstance();
    std::filesystem::remove(store);
    return 0;
}
