#include "platform/sdl/desktop_session.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/assets/texture.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/services/key_value_store.h"
#include "platform/host_services.h"
#include "platform/sdl/desktop_platform_services.h"
#include "platform/sdl/leak_check_support.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_window_view.h"

namespace platform::sdl {
namespace {

using engine::Director;

// The game's picture is 3:5: the screens squash their layers to suit
// phone-shaped screens, so this shape shows the art undistorted. A
// screenshot is that shape at design width, the 1x size of the content.
constexpr int kShotWidth = 768;
constexpr int kShotHeight = 1280;
// Above about 1.5 times the 1x size, images are drawn from the 2x content.
constexpr double kDenseAbove = 1.5;
// Plum, the art's outline colour: the picture sits in it like in a frame.
constexpr float kBorder[3] = {0x4A / 255.0f, 0x33 / 255.0f, 0x50 / 255.0f};

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", or both: where the window was
// to open, for the one line that says it could not.
std::string displaysNamed() {
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const std::string v = envValue(name); !v.empty())
            named += (named.empty() ? "" : " or ") + std::string(name) + "=" + v;
    }
    return named.empty() ? "SDL_VIDEODRIVER=" + envValue("SDL_VIDEODRIVER") : named;
}

// How long an X display may take to answer before the game gives up on it.
constexpr std::chrono::seconds kDisplayAnswerTime{5};

// Drivers that draw where nobody sees: SDL falls back to them when no
// display answers, and a window there would run unseen for ever.
bool drawsNowhere(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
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
#if defined(__GLIBC__)
    // Decoded images and texture pages come and go in blocks of megabytes.
    // Served from mappings of their own they go back to the system when
    // freed, instead of raising glibc's threshold for that and leaving the
    // next screen's blocks to fragment its heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    const bool screenshot = options.screenshotPath.has_value();
    // A window nobody can see would run forever: without a display only an
    // offscreen run (asked for, or a screenshot) goes on. A video driver
    // named in SDL_VIDEODRIVER (a framebuffer console, say) is SDL's to try.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool namedDriver = driver && *driver;
    if (!options.offscreen && !screenshot && !hasDisplay() && !namedDriver) {
        error_ =
            "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "use --headless, --screenshot FILE or --offscreen";
        return;
    }
    const bool offscreen = options.offscreen || (screenshot && !hasDisplay());
    const bool window = !offscreen && !screenshot;
    if (offscreen) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else if (window && !namedDriver) {
        // Only the kind of display named is tried: SDL would otherwise go
        // on to others, down to its offscreen driver.
        const bool x11 = !envValue("DISPLAY").empty(),
                   wayland = !envValue("WAYLAND_DISPLAY").empty();
        if (x11 != wayland)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 ? "x11" : "wayland");
    }
    // Touch screens send finger events; the mouse copies SDL would make of
    // them would be a second touch.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL's own handlers would only queue a quit event, which nothing reads
    // while SDL_Init waits for a display: until the window exists the
    // signals keep their default action, then quitOnSignal_ takes them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const std::string noWindow = "cannot open a window on " + displaysNamed();
    const char* tryInstead = "; use --headless, --screenshot FILE or --offscreen";
    const bool x11Tried = !offscreen && !envValue("DISPLAY").empty() &&
                          (!namedDriver || std::strcmp(driver, "x11") == 0);
    if (x11Tried &&
        probeXDisplay(envValue("DISPLAY"), kDisplayAnswerTime) == DisplayAnswer::Silent) {
        error_ = noWindow + " (it did not answer within " +
                 std::to_string(kDisplayAnswerTime.count()) + " s)" + tryInstead;
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error_ = (window ? noWindow + " (" + SDL_GetError() + ")" + tryInstead
                         : std::string("cannot start SDL video: ") + SDL_GetError());
        return;
    }
    sdlStarted_ = true;
    if (window && drawsNowhere(SDL_GetCurrentVideoDriver())) {
        error_ = noWindow + " (only SDL's " + SDL_GetCurrentVideoDriver() + " driver started)" +
                 tryInstead;
        return;
    }

    app_.initGLContextAttrs();
    const engine::GLContextAttrs attrs = engine::GLView::getGLContextAttrs();
    const auto askForContext = [&attrs] {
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
    };
    askForContext();

    int w = kShotWidth, h = kShotHeight;
    if (options.size) {
        w = std::max(1, options.size->first);
        h = std::max(1, options.size->second);
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (screenshot) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        if (!options.size)
            initialWindowSize(w, h);
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // On X11 SDL makes a GLES context through GLX unless told otherwise.
    // GLX cannot say whether a window's back buffer keeps its picture over
    // a swap; EGL can (see BackBuffer), and then only what changed is
    // drawn. So EGL first, and GLX when EGL makes no window or context.
    // SDL_VIDEO_X11_FORCE_EGL in the environment decides instead.
    const bool eglFirst = options.partialRedraw &&
                          std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0 &&
                          !std::getenv("SDL_VIDEO_X11_FORCE_EGL");
    const auto openWindow = [&] {
        window_ = SDL_CreateWindow("Glintvale", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, flags);
        if (window_)
            context_ = SDL_GL_CreateContext(window_);
    };
    if (eglFirst) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        openWindow();
        if (!context_) {
            engine::logInfo(std::string("desktop: no EGL context on X11 (") + SDL_GetError() +
                            "), GLX instead");
            if (window_)
                SDL_DestroyWindow(window_);
            window_ = nullptr;
            // SDL's video part keeps to EGL once it tried it: it starts
            // again, and the context is asked for anew.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                error_ = std::string("cannot start SDL video again for GLX: ") + SDL_GetError();
                return;
            }
            askForContext();
        }
    }
    if (!window_)
        openWindow();
    if (!window_) {
        error_ = std::string("cannot open a window: ") + SDL_GetError();
        return;
    }
    if (!context_) {
        error_ = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
        return;
    }
    SDL_GL_MakeCurrent(window_, context_);
    keepGlDriverLoadedForLeakChecks();
    if (options.partialRedraw)
        backBuffer_.useCurrentContext();
    // A visible window steps on the wall clock and presents as often as the
    // display lets it; offscreen runs step once a frame, unpaced.
    vsync_ = window && SDL_GL_SetSwapInterval(1) == 0;
    if (!window)
        SDL_GL_SetSwapInterval(0);
    clock_ = options.clock;
    if (!clock_ && window) {
        wallClock_ = std::make_unique<engine::SteadyFrameClock>();
        clock_ = wallClock_.get();
    }
    wait_ = options.wait ? options.wait : [](double seconds) {
        SDL_Delay(static_cast<Uint32>(std::ceil(seconds * 1000)));
    };
    quitOnSignal_.emplace();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    engine::logInfo("desktop: " + gles2::Gles2Renderer::glRendererString() + " (video driver " +
                    SDL_GetCurrentVideoDriver() + "), window " + std::to_string(w) + "x" +
                    std::to_string(h) + ", drawable " + std::to_string(dw) + "x" +
                    std::to_string(dh) + (vsync_ ? ", vsync" : "") + ", back buffer " +
                    backBuffer_.method());

    renderer_ = std::make_unique<gles2::Gles2Renderer>();
    maxTextureSize_ = gles2::Gles2Renderer::maxTextureSize();
    renderer_->setBorderColour(kBorder[0], kBorder[1], kBorder[2]);
    if (screenshot) {
        target_ = std::make_unique<OffscreenTarget>(w, h);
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
    services_ = std::make_unique<DesktopPlatformServices>("xdg-open", window);
    director->setPlatformServices(services_.get());
    platform::setHostBridge(&bridge_);

    if (options.replay) {
        player_ = ScriptPlayer(*options.replay);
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
    stepper_ = engine::FixedStep(director->getAnimationInterval());
    ok_ = true;
}

DesktopSession::~DesktopSession() {
    auto* director = Director::getInstanceIfExists();
    if (director) {
        if (store_)
            director->getKeyValueStore()->flush();
        if (director->getOpenGLView() == view_.get() && view_)
            view_->detach();
    }
    detachHostServices(renderer_.get(), audio_.get(), store_.get(), services_.get());
    if (&platform::hostBridge() == &bridge_)
        platform::setHostBridge(nullptr);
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
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (target_) {
        // The picture is the offscreen target's, whatever the window is.
        ww = dw = target_->width();
        wh = dh = target_->height();
    }
    geometry_ = letterbox(ww, wh, dw, dh, kShotWidth, kShotHeight);
    if (view_) {
        view_->setFrameSize(
            {static_cast<float>(geometry_.picW()), static_cast<float>(geometry_.picH())});
    }
    if (renderer_) {
        renderer_->setViewport(geometry_.drawableW, geometry_.drawableH, geometry_.pictureX,
                               geometry_.pictureY, geometry_.picW(), geometry_.picH());
    }
    // Large pictures draw from the 2x content, where the GL can hold its
    // biggest images (a 2x background is 1536 × 2560).
    const bool dense = geometry_.picH() > kDenseAbove * kShotHeight && maxTextureSize_ >= 4096;
    Director::getInstance()->getTextureCache()->setContentScale(dense ? 2 : 1);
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
                Director::getInstance()->invalidatePicture();
                pictureLost_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The window system lost what was shown: draw it again even
                // on a still screen, and whole.
                Director::getInstance()->invalidatePicture();
                pictureLost_ = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!background_ && !target_) {
                    for (const InputEvent& e : translator_.translate(ev, geometry_, *view_, frame_))
                        apply(e);
                    background_ = true;
                    app_.applicationDidEnterBackground();
                }
                return;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                Director::getInstance()->invalidatePicture();
                pictureLost_ = true;
                if (background_) {
                    background_ = false;
                    app_.applicationWillEnterForeground();
                    if (clock_)
                        stepper_.restart(clock_->now());  // the pause is not caught up
                }
                return;
            default:
                break;
        }
    }
    for (const InputEvent& e : translator_.translate(ev, geometry_, *view_, frame_)) apply(e);
}

void DesktopSession::finish(int status) {
    if (done_)
        return;
    done_ = true;
    status_ = status;
    if (screenshotFrame_ && !shotTried_) {
        // A run that was to end in a picture and ended before it failed.
        engine::logWarning("screenshot: the run ended after " + std::to_string(frame_) +
                           " frames, before its picture at frame " +
                           std::to_string(*screenshotFrame_) + "; " +
                           options_.screenshotPath->string() + " not written");
        status_ = 1;
    }
    // The recording is whole under its name, or not there and said so.
    if (std::string why; !recorder_.close(why)) {
        engine::logWarning("record: " + why);
        status_ = 1;
    }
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

bool DesktopSession::stepOnce() {
    if (replaying_) {
        for (const InputEvent& e : player_.take(frame_)) apply(e);
    }
    auto* director = Director::getInstance();
    director->advance(static_cast<float>(director->getAnimationInterval()));
    ++frame_;
    recorder_.flush();
    services_->pollOpeners();
    if (services_->exitRequested()) {
        finish(services_->exitStatus());
    } else if (director->isEnded()) {
        finish(0);
    } else if (frameLimit_ && frame_ >= *frameLimit_) {
        finish(0);
    }
    // A screenshot shows exactly its frame, so stepping stops there.
    return !done_ && !(screenshotFrame_ && frame_ >= *screenshotFrame_);
}

bool DesktopSession::runFrame() {
    if (!ok_ || done_)
        return false;
    SDL_Event ev;
    if (QuitOnSignal::requested())
        finish(0);
    while (!done_ && SDL_PollEvent(&ev)) handle(ev);
    while (!done_ && background_) {
        // Nothing is stepped or drawn (nor counted) until the window is back.
        if (SDL_WaitEventTimeout(&ev, 100))
            handle(ev);
        if (QuitOnSignal::requested())
            finish(0);
    }
    if (done_)
        return false;

    int steps = 1;
    if (clock_) {
        stepper_.setInterval(Director::getInstance()->getAnimationInterval());
        steps = stepper_.due(clock_->now());
        if (steps == 0) {
            // Nothing has moved since the last picture: idle until it will.
            wait_(stepper_.untilNext(clock_->now()));
            return true;
        }
    }
    for (int i = 0; i < steps && stepOnce(); ++i) {
    }
    // The picture of the last step, even when the run ends with it (the
    // exit popup's yes shows nothing new, but a screenshot needs it). When
    // nothing changed the last picture still stands: nothing is drawn or
    // presented, and the loop idles until the next step is due.
    if (!done_ || screenshotFrame_) {
        auto* director = Director::getInstance();
        const bool shot = screenshotFrame_ && frame_ >= *screenshotFrame_;
        // A screenshot is always a picture drawn whole.
        renderer_->setTargetAge(shot || pictureLost_ ? 0 : targetAge());
        if (shot)
            director->drawScene();
        if (shot || director->drawSceneIfChanged()) {
            pictureLost_ = false;
            ++presented_;
            giveBackFreedMemory();
        }
        // The sound device is looked for once the first picture is up: a
        // search that finds none costs tens of milliseconds.
        if (presented_ > 0)
            audio_->openDevice();
    }
    if (!done_ && screenshotFrame_ && frame_ >= *screenshotFrame_) {
        shotTried_ = true;
        finish(takeScreenshot() ? 0 : 1);
    }
    if (done_) {
        store_->flush();
        return false;
    }
    return true;
}

int DesktopSession::targetAge() const {
    if (!options_.partialRedraw)
        return 0;
    // The screenshot target is a texture of ours: nothing swaps it away.
    if (target_)
        return 1;
    return backBuffer_.age();
}

void DesktopSession::giveBackFreedMemory() {
#if defined(__GLIBC__)
    // A fresh page layout (a screen change) frees the old pages and the
    // images decoded for the upload; glibc keeps such blocks in its heap
    // unless asked, so the resident size would stay at the change's peak.
    const int repacks = renderer_->lastFrame().repacks;
    if (repacks != repacksSeen_) {
        repacksSeen_ = repacks;
        malloc_trim(0);
    }
#endif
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
