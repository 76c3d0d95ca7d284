// The one GLES2 program every quad is drawn with (the renderer's batches
// and the benchmark's raw floor alike), and a GL extension check.
#pragma once

#include <GLES2/gl2.h>

namespace platform::gles2 {

// Compiles and links the textured, vertex-coloured quad program; failures
// are logged. Attributes a_position, a_uv, a_color; uniforms u_projection
// (scale xy, offset zw) and u_texture.
GLuint linkQuadProgram();

// Whether the current context lists `name` as a whole word.
bool hasGLExtension(const char* name);

}  // namespace platform::gles2
