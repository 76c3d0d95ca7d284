// The browser host: the game on a WebGL 1 canvas, driven by the page's
// animation frames, with touch, mouse and keys from html5.h, Web Audio, and
// the key-value store kept in IndexedDB by the page.
//
// Frames are counted from launch (frame 0 is the first frame after
// applicationDidFinishLaunching), as on the desktop, and each one advances
// the game by the frame interval exactly, so a script replays in the browser
// as it does headless. The frames are stepped on the animation frames'
// clock (FramePacer): as many as are due, then one picture.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/ref.h"
#include "engine/director/gl_view.h"
#include "platform/bridge/host_bridge.h"
#include "platform/input_injector.h"
#include "platform/input_script.h"
#include "platform/input_session.h"
#include "platform/web/frame_pacer.h"

namespace engine {
class Application;
class KeyValueStore;
}  // namespace engine

namespace platform::gles2 {
class Gles2Renderer;
}

namespace platform::web {

class WebAudio;
class WebPlatformServices;

struct WebOptions {
    std::string storePath;                // in the page's file system, filled from IndexedDB
    std::optional<InputScript> script;    // replayed from frame 0
    std::optional<std::uint64_t> frames;  // stop after N frames (replay: N more after it)
    std::optional<std::uint64_t> holdAt;  // tests: hold after frame N (see held())
    // Benchmarks: draw every animation frame that steps, still or not, and
    // whole, as the loop did before it skipped still pictures, to hold
    // figures against.
    bool alwaysDraw = false;
    // Tests and benchmarks: draw every picture whole, as before the
    // renderer drew only what changed over the canvas's last picture.
    bool wholeFrames = false;
    bool denseArt = true;  // the page loaded the 2x art
};

// The engine's view of the canvas: the drawing buffer is the frame.
class CanvasView final : public engine::GLView {
  public:
    static CanvasView* create(const std::string& title);
};

class WebHost {
  public:
    WebHost(engine::Application& app, WebOptions options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Creates the context and the services and launches the application.
    bool start(std::string& error);
    // One animation frame: steps the game when a frame is due.
    void animationFrame(double nowMs);
    bool finished() const { return finished_; }
    std::uint64_t frame() const { return frame_; }
    // For tests, which then need no clock: a held game steps no frames
    // (a new canvas size is still drawn at once) until playOn(N) lets it
    // play N more frames and hold again, or playOn(0) lets it run on. The
    // time held is not owed.
    bool held() const { return held_; }
    void playOn(std::uint64_t frames);

    // Input from the page, in canvas CSS pixels (origin top-left). `finger`
    // tells fingers on the glass at the same time apart (0 to kMaxFinger,
    // 0 for the mouse); the input injector picks the one the game follows.
    enum class Pointer { Down, Move, Up, Cancel };
    void pointer(Pointer kind, int finger, float cssX, float cssY, float cssW, float cssH);
    void back();
    void setHidden(bool hidden);
    // Cancels every finger on the glass.
    void cancelTouch();
    // The page gave the canvas a new size, which clears it: the picture is
    // drawn again at once at the new size (without a step), so a game
    // stopped by its frame limit, or between two steps, never leaves the
    // cleared canvas showing.
    void canvasResized();
    // A package of content the page loaded after the start is in place
    // (the 1x art of a dense visit among them: then it is drawn).
    void contentArrived();
    // Tests: the picture drawn again at once, whole, over what the canvas
    // holds; and what share of the picture the last frame drew (1: whole).
    void drawWhole();
    double lastRedrawn() const;

  private:
    void apply(const InputEvent& event);
    bool updateSize();  // true if the canvas has a new size
    void applyDensity();
    void finish();
    // Draws the picture (only when it changed, unless `always`): only where
    // it changed while the canvas still holds the last one. True if drawn.
    bool draw(bool always);
    // One fixed step of the game; true when the game is leaving the page.
    bool stepOnce();

    engine::Application& app_;
    WebOptions options_;
    engine::RefPtr<CanvasView> view_;
    std::unique_ptr<gles2::Gles2Renderer> renderer_;
    std::unique_ptr<WebAudio> audio_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<WebPlatformServices> services_;
    DesktopHostBridge bridge_;
    InputInjector injector_;
    ScriptPlayer player_;
    bool replaying_ = false;
    // Fingers on the glass and where each was last (design units).
    std::vector<std::pair<int, engine::Vec2>> fingers_;
    std::uint64_t frame_ = 0;
    std::optional<std::uint64_t> frameLimit_;
    std::optional<std::uint64_t> holdAt_;
    FramePacer pacer_;
    int width_ = 0, height_ = 0;
    int maxTextureSize_ = 0;
    bool hidden_ = false;
    // The canvas holds no picture of ours (nothing drawn yet, a new size,
    // the page shown again): the next picture is drawn whole.
    bool pictureLost_ = true;
    bool held_ = false;
    bool finished_ = false;
};

}  // namespace platform::web
