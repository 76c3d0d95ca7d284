// The desktop host: an SDL2 window with a GLES2 context, the batched
// renderer, SDL2_mixer audio, mouse/touch/keyboard input, xdg-open, and
// record/replay of input scripts. app/main.cpp calls runDesktop() unless
// the game runs headless.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "platform/input_script.h"

namespace engine {
class Application;
class FrameClock;
}  // namespace engine

namespace platform::sdl {

struct DesktopOptions {
    std::filesystem::path assetDir;   // already set as FileUtils asset root by main
    std::filesystem::path storePath;  // key-value store file
    std::optional<std::filesystem::path> recordPath;
    // The script to play, read and checked once by the caller.
    std::optional<platform::InputScript> replay;
    std::optional<std::filesystem::path> screenshotPath;
    double screenshotAfter = 0;
    // Window (or screenshot) size in pixels; unset: fit the display (a
    // screenshot: 768 × 1280). The game keeps its 3:5 picture inside.
    std::optional<std::pair<int, int>> size;
    std::optional<std::uint64_t> frames;  // stop after N frames (replay: N more after the script)
    bool offscreen =
        false;  // SDL_VIDEODRIVER=offscreen (also implied by --screenshot with no DISPLAY)
    // The clock the game is stepped on. Unset: a visible window uses the
    // wall clock; offscreen runs and screenshots step once per frame, as
    // fast as the GL allows. `wait` idles until the next step is due
    // (default SDL_Delay); tests inject both.
    engine::FrameClock* clock = nullptr;
    std::function<void(double seconds)> wait;
    // Draw only what changed where the window (or screenshot target) is
    // known to hold the last picture; off: every picture drawn whole.
    bool partialRedraw = true;
};

// Runs the game in a window until it ends; returns the process exit status.
// `app` is the already constructed application object.
int runDesktop(engine::Application& app, const DesktopOptions& options);

}  // namespace platform::sdl
