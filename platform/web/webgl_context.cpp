/*
 * Turns the engine's buffer attributes into a current WebGL context, which the host needs before
 * it makes its renderer, and measures the canvas in pixels.
 */
#include "platform/web/webgl_context.h"

#include <emscripten/html5.h>

namespace platform::web {

bool createWebGLContext(const engine::GLContextAttrs& attrs, bool keepPicture, std::string& error) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    // WebGL takes only yes or no for each of these buffers, so 16 and 24 depth bits ask for the
    // same thing.
    a.alpha = attrs.alphaBits > 0;
    a.depth = attrs.depthBits > 0;
    a.stencil = attrs.stencilBits > 0;
    a.antialias = attrs.multisamplingCount > 0;
    a.premultipliedAlpha = true;  // the renderer draws premultiplied colour
    a.preserveDrawingBuffer = keepPicture;
    a.majorVersion = 1;
    a.minorVersion = 0;
    a.enableExtensionsByDefault = true;  // OES_element_index_uint among them
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &a);
    if (context <= 0) {
        error = "this browser gives no WebGL";
        return false;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the WebGL context cannot be made current";
        return false;
    }
    return true;
}

void canvasPixelSize(int& width, int& height) {
    width = height = 0;
    emscripten_get_canvas_element_size(kCanvas, &width, &height);
    // A canvas that has collapsed or gave no size counts as 1 × 1, so the viewport and frame size
    // are never empty.
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
}

}  // namespace platform::web
