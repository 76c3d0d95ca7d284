/*
 * Keeps the CPU from running far ahead of the GPU: after each frame it queues a fence and waits
 * for the one left by the frame before. Without EGL fence sync it calls glFinish, which waits for
 * the current frame as well. The lookup needs the GL context current and happens on the first
 * afterFrame, or earlier through useCurrentContext.
 */
#include "platform/sdl/frame_fence.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

namespace platform::sdl {

struct FrameFence::Impl {
    bool looked = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    EGLSyncKHR previous = EGL_NO_SYNC_KHR;
    bool fences = false;

    void lookUp() {
        looked = true;
        // Only a context made through EGL has an EGL display to fence on
        // (a GLX one has none).
        display = eglGetCurrentDisplay();
        if (display == EGL_NO_DISPLAY)
            return;
        const char* ext = eglQueryString(display, EGL_EXTENSIONS);
        if (!ext || !std::strstr(ext, "EGL_KHR_fence_sync"))
            return;
        createSync =
            reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        clientWait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(
            eglGetProcAddress("eglClientWaitSyncKHR"));
        destroySync =
            reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        // With any one of the three missing, afterFrame stays on glFinish.
        fences = createSync && clientWait && destroySync;
    }
};

FrameFence::FrameFence() : impl_(std::make_unique<Impl>()) {}

FrameFence::~FrameFence() {
    reset();
}

void FrameFence::useCurrentContext() {
    impl_->lookUp();
}

void FrameFence::afterFrame() {
    Impl& m = *impl_;
    if (!m.looked)
        m.lookUp();
    if (!m.fences) {
        glFinish();
        return;
    }
    // After frame 5 this fences frame 5, then waits for frame 4's fence; the first call has
    // nothing to wait for.
    EGLSyncKHR now = m.createSync(m.display, EGL_SYNC_FENCE_KHR, nullptr);
    glFlush();
    if (m.previous != EGL_NO_SYNC_KHR) {
        m.clientWait(m.display, m.previous, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        m.destroySync(m.display, m.previous);
    }
    m.previous = now;
}

// Drops the outstanding fence without waiting for it, so the next afterFrame starts afresh.
void FrameFence::reset() {
    Impl& m = *impl_;
    if (m.previous != EGL_NO_SYNC_KHR && m.destroySync)
        m.destroySync(m.display, m.previous);
    m.previous = EGL_NO_SYNC_KHR;
}

// Answers "glFinish" until a lookup has found fences.
const char* FrameFence::method() const {
    return impl_->fences ? "egl-fence" : "glFinish";
}

}  // namespace platform::sdl
