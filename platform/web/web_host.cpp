#include "platform/web/web_host.h"

#include <algorithm>

#include "engine/assets/texture.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/services/key_value_store.h"
#include "platform/gles2/gles2_renderer.h"
#include "platform/host_services.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_services.h"
#include "platform/web/webgl_context.h"

extern "C" {
void glintvale_store_save(const char* text);
void glintvale_first_frame();
void glintvale_leave();
int glintvale_has_1x();
}

namespace platform::web {

using engine::Director;

// The 1x picture is 768 × 1280 (the 3:5 shape at design width).
constexpr int kPictureHeight = 1280;
constexpr double kDenseAbove = 1.5;

CanvasView* CanvasView::create(const std::string& title) {
    auto* v = new CanvasView();
    v->title_ = title;
    v->autorelease();
    return v;
}

WebHost::WebHost(engine::Application& app, WebOptions options)
    : app_(app), options_(std::move(options)) {}

WebHost::~WebHost() {
    detachHostServices(renderer_.get(), audio_.get(), store_.get(), services_.get());
    engine::GLView::setFactory(nullptr);
    setHostBridge(nullptr);
}

bool WebHost::start(std::string& error) {
    app_.initGLContextAttrs();
    // The canvas keeps its picture: an animated frame draws again only
    // where it changed (see draw()).
    if (!createWebGLContext(engine::GLView::getGLContextAttrs(), true, error))
        return false;
    engine::logInfo("web: " + gles2::Gles2Renderer::glRendererString());
    renderer_ = std::make_unique<gles2::Gles2Renderer>();
    maxTextureSize_ = gles2::Gles2Renderer::maxTextureSize();
    view_ = CanvasView::create("Glintvale");
    updateSize();

    auto* director = Director::getInstance();
    director->getTextureCache()->setKeepPixels(true);
    director->setRenderer(renderer_.get());
    audio_ = std::make_unique<WebAudio>();
    director->setAudio(audio_.get());
    store_ = std::make_unique<engine::KeyValueStore>(options_.storePath);
    // The page's file system is gone at the next visit: every write is
    // copied, whole, into IndexedDB.
    store_->setWriteObserver([](const std::string& text) { glintvale_store_save(text.c_str()); });
    director->setKeyValueStore(store_.get());
    services_ = std::make_unique<WebPlatformServices>();
    director->setPlatformServices(services_.get());
    // A browser has no host part: no ads, and the promotion call asks for
    // the exit popup, as on the desktop.
    setHostBridge(&bridge_);

    if (options_.script) {
        player_ = ScriptPlayer(std::move(*options_.script));
        replaying_ = true;
    }
    if (options_.frames)
        frameLimit_ = replaying_ ? player_.lastFrame() + 1 + *options_.frames : *options_.frames;
    if (options_.holdAt && *options_.holdAt > 0)
        holdAt_ = options_.holdAt;

    CanvasView* view = view_.get();
    engine::GLView::setFactory([view](const std::string&) -> engine::GLView* { return view; });
    director->setOpenGLView(nullptr);
    app_.applicationDidFinishLaunching();
    if (director->getOpenGLView() != view_.get())
        director->setOpenGLView(view_.get());
    updateSize();
    return true;
}

bool WebHost::updateSize() {
    int w = 0, h = 0;
    canvasPixelSize(w, h);
    if (w == width_ && h == height_)
        return false;
    width_ = w;
    height_ = h;
    // A new drawing buffer shows nothing yet: drawn again, whole.
    Director::getInstance()->invalidatePicture();
    pictureLost_ = true;
    view_->setFrameSize({static_cast<float>(w), static_cast<float>(h)});
    renderer_->setViewport(w, h);
    applyDensity();
    return true;
}

void WebHost::applyDensity() {
    // As on the desktop: a canvas of more than about 1.5 times the 1x
    // picture (most phones and tablets) draws from the 2x content, where
    // the GL holds its biggest images and the page loaded that art (it
    // decides by the same rule when it starts). A visit that loaded only
    // the 2x art keeps drawing it on a canvas that shrinks until the page
    // has the 1x art too.
    const bool dense =
        options_.denseArt && (!glintvale_has_1x() ||
                              (height_ > kDenseAbove * kPictureHeight && maxTextureSize_ >= 4096));
    Director::getInstance()->getTextureCache()->setContentScale(dense ? 2 : 1);
}

void WebHost::contentArrived() {
    if (audio_)
        audio_->contentArrived();
    if (frame_ == 0)
        return;
    engine::TextureCache* textures = Director::getInstance()->getTextureCache();
    const int before = textures->getContentScale();
    applyDensity();
    // The picture at the new density at once, as after a resize (the game
    // may have stopped at its frame limit).
    if (textures->getContentScale() != before && !hidden_) {
        pictureLost_ = true;  // every image is another one
        draw(true);
    }
}

void WebHost::drawWhole() {
    if (hidden_ || frame_ == 0 || finished_)
        return;
    pictureLost_ = true;
    draw(true);
}

double WebHost::lastRedrawn() const {
    return renderer_ ? renderer_->lastFrame().redrawn : 1;
}

bool WebHost::draw(bool always) {
    auto* director = Director::getInstance();
    // With preserveDrawingBuffer the canvas keeps what was last drawn into
    // it, whatever the browser composited since. The bench's every-step
    // drawing is the loop's of before: every picture whole.
    const bool whole = pictureLost_ || options_.wholeFrames || options_.alwaysDraw;
    renderer_->setTargetAge(whole ? 0 : 1);
    bool drawn = true;
    if (always)
        director->drawScene();
    else
        drawn = director->drawSceneIfChanged();
    if (drawn)
        pictureLost_ = false;
    return drawn;
}

void WebHost::canvasResized() {
    if (hidden_ || frame_ == 0)
        return;  // nothing shows, or nothing was drawn yet
    if (updateSize())
        draw(true);
}

void WebHost::apply(const InputEvent& event) {
    injector_.apply(event);
}

void WebHost::pointer(Pointer kind, int finger, float cssX, float cssY, float cssW, float cssH) {
    if (finished_ || cssW <= 0 || cssH <= 0 || finger < 0 || finger > kMaxFinger)
        return;
    using Kind = InputEvent::Kind;
    const auto on = std::find_if(fingers_.begin(), fingers_.end(),
                                 [finger](const auto& f) { return f.first == finger; });
    Kind k = Kind::Down;
    switch (kind) {
        case Pointer::Down:
            if (on != fingers_.end())
                return;  // already down
            k = Kind::Down;
            break;
        case Pointer::Move:
            k = Kind::Move;
            break;
        case Pointer::Up:
            k = Kind::Up;
            break;
        case Pointer::Cancel:
            k = Kind::Cancel;
            break;
    }
    if (kind != Pointer::Down && on == fingers_.end())
        return;
    updateSize();
    const engine::Vec2 viewPoint{cssX * static_cast<float>(width_) / cssW,
                                 cssY * static_cast<float>(height_) / cssH};
    InputEvent e;
    e.setFrame(frame_);
    e.kind = k;
    e.position = view_->convertToGL(viewPoint);
    e.setFinger(finger);
    // Rounded as a script keeps it, so a recording replays exactly.
    e = quantise(e);
    if (kind == Pointer::Down)
        fingers_.emplace_back(finger, e.position);
    else if (kind == Pointer::Move)
        on->second = e.position;
    else
        fingers_.erase(on);
    apply(e);
}

void WebHost::cancelTouch() {
    const auto fingers = std::move(fingers_);
    fingers_.clear();
    for (const auto& [finger, last] : fingers) {
        InputEvent e;
        e.setFrame(frame_);
        e.kind = InputEvent::Kind::Cancel;
        e.position = last;
        e.setFinger(finger);
        apply(e);
    }
}

void WebHost::back() {
    if (finished_)
        return;
    InputEvent e;
    e.setFrame(frame_);
    e.kind = InputEvent::Kind::Back;
    apply(e);
}

void WebHost::setHidden(bool hidden) {
    if (hidden == hidden_ || finished_)
        return;
    hidden_ = hidden;
    if (hidden) {
        pacer_.pause();
        cancelTouch();
        app_.applicationDidEnterBackground();
        store_->flush();
    } else {
        app_.applicationWillEnterForeground();
        // A browser may keep the drawing buffer of a hidden page or not:
        // the picture is drawn again, whole.
        Director::getInstance()->invalidatePicture();
        pictureLost_ = true;
        if (!held_)
            pacer_.resume();  // the time away is not owed
    }
}

void WebHost::playOn(std::uint64_t frames) {
    holdAt_.reset();
    if (frames > 0)
        holdAt_ = frame_ + frames;
    if (!held_)
        return;
    held_ = false;
    if (!hidden_)
        pacer_.resume();
}

void WebHost::finish() {
    finished_ = true;
    store_->flush();
}

void WebHost::animationFrame(double nowMs) {
    if (finished_ || hidden_)
        return;
    auto* director = Director::getInstance();
    const int steps = pacer_.due(nowMs, director->getAnimationInterval());
    if (steps == 0)
        return;  // an early animation frame: the last picture still holds
    updateSize();
    const bool first = frame_ == 0;
    bool leaving = false;
    for (int i = 0; i < steps && !finished_; ++i) leaving = stepOnce();
    if (leaving)
        return;  // the page is going: nothing new to show
    if (options_.alwaysDraw)
        director->invalidatePicture();
    // Nothing changed: no GL call at all, so the browser keeps showing the
    // last picture and composites nothing new.
    draw(false);
    if (first)
        glintvale_first_frame();
}

bool WebHost::stepOnce() {
    if (held_)
        return false;  // the rest of this animation frame's steps
    if (replaying_) {
        for (const InputEvent& e : player_.take(frame_)) apply(e);
    }
    auto* director = Director::getInstance();
    director->advance(static_cast<float>(director->getAnimationInterval()));
    ++frame_;
    if (services_->exitRequested()) {
        finish();
        glintvale_leave();
        return true;
    }
    if (director->isEnded() || (frameLimit_ && frame_ >= *frameLimit_))
        finish();
    if (holdAt_ && frame_ >= *holdAt_ && !finished_) {
        holdAt_.reset();
        held_ = true;
        pacer_.pause();
    }
    return false;
}

}  // namespace platform::web
