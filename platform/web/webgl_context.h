// A WebGL 1 context on the page's canvas, made current, with the GLES2
// extensions the renderer looks for switched on.
#pragma once

#include <string>

#include "engine/director/gl_view.h"

namespace platform::web {

// The canvas the game draws into, as an html5.h selector.
inline constexpr const char* kCanvas = "#canvas";

// False (and why) if the browser gives no WebGL. With `keepPicture` the
// drawing buffer keeps its picture after the page is composited
// (preserveDrawingBuffer), so a frame may draw only what changed; the
// browser then copies the buffer to the page instead of swapping it.
bool createWebGLContext(const engine::GLContextAttrs& attrs, bool keepPicture, std::string& error);

// The canvas's drawing-buffer size in pixels.
void canvasPixelSize(int& width, int& height);

}  // namespace platform::web
