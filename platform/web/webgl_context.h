// A WebGL 1 context on the page's canvas, made current, with the GLES2
// extensions the renderer looks for switched on.
#pragma once

#include <string>

#include "engine/director/gl_view.h"

namespace platform::web {

// The canvas the game draws into, as an html5.h selector.
inline constexpr const char* kCanvas = "#canvas";

// False (and why) if the browser gives no WebGL.
bool createWebGLContext(const engine::GLContextAttrs& attrs, std::string& error);

// The canvas's drawing-buffer size in pixels.
void canvasPixelSize(int& width, int& height);

}  // namespace platform::web
