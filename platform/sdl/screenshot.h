// Rendering into a texture of a fixed size and saving it as PNG, so a
// screenshot has the same pixels whatever window (or none) the run has.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::sdl {

class OffscreenTarget {
  public:
    // Needs a current GLES2 context; binds itself as the draw target.
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool isComplete() const { return complete_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8, top row first, alpha forced opaque.
    std::vector<std::uint8_t> readPixels() const;

  private:
    int width_, height_;
    unsigned framebuffer_ = 0, texture_ = 0;
    bool complete_ = false;
};

// Writes RGBA8 pixels (top row first); false with a reason on failure.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error);

}  // namespace platform::sdl
