// What the window's back buffer holds when a frame begins, so the renderer
// may draw only what changed since: the picture of some frames ago, or
// nothing known. Only a surface made through EGL can say: with
// EGL_EXT_buffer_age it tells the age itself; a surface whose swap is asked
// to keep the back buffer (where its config allows), or one with a single
// buffer (a pbuffer: a swap leaves it as it is), holds the last frame. A
// GLX window, or an EGL one that can promise nothing, is drawn whole.
#pragma once

namespace platform::sdl {

class BackBuffer {
  public:
    // Looks at the current context's draw surface; asks EGL to keep the
    // back buffer over swaps where nothing better is offered.
    void useCurrentContext();
    // Frames since the back buffer's picture was drawn (1: the last one),
    // 0 if unknown.
    int age() const;
    // "buffer-age", "preserved", "single-buffer" or "unknown".
    const char* method() const;

  private:
    enum class Kind { Unknown, BufferAge, Preserved, SingleBuffer };
    Kind kind_ = Kind::Unknown;
    void* display_ = nullptr;
    void* surface_ = nullptr;
};

}  // namespace platform::sdl
