// Keeps at most one frame in flight on the GL. Without it nothing stops
// the game from queuing frame after frame ahead of the GPU, and a software
// rasteriser keeps each queued frame's command scene (at 2x content,
// 50 MiB more resident than with one frame in flight). Waits, after a
// frame is handed over, until the frame before it has finished: on an EGL
// fence where EGL offers one, so this frame still overlaps the CPU's next,
// else with glFinish.
#pragma once

#include <memory>

namespace platform::sdl {

class FrameFence {
  public:
    FrameFence();
    ~FrameFence();
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;

    // Looks up the fence functions of the current context's display; done
    // by the first afterFrame if not before.
    void useCurrentContext();
    // Call with the frame's context current, after its swap.
    void afterFrame();
    // Drops the fence still pending (before its context goes).
    void reset();
    // "egl-fence" or "glFinish" (known once a context is in use).
    const char* method() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
