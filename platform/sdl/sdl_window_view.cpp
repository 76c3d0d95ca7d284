/*
 * Presents the engine's frames on an SDL window; after detach() a new title is still stored, but
 * the window is left alone.
 */
#include "platform/sdl/sdl_window_view.h"

namespace platform::sdl {

SdlWindowView* SdlWindowView::create(SDL_Window* window, const std::string& title) {
    auto* v = new SdlWindowView(window);
    v->setTitle(title);
    v->autorelease();
    return v;
}

void SdlWindowView::setTitle(const std::string& title) {
    title_ = title;
    if (window_)
        SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindowView::swapBuffers() {
    if (!window_)
        return;
    if (presenting_)
        SDL_GL_SwapWindow(window_);
    // Runs when not presenting too, so offscreen frames cannot queue up either.
    fence_.afterFrame();
}

void SdlWindowView::detach() {
    fence_.reset();
    window_ = nullptr;
}

}  // namespace platform::sdl
