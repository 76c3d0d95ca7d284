// One desktop run, frame by frame: runDesktop() loops over runFrame(); the
// tests drive it directly (pushing SDL events between frames) to record a
// session and replay it.
//
// Frames are counted from launch: frame 0 is the first frame after
// applicationDidFinishLaunching. A frame is one fixed step of the frame
// interval; input handled before a frame is stepped belongs to that frame,
// both when it is recorded and when a script is replayed. A visible window
// runs as many steps as the wall clock says are due (a few at most after a
// stall), then draws and presents once, so the game's speed never follows
// the buffer swap; offscreen runs step once per frame, as fast as the GL
// allows.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/director/fixed_step.h"
#include "engine/director/frame_clock.h"
#include "platform/bridge/host_bridge.h"
#include "platform/gles2/gles2_renderer.h"
#include "platform/input_injector.h"
#include "platform/input_session.h"
#include "platform/sdl/back_buffer.h"
#include "platform/sdl/desktop_runtime.h"
#include "platform/sdl/display_probe.h"
#include "platform/sdl/input_translator.h"

namespace engine {
class KeyValueStore;
}

namespace platform::sdl {

class DesktopPlatformServices;
class MixerAudio;
class OffscreenTarget;
class SdlWindowView;

class DesktopSession {
  public:
    // Opens the window and the GL context, installs the services and
    // launches the application. Check ok() before running frames.
    DesktopSession(engine::Application& app, const DesktopOptions& options);
    // Flushes the store, detaches every service from the director (the
    // director and its last scene live on) and closes the window.
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // Handles pending events, runs the steps that are due and presents
    // (or idles until a step is due); false once the run is over (window
    // closed, the game ended or asked to exit, frame limit, the screenshot
    // taken).
    bool runFrame();
    // Pictures presented so far.
    std::uint64_t presented() const { return presented_; }
    int exitStatus() const { return status_; }
    std::uint64_t frame() const { return frame_; }
    bool inBackground() const { return background_; }
    const gles2::RendererStats& rendererStats() const { return renderer_->lastFrame(); }
    gles2::Gles2Renderer& renderer() { return *renderer_; }
    ViewGeometry geometry() const { return geometry_; }
    SDL_Window* window() const { return window_; }
    // How the window's back buffer is known to keep its picture: see
    // BackBuffer::method.
    const char* backBufferMethod() const { return backBuffer_.method(); }
    // The next picture is drawn whole: what it is drawn into was changed
    // behind the session's back.
    void invalidatePicture() { pictureLost_ = true; }

  private:
    void handle(const SDL_Event& event);
    void apply(const InputEvent& event);
    void updateGeometry();
    void finish(int status);
    bool takeScreenshot();
    bool stepOnce();
    // After a frame that laid the texture pages out afresh, hands the heap
    // memory freed by it back to the system.
    void giveBackFreedMemory();
    // What the drawing target holds as the next picture is drawn, for the
    // renderer to draw only what changed since.
    int targetAge() const;
    int repacksSeen_ = 0;

    engine::Application& app_;
    DesktopOptions options_;
    // From the window on, SIGINT and SIGTERM end the run through the loop.
    std::optional<QuitOnSignal> quitOnSignal_;
    bool ok_ = false;
    std::string error_;
    bool sdlStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    engine::RefPtr<SdlWindowView> view_;
    std::unique_ptr<gles2::Gles2Renderer> renderer_;
    std::unique_ptr<OffscreenTarget> target_;
    std::unique_ptr<MixerAudio> audio_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<DesktopPlatformServices> services_;
    // A desktop has no host part; this one turns the back key's promotion
    // call into the exit popup, as a phone's host would.
    DesktopHostBridge bridge_;
    InputInjector injector_;
    InputTranslator translator_;
    ScriptRecorder recorder_;
    ScriptPlayer player_;
    bool replaying_ = false;
    ViewGeometry geometry_;
    std::uint64_t frame_ = 0;
    std::optional<std::uint64_t> frameLimit_;
    std::optional<std::uint64_t> screenshotFrame_;
    bool shotTried_ = false;
    bool background_ = false;
    bool done_ = false;
    int status_ = 0;
    bool vsync_ = false;
    engine::FrameClock* clock_ = nullptr;  // null: one step per frame
    std::unique_ptr<engine::FrameClock> wallClock_;
    engine::FixedStep stepper_;
    std::function<void(double)> wait_;
    std::uint64_t presented_ = 0;
    int maxTextureSize_ = 0;
    BackBuffer backBuffer_;
    // The window system lost or reshaped what was shown: the next picture
    // is drawn whole.
    bool pictureLost_ = true;
};

}  // namespace platform::sdl
