/*
 * Draws a whole list of quads with one texture in a single indexed call. The constructor creates
 * the program, buffers and texture once; each draw then uploads all vertices again but rebuilds
 * the index buffer only when the list outgrows it. Construction, drawing and destruction all need
 * the same GL context current.
 */
#include "platform/gles2/raw_quad_drawer.h"

#include <GLES2/gl2.h>

#include "platform/gles2/quad_program.h"

#include <cstdint>

namespace platform::gles2 {

RawQuadDrawer::RawQuadDrawer(const engine::Texture& t) {
    // The renderer's own program, so the floor draws exactly the same pixels.
    program_ = linkQuadProgram();
    pos_ = glGetAttribLocation(program_, "a_position");
    uv_ = glGetAttribLocation(program_, "a_uv");
    color_ = glGetAttribLocation(program_, "a_color");
    proj_ = glGetUniformLocation(program_, "u_projection");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Only level 0 is uploaded, so the minifying filter must not use mipmaps: GL's default one
    // would leave the texture incomplete and sampled as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.getPixelsWide(), t.getPixelsHigh(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, t.getPixels().data());
    uintIndices_ = hasGLExtension("GL_OES_element_index_uint");
}

RawQuadDrawer::~RawQuadDrawer() {
    glDeleteTextures(1, &texture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteProgram(program_);
}

void RawQuadDrawer::draw(const std::vector<engine::Quad>& quads, int vw, int vh,
                         engine::Size design) {
    glViewport(0, 0, vw, vh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Reset before the early return, so drawCalls() reports 0 when only the clear happened.
    calls_ = 0;
    if (quads.empty() || !uintIndices_)
        return;
    glUseProgram(program_);
    // Maps design units to clip space: with a width of 768, x = 0 gives -1, 384 gives 0 and 768
    // gives 1.
    glUniform4f(proj_, 2.0f / design.width, 2.0f / design.height, -1.0f, -1.0f);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glEnable(GL_BLEND);
    // These factors expect colours already multiplied by their alpha.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(engine::Quad)),
                 quads.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    // Indices depend only on a quad's position in the list, so a longer buffer also serves shorter
    // lists. Quad 1 has b = 4 and gets 4, 5, 6, 6, 5, 7.
    if (quads.size() > indexedQuads_) {
        std::vector<std::uint32_t> idx;
        idx.reserve(quads.size() * 6);
        for (std::uint32_t b = 0; b < quads.size() * 4; b += 4) {
            idx.insert(idx.end(), {b, b + 1, b + 2, b + 2, b + 1, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        indexedQuads_ = quads.size();
    }
    constexpr auto stride = static_cast<GLsizei>(sizeof(engine::QuadVertex));
    glEnableVertexAttribArray(static_cast<GLuint>(pos_));
    glEnableVertexAttribArray(static_cast<GLuint>(uv_));
    glEnableVertexAttribArray(static_cast<GLuint>(color_));
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER, so vbo_ must still be bound
    // here; the last argument is a byte offset into it.
    glVertexAttribPointer(static_cast<GLuint>(pos_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::QuadVertex, x)));
    glVertexAttribPointer(static_cast<GLuint>(uv_), 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::QuadVertex, u)));
    glVertexAttribPointer(static_cast<GLuint>(color_), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(engine::QuadVertex, rgba)));
    // The floor assumes 32-bit indices (all desktop and WebGL 1 GPUs); the
    // batched renderer also copes without them.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads.size() * 6), GL_UNSIGNED_INT, nullptr);
    calls_ = 1;
}

}  // namespace platform::gles2
