#include "platform/sdl/gles_window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace platform::sdl {

struct GlesWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    PFNEGLCREATESYNCKHRPROC createSync = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC clientWait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroySync = nullptr;
    EGLSyncKHR previous = EGL_NO_SYNC_KHR;
    bool fences = false;
};

GlesWindow::GlesWindow(const std::string& title, int width, int height, bool offscreen)
    : impl_(std::make_unique<Impl>()) {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    if (offscreen || !((x && *x) || (w && *w)))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_OPENGL);
    if (impl_->window)
        impl_->context = SDL_GL_CreateContext(impl_->window);
    if (!impl_->context) {
        error_ = SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    // Only a context made through EGL has an EGL display to fence on.
    impl_->display = eglGetCurrentDisplay();
    if (impl_->display != EGL_NO_DISPLAY) {
        const char* ext = eglQueryString(impl_->display, EGL_EXTENSIONS);
        if (ext && std::strstr(ext, "EGL_KHR_fence_sync")) {
            impl_->createSync =
                reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
            impl_->clientWait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(
                eglGetProcAddress("eglClientWaitSyncKHR"));
            impl_->destroySync =
                reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
            impl_->fences = impl_->createSync && impl_->clientWait && impl_->destroySync;
        }
    }
    ok_ = true;
}

GlesWindow::~GlesWindow() {
    if (impl_->previous != EGL_NO_SYNC_KHR)
        impl_->destroySync(impl_->display, impl_->previous);
    if (impl_->context)
        SDL_GL_DeleteContext(impl_->context);
    if (impl_->window)
        SDL_DestroyWindow(impl_->window);
    SDL_Quit();
}

bool GlesWindow::setVsync(bool on) {
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void GlesWindow::swap() {
    SDL_GL_SwapWindow(impl_->window);
}

void GlesWindow::waitForPreviousFrame() {
    if (!impl_->fences) {
        glFinish();
        return;
    }
    EGLSyncKHR now = impl_->createSync(impl_->display, EGL_SYNC_FENCE_KHR, nullptr);
    glFlush();
    if (impl_->previous != EGL_NO_SYNC_KHR) {
        impl_->clientWait(impl_->display, impl_->previous, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR,
                          EGL_FOREVER_KHR);
        impl_->destroySync(impl_->display, impl_->previous);
    }
    impl_->previous = now;
}

const char* GlesWindow::syncMethod() const {
    return impl_->fences ? "egl-fence" : "glFinish";
}

const char* GlesWindow::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

}  // namespace platform::sdl
