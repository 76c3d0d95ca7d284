#include "platform/sdl/desktop_session.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assets/texture.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/services/key_value_store.h"
#include "platform/sdl/desktop_platform_services.h"
#include "platform/sdl/leak_check_support.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_window_view.h"

namespace platform::sdl {
namespace {

using engine::Director;

// A screenshot is the 3:5 window shape at design width.
constexpr int kShotWidth = 768;
constexpr int kShotHeight = 1280;

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Portrait, 3:5, as large as the usable display area allows less a margin:
// the screens squash their layers to suit phone-shaped screens, so this
// shape shows the art undistorted.
void initialWindowSize(int& w, int& h) {
    SDL_Rect usable{0, 0, 1080, 1920};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        usable = {0, 0, 1080, 1920};
    constexpr int margin = 40;
    int height = std::max(usable.h - margin, 200);
    height = std::min(height, (usable.w - margin) * 5 / 3);
    height = std::max(height - height % 5, 200);
    h = height;
    w = height * 3 / 5;
}

}  // namespace

DesktopSession::DesktopSession(engine::Application& app, const DesktopOptions& options)
    : app_(app), options_(options) {
    const bool screenshot = options.screenshotPath.has_value();
    const bool offscreen = options.offscreen || !hasDisplay();
    if (offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touch screens send finger events; the mouse copies SDL would make of
    // them would be a second touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = std::string("cannot start SDL video: ") + SDL_GetError();
        return;
    }
    sdlStarted_ = true;

    app_.initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attrs.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attrs.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attrs.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attrs.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attrs.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attrs.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, attrs.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, attrs.multisamplingCount);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int w = kShotWidth, h = kShotHeight;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (screenshot) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        initialWindowSize(w, h);
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ =
        SDL_CreateWindow("Glintvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error_ = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    keepGlDriverLoadedForLeakChecks();
    paced_ = !offscreen && !screenshot;
    vsync_ = paced_ && SDL_GL_SetSwapInterval(1) == 0;
    if (!paced_)
        SDL_GL_SetSwapInterval(0);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    engine::logInfo("desktop: " + gles2::Gles2Renderer::glRendererString() + " (video driver " +
                    SDL_GetCurrentVideoDriver() + "), window " + std::to_string(w) + "x" +
                    std::to_string(h) + ", drawable " + std::to_string(dw) + "x" +
                    std::to_string(dh) + (vsync_ ? ", vsync" : ""));

    renderer_ = std::make_unique<gles2::Gles2Renderer>();
    if (screenshot) {
        target_ = std::make_unique<OffscreenTarget>(kShotWidth, kShotHeight);
        if (!target_->isComplete()) {
            error_ = "cannot render offscreen: framebuffer incomplete";
            return;
        }
    }
    view_ = SdlWindowView::create(window_, "Glintvale");
    view_->setPresenting(!screenshot);
    updateGeometry();

    auto* director = Director::getInstance();
    director->getTextureCache()->setKeepPixels(true);
    director->setRenderer(renderer_.get());
    audio_ = std::make_unique<MixerAudio>();
    director->setAudio(audio_.get());
    store_ = options.storePath.empty() ? std::make_unique<engine::KeyValueStore>()
                                       : std::make_unique<engine::KeyValueStore>(options.storePath);
    director->setKeyValueStore(store_.get());
    services_ = std::make_unique<DesktopPlatformServices>("xdg-open", !offscreen && !screenshot);
    director->setPlatformServices(services_.get());

    if (options.replayPath) {
        auto script = loadInputScript(options.replayPath->string(), error_);
        if (!script) {
            error_ = "cannot replay " + options.replayPath->string() + ": " + error_;
            return;
        }
        player_ = ScriptPlayer(std::move(*script));
        replaying_ = true;
    }
    if (options.recordPath) {
        std::string why;
        if (!recorder_.open(*options.recordPath, "Glintvale input recording (design units)", why)) {
            error_ = why;
            return;
        }
    }
    if (options.frames) {
        frameLimit_ = replaying_ ? player_.lastFrame() + 1 + *options.frames : *options.frames;
    }

    // The application asks for its view by title; it gets this window.
    SdlWindowView* view = view_.get();
    engine::GLView::setFactory([view](const std::string& title) -> engine::GLView* {
        view->setTitle(title);
        return view;
    });
    director->setOpenGLView(nullptr);
    app_.applicationDidFinishLaunching();
    if (director->getOpenGLView() != view_.get())
        director->setOpenGLView(view_.get());
    updateGeometry();

    if (screenshot) {
        const double interval = director->getAnimationInterval();
        screenshotFrame_ = static_cast<std::uint64_t>(
            std::max(1.0, std::round(options.screenshotAfter / interval)));
    }
    nextDeadline_ = SDL_GetPerformanceCounter();
    ok_ = true;
}

DesktopSession::~DesktopSession() {
    auto* director = Director::getInstanceIfExists();
    if (director) {
        if (store_)
            director->getKeyValueStore()->flush();
        if (director->getOpenGLView() == view_.get() && view_)
            view_->detach();
        if (director->getRenderer() == renderer_.get())
            director->setRenderer(nullptr);
        if (director->getAudio() == audio_.get())
            director->setAudio(nullptr);
        if (director->getKeyValueStore() == store_.get())
            director->setKeyValueStore(nullptr);
        if (director->getPlatformServices() == services_.get()) {
            director->setPlatformServices(nullptr);
        }
    }
    engine::GLView::setFactory(nullptr);
    recorder_.flush();
    if (view_)
        view_->detach();
    target_.reset();
    renderer_.reset();  // needs the context still current
    audio_.reset();
    if (context_)
        SDL_GL_DeleteContext(context_);
    if (window_)
        SDL_DestroyWindow(window_);
    if (sdlStarted_)
        SDL_Quit();
}

void DesktopSession::updateGeometry() {
    SDL_GetWindowSize(window_, &geometry_.windowW, &geometry_.windowH);
    SDL_GL_GetDrawableSize(window_, &geometry_.drawableW, &geometry_.drawableH);
    geometry_.windowW = std::max(1, geometry_.windowW);
    geometry_.windowH = std::max(1, geometry_.windowH);
    int w = std::max(1, geometry_.drawableW), h = std::max(1, geometry_.drawableH);
    if (target_) {
        // The picture is the offscreen target's, whatever the window is.
        w = target_->width();
        h = target_->height();
        geometry_ = {w, h, w, h};
    }
    if (view_)
        view_->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    if (renderer_)
        renderer_->setViewport(w, h);
}

void DesktopSession::apply(const InputEvent& event) {
    recorder_.record(event);
    injector_.apply(event);
}

void DesktopSession::handle(const SDL_Event& ev) {
    if (ev.type == SDL_QUIT) {
        finish(0);
        return;
    }
    if (ev.type == SDL_WINDOWEVENT) {
        switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateGeometry();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!background_ && !target_) {
                    if (auto e = translator_.translate(ev, geometry_, *view_, frame_))
                        apply(*e);
                    background_ = true;
                    app_.applicationDidEnterBackground();
                }
                return;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                if (background_) {
                    background_ = false;
                    app_.applicationWillEnterForeground();
                    nextDeadline_ = SDL_GetPerformanceCounter();
                }
                return;
            default:
                break;
        }
    }
    if (auto e = translator_.translate(ev, geometry_, *view_, frame_))
        apply(*e);
}

void DesktopSession::finish(int status) {
    if (done_)
        return;
    done_ = true;
    status_ = status;
}

bool DesktopSession::takeScreenshot() {
    const std::vector<std::uint8_t> pixels = target_->readPixels();
    std::string why;
    if (!writePng(*options_.screenshotPath, target_->width(), target_->height(), pixels, why)) {
        engine::logWarning("screenshot: " + why);
        return false;
    }
    engine::logInfo("screenshot: " + options_.screenshotPath->string() + " after " +
                    std::to_string(frame_) + " frames");
    return true;
}

void DesktopSession::pace() {
    if (!paced_ || vsync_)
        return;
    const double interval = Director::getInstance()->getAnimationInterval();
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    nextDeadline_ += static_cast<std::uint64_t>(interval * static_cast<double>(freq));
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (nextDeadline_ > now) {
        SDL_Delay(static_cast<Uint32>((nextDeadline_ - now) * 1000 / freq));
    } else if (now - nextDeadline_ > freq / 4) {
        nextDeadline_ = now;  // fell far behind (a debugger, a stall): start afresh
    }
}

bool DesktopSession::runFrame() {
    if (!ok_ || done_)
        return false;
    SDL_Event ev;
    while (!done_ && SDL_PollEvent(&ev)) handle(ev);
    while (!done_ && background_) {
        // Nothing is stepped or drawn (nor counted) until the window is back.
        if (SDL_WaitEventTimeout(&ev, 100))
            handle(ev);
    }
    if (done_)
        return false;

    if (replaying_) {
        for (const InputEvent& e : player_.take(frame_)) apply(e);
    }
    auto* director = Director::getInstance();
    director->step(static_cast<float>(director->getAnimationInterval()));
    ++frame_;
    recorder_.flush();

    if (screenshotFrame_ && frame_ >= *screenshotFrame_) {
        finish(takeScreenshot() ? 0 : 1);
    } else if (services_->exitRequested()) {
        finish(services_->exitStatus());
    } else if (director->isEnded()) {
        finish(0);
    } else if (frameLimit_ && frame_ >= *frameLimit_) {
        finish(0);
    }
    if (done_) {
        store_->flush();
        return false;
    }
    pace();
    return true;
}

int runDesktop(engine::Application& app, const DesktopOptions& options) {
    DesktopSession session(app, options);
    if (!session.ok()) {
        engine::logWarning("desktop: " + session.error());
        return 1;
    }
    while (session.runFrame()) {
    }
    return session.exitStatus();
}

}  // namespace platform::sdl
