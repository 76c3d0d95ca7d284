// glintvale-bench memory [--frames N] [--size WxH]
//
// Where the game's memory goes, screen by screen, on the offscreen driver
// with the real renderer and content. First a bare GLES2 context drawing
// 1,000 sprites (the floor no game can go below), run in a child process of
// its own; then the game, launched as the desktop host launches it, visiting
// every screen in the table below, N frames each (default 150, 2.5 s). For
// each it prints:
//   memory screen=NAME texture_mb=… pixels_mb=… heap_mb=… rss_mb=… peak_rss_mb=… uploads=…
// texture_mb is what the renderer's texture pages take in GL memory,
// pixels_mb the decoded images still held in main memory, heap_mb the live
// bytes allocated through operator new (the game's own objects, but also
// the C++ parts of the GL driver), rss_mb the resident size after the
// screen's frames, peak_rss_mb the highest resident size while the screen
// ran (the kernel's peak is reset before each screen) and uploads the images
// sent to the pages since launch. The last line gives the highest of those
// peaks, to hold against the floor's.
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/all_screens.h"
#include "app/game_application.h"
#include "engine/assets/file_utils.h"
#include "engine/assets/texture.h"
#include "engine/director/director.h"
#include "platform/gles2/raw_quad_drawer.h"
#include "platform/sdl/desktop_runtime.h"
#include "platform/sdl/desktop_session.h"
#include "platform/sdl/gles_window.h"
#include "state/game_state.h"

extern char** environ;

// --- live bytes through operator new -----------------------------------------

namespace {
std::atomic<std::int64_t> gLiveBytes{0};
std::atomic<std::uint64_t> gAllocations{0};

void* allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLiveBytes.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p)),
                         std::memory_order_relaxed);
    return p;
}
void deallocate(void* p) noexcept {
    if (!p)
        return;
    gLiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)),
                         std::memory_order_relaxed);
    std::free(p);
}
}  // namespace

std::uint64_t benchAllocationCount() {
    return gAllocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    deallocate(p);
}
void operator delete[](void* p) noexcept {
    deallocate(p);
}
void operator delete(void* p, std::size_t) noexcept {
    deallocate(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    deallocate(p);
}

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status, in bytes.
double statusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) * 1024.0;
    }
    return 0;
}
// Starts the kernel's peak resident size afresh from the current size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figures {
    double textureMb = 0, pixelsMb = 0, heapMb = 0, rssMb = 0, peakMb = 0;
    int uploads = 0;
};

Figures measure(const platform::gles2::RendererStats& stats) {
    Figures f;
    f.textureMb = static_cast<double>(stats.textureBytes) / kMiB;
    f.uploads = stats.uploads;
    f.pixelsMb =
        static_cast<double>(engine::Director::getInstance()->getTextureCache()->pixelBytes()) /
        kMiB;
    f.heapMb = static_cast<double>(gLiveBytes.load(std::memory_order_relaxed)) / kMiB;
    f.rssMb = statusBytes("VmRSS") / kMiB;
    f.peakMb = statusBytes("VmHWM") / kMiB;
    return f;
}

void print(const char* name, const Figures& f) {
    std::printf(
        "memory screen=%s texture_mb=%.1f pixels_mb=%.1f heap_mb=%.1f rss_mb=%.1f "
        "peak_rss_mb=%.1f uploads=%d\n",
        name, f.textureMb, f.pixelsMb, f.heapMb, f.rssMb, f.peakMb, f.uploads);
    std::fflush(stdout);
}

// The floor: a bare context drawing 1,000 sprites through one buffer.
int runFloor(int frames, std::optional<std::pair<int, int>> size) {
    constexpr int kW = 768, kH = 1024;
    // As big as the game's window, so both pay for the same framebuffer.
    const auto [ww, wh] = size.value_or(std::make_pair(768, 1280));
    platform::sdl::GlesWindow window("Glintvale memory floor", ww, wh, /*offscreen=*/true);
    if (!window.ok()) {
        std::fprintf(stderr, "memory: no GLES2 context: %s\n", window.error().c_str());
        return 1;
    }
    std::vector<std::uint8_t> white(32 * 32 * 4, 255);
    engine::RefPtr<engine::Texture> tex(
        engine::Texture::createFromPixels(32, 32, std::move(white), "floor"));
    platform::gles2::RawQuadDrawer raw(*tex);
    if (!raw.usable()) {
        std::fprintf(stderr, "memory: the floor needs GL_OES_element_index_uint\n");
        return 1;
    }
    std::vector<engine::Quad> quads(1000);
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < quads.size(); ++i) {
            const float x = static_cast<float>((i * 37 + static_cast<std::size_t>(f)) % kW);
            const float y = static_cast<float>((i * 53) % kH);
            engine::Quad& q = quads[i];
            q.v[0] = {x, y, 0, 1, 0xFFFFFFFFu};
            q.v[1] = {x + 32, y, 1, 1, 0xFFFFFFFFu};
            q.v[2] = {x, y + 32, 0, 0, 0xFFFFFFFFu};
            q.v[3] = {x + 32, y + 32, 1, 0, 0xFFFFFFFFu};
        }
        raw.draw(quads, ww, wh, {kW, kH});
        window.swap();
        window.waitForPreviousFrame();
    }
    print("bare-context", measure({}));
    return 0;
}

// Runs this program again as the floor, so the game's figures and the
// floor's never share a process.
bool spawnFloor(const char* self, int frames, std::optional<std::pair<int, int>> size) {
    const std::string framesArg = std::to_string(frames);
    const std::string sizeArg =
        size ? std::to_string(size->first) + "x" + std::to_string(size->second)
             : std::string("768x1280");
    const char* args[] = {self,     "memory",        "--floor", "--frames", framesArg.c_str(),
                          "--size", sizeArg.c_str(), nullptr};
    pid_t pid = 0;
    std::fflush(stdout);
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(args), environ) !=
        0) {
        std::fprintf(stderr, "memory: cannot start the floor run\n");
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int runMemory(int argc, char** argv) {
    int frames = 150;
    bool floorOnly = false;
    // The game's 3:5 picture at 1x unless asked otherwise.
    std::optional<std::pair<int, int>> size = std::make_pair(768, 1280);
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--floor") {
            floorOnly = true;
        } else if (a == "--size" && i + 1 < argc) {
            // A window big enough (2160 high, say) draws from the 2x content.
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                std::fprintf(stderr, "memory: --size wants WxH\n");
                return 2;
            }
            size = std::make_pair(w, h);
        } else {
            std::fprintf(stderr, "usage: glintvale-bench memory [--frames N] [--size WxH]\n");
            return 2;
        }
    }
    if (floorOnly)
        return runFloor(frames, size);
    if (!spawnFloor(argv[0], frames, size))
        return 1;

    // With no sound card the music and effects would not load at all; SDL's
    // dummy device plays them into nothing, so their buffers count too.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::filesystem::path assets = GLINTVALE_BENCH_ASSET_DIR;
    engine::FileUtils::getInstance().setAssetRoot(assets);
    const std::filesystem::path store =
        std::filesystem::temp_directory_path() / "glintvale-bench-memory.kv";
    platform::sdl::DesktopOptions options;
    options.assetDir = assets;
    options.storePath = store;
    options.offscreen = true;
    options.size = size;
    double housePeak = 0;
    {
        GameApplication app;
        platform::sdl::DesktopSession session(app, options);
        if (!session.ok()) {
            std::fprintf(stderr, "memory: %s\n", session.error().c_str());
            return 1;
        }
        resetPeak();
        for (int f = 0; f < frames && session.runFrame(); ++f) {
        }
        Figures launch = measure(session.rendererStats());
        print("launch", launch);
        housePeak = launch.peakMb;
        for (const ScreenFactory& visit : allScreens()) {
            resetPeak();
            engine::Director::getInstance()->replaceScene(visit.create());
            for (int f = 0; f < frames && session.runFrame(); ++f) {
            }
            const Figures fig = measure(session.rendererStats());
            print(visit.name, fig);
            housePeak = std::max(housePeak, fig.peakMb);
        }
    }
    engine::Director::destroyInstance();
    std::filesystem::remove(store);
    std::printf("memory house peak_rss_mb=%.1f\n", housePeak);
    return 0;
}
