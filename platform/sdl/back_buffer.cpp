/*
 * Works out once, from the current EGL surface, how much of the last picture survives a swap, and
 * answers from that afterwards. useCurrentContext() tries a single buffer first, then buffer age,
 * then a preserved swap; where none holds, the kind stays Unknown and age() gives 0. Only buffer
 * age is asked of EGL again at each call, through the handles kept here, so a new context or
 * surface needs useCurrentContext() again.
 */
#include "platform/sdl/back_buffer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace platform::sdl {

void BackBuffer::useCurrentContext() {
    kind_ = Kind::Unknown;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE)
        return;  // a GLX context, or none
    display_ = display;
    surface_ = surface;
    EGLint configId = 0, count = 0, surfaceType = 0;
    EGLConfig config = nullptr;
    if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &configId))
        return;
    // A config ID names one config and makes eglChooseConfig ignore other attributes, so one slot
    // is enough.
    const EGLint byId[] = {EGL_CONFIG_ID, configId, EGL_NONE};
    if (!eglChooseConfig(display, byId, &config, 1, &count) || count != 1 ||
        !eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType))
        return;
    // A config that makes nothing but pbuffers made a pbuffer: its swap
    // does nothing (its render buffer reads "back" all the same).
    if (!(surfaceType & EGL_WINDOW_BIT) && (surfaceType & EGL_PBUFFER_BIT)) {
        kind_ = Kind::SingleBuffer;
        return;
    }
    EGLint buffer = 0;
    if (eglQuerySurface(display, surface, EGL_RENDER_BUFFER, &buffer) &&
        buffer == EGL_SINGLE_BUFFER) {
        kind_ = Kind::SingleBuffer;
        return;
    }
    const char* ext = eglQueryString(display, EGL_EXTENSIONS);
    if (ext && std::strstr(ext, "EGL_EXT_buffer_age")) {
        kind_ = Kind::BufferAge;
        return;
    }
    // Without this bit in the config, EGL refuses the preserved swap behaviour.
    if (!(surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT))
        return;
    EGLint behaviour = 0;
    // The setting is read back, and counts only if the surface reports it.
    if (eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
        eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
        behaviour == EGL_BUFFER_PRESERVED)
        kind_ = Kind::Preserved;
}

int BackBuffer::age() const {
    switch (kind_) {
        case Kind::SingleBuffer:
        case Kind::Preserved:
            return 1;
        case Kind::BufferAge: {
            EGLint age = 0;
            if (!eglQuerySurface(static_cast<EGLDisplay>(display_),
                                 static_cast<EGLSurface>(surface_), EGL_BUFFER_AGE_EXT, &age))
                return 0;
            // EGL gives 0 for undefined contents; two buffers swapped in turn typically give 2.
            return age > 0 ? age : 0;
        }
        case Kind::Unknown:
            break;
    }
    return 0;
}

const char* BackBuffer::method() const {
    switch (kind_) {
        case Kind::BufferAge:
            return "buffer-age";
        case Kind::Preserved:
            return "preserved";
        case Kind::SingleBuffer:
            return "single-buffer";
        case Kind::Unknown:
            break;
    }
    return "unknown";
}

}  // namespace platform::sdl
