/*
 * Builds the shader program that draws textured quads tinted per vertex, and answers whether the
 * context has an extension. Linking compiles both shader stages, attaches them and links, and
 * every step needs a current GL context. A failure is only logged, so the caller receives a
 * program name either way and has to delete it later.
 */
#include "platform/gles2/quad_program.h"

#include <cstring>
#include <string>

#include "engine/base/log.h"

namespace platform::gles2 {
namespace {

// GLSL ES 1.00: the same source runs on WebGL 1 and every GLES2 phone.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_uv;
attribute vec4 a_color;
uniform vec4 u_projection;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position * u_projection.xy + u_projection.zw, 0.0, 1.0);
}
)";

// Texture coordinates address 2048-texel pages: mediump (often fp16 on
// phones) would be off by texels, so use highp where the fragment stage
// has it.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_uv;
varying vec4 v_color;
void main() {
    gl_FragColor = texture2D(u_texture, v_uv) * v_color;
}
)";

GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // A failed shader is still returned; the link that follows then fails too and logs its own
    // warning.
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        engine::logWarning(std::string("renderer: shader does not compile: ") + log);
    }
    return shader;
}

}  // namespace

GLuint linkQuadProgram() {
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it, so GL keeps both until the program itself is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        engine::logWarning("renderer: shader program does not link");
    return program;
}

bool hasGLExtension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + n, name)) {
        // A hit counts only between spaces or the string's ends: GL_OES_element_index must not
        // match inside GL_OES_element_index_uint, where p[n] is '_'.
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

}  // namespace platform::gles2
