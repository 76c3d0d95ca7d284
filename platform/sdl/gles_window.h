// A bare SDL window with a GLES2 context, for tools that draw without the
// game (the BunnyMark benchmark): no input, no services, vsync on request,
// and a way to wait for the GPU so frame times include its work.
#pragma once

#include <memory>
#include <string>

namespace platform::sdl {

class GlesWindow {
  public:
    // Offscreen when asked or when there is no display.
    GlesWindow(const std::string& title, int width, int height, bool offscreen);
    ~GlesWindow();
    GlesWindow(const GlesWindow&) = delete;
    GlesWindow& operator=(const GlesWindow&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    bool setVsync(bool on);
    void swap();
    // Keeps at most one frame in flight: waits until the frame before the
    // one just swapped has finished on the GPU (an EGL fence where EGL
    // offers one, else glFinish on this frame).
    void waitForPreviousFrame();
    // "egl-fence" or "glFinish".
    const char* syncMethod() const;
    const char* videoDriver() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace platform::sdl
