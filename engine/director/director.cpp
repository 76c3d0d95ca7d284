#include "engine/director/director.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/services/audio.h"
#include "engine/services/key_value_store.h"
#include "engine/services/platform_services.h"

namespace engine {
namespace {
// The engine thread's pointer: it stays set while the director is deleted,
// as nodes reach back into it while they die.
Director* gDirector = nullptr;
// What leases see, guarded by gLeaseMutex: cleared before the director goes,
// so no other thread reaches it (or the services it points at) once teardown
// has begun. Recursive, as a callback may come back into the game from
// within a request it made to the host.
std::recursive_mutex gLeaseMutex;
Director* gLeased = nullptr;
}  // namespace

Director* Director::getInstance() {
    if (!gDirector) {
        gDirector = new Director();
        std::lock_guard lock(gLeaseMutex);
        gLeased = gDirector;
    }
    return gDirector;
}

Director* Director::getInstanceIfExists() {
    return gDirector;
}

void Director::destroyInstance() {
    {
        std::lock_guard lock(gLeaseMutex);
        gLeased = nullptr;
    }
    delete gDirector;
    gDirector = nullptr;
}

Director::Lease::Lease() : lock_(gLeaseMutex), director_(gLeased) {}

Director::Director()
    : textureCache_(std::make_unique<TextureCache>()),
      defaultRenderer_(std::make_unique<CountingRenderer>()),
      defaultAudio_(std::make_unique<SilentAudio>()),
      defaultStore_(std::make_unique<KeyValueStore>()),
      defaultPlatform_(std::make_unique<NullPlatformServices>()),
      renderer_(defaultRenderer_.get()),
      audio_(defaultAudio_.get()),
      store_(defaultStore_.get()),
      platform_(defaultPlatform_.get()) {}

Director::~Director() {
    // Nodes reach back into the director while they die, so the director
    // must still exist (gDirector stays set) until the last one is gone.
    if (running_) {
        running_->onExit();
        running_->cleanup();
        detached_.push_back(running_);
        running_.reset();
    }
    releaseDetachedScenes();
    // Destructors run by a drain may autorelease more objects, so it repeats until the pool is
    // empty, for eight rounds at most.
    for (int i = 0; i < 8 && AutoreleasePool::current().size() > 0; ++i) {
        AutoreleasePool::current().drain();
    }
    dispatcher_.removeAllEventListeners();
    view_.reset();
    AutoreleasePool::current().drain();
    textureCache_->removeAllTextures();
}

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0)
        interval_ = seconds;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size{768, 1024};
}

Vec2 Director::convertToGL(Vec2 viewPoint) const {
    return view_ ? view_->convertToGL(viewPoint) : viewPoint;
}

Vec2 Director::convertToUI(Vec2 glPoint) const {
    return view_ ? view_->convertToView(glPoint) : glPoint;
}

void Director::runWithScene(Scene* scene) {
    if (running_) {
        replaceScene(scene);
        return;
    }
    if (!scene)
        return;
    running_ = scene;
    scene->onEnter();
    pictureLost_ = true;
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_.get())
        return;
    RefPtr<Scene> next(scene);
    if (running_) {
        // Stop the old scene at once; free it when the frame is over, as
        // the caller may be one of its own callbacks.
        running_->onExit();
        running_->cleanup();
        detached_.push_back(running_);
        purgeTextures_ = true;
    }
    running_ = next;
    running_->onEnter();
    pictureLost_ = true;
}

void Director::end() {
    ended_ = true;
    if (view_)
        view_->end();
}

void Director::releaseDetachedScenes() {
    while (!detached_.empty()) {
        std::vector<RefPtr<Scene>> batch;
        // Destroying a scene can run code that detaches another. Swapping the list out first keeps
        // detached_ from changing while it is being cleared, and the loop then picks up the
        // newcomers.
        batch.swap(detached_);
        batch.clear();
    }
}

void Director::step(float dt) {
    advance(dt);
    drawScene();
}

void Director::advance(float dt) {
    // Tested on entry only: if a callback calls end(), this advance still finishes its clean-up,
    // and the drawScene after it returns at once.
    if (!animating_ || ended_)
        return;
    ++frames_;
    actionManager_.update(dt);
    scheduler_.update(dt);
    // A screen replaced by this frame's callbacks goes, with the images only
    // it used, before the new one is drawn: the new screen's images never
    // share the GL pages with the old screen's.
    releaseDetachedScenes();
    // The pool is drained before the purge because objects waiting in it may still hold textures,
    // which would then count as used.
    AutoreleasePool::current().drain();
    releaseReplacedScreens();
}

void Director::drawScene() {
    if (!animating_ || ended_)
        return;
    if (running_ && renderer_) {
        // Taken before the visit: a change made while drawing (a label
        // laying itself out) draws once more rather than never.
        const std::uint64_t revision = Node::pictureRevision();
        renderer_->beginFrame(getWinSize());
        running_->visit(*renderer_, AffineTransform::identity(), 255);
        renderer_->endFrame();
        if (view_)
            view_->swapBuffers();
        drawnRevision_ = revision;
        pictureLost_ = false;
        ++drawn_;
    }
    releaseDetachedScenes();
    AutoreleasePool::current().drain();
    releaseReplacedScreens();
}

bool Director::isPictureStale() const {
    return pictureLost_ || drawnRevision_ != Node::pictureRevision();
}

bool Director::drawSceneIfChanged() {
    if (!isPictureStale() || !animating_ || ended_)
        return false;
    const std::uint64_t before = drawn_;
    drawScene();
    return drawn_ != before;
}

void Director::releaseReplacedScreens() {
    releaseDetachedScenes();
    if (purgeTextures_) {
        purgeTextures_ = false;
        textureCache_->removeUnusedTextures();
    }
}

void Director::setClock(FrameClock* clock) {
    clock_ = clock;
    // Starts a new count, so due times from the previous clock are not compared with readings of
    // this one.
    fixedStep_ = FixedStep(interval_);
}

int Director::mainLoop() {
    if (!clock_) {
        step(static_cast<float>(interval_));
        return 1;
    }
    fixedStep_.setInterval(interval_);
    const int steps = fixedStep_.due(clock_->now());
    for (int i = 0; i < steps; ++i) advance(static_cast<float>(interval_));
    if (steps > 0)
        drawSceneIfChanged();
    return steps;
}

// A lease may be reading the services on another thread: a service is
// swapped only between leases, so the host may free the one it took back.
void Director::setRenderer(Renderer* r) {
    std::lock_guard lock(gLeaseMutex);
    renderer_ = r ? r : defaultRenderer_.get();
}
void Director::setAudio(AudioEngine* a) {
    std::lock_guard lock(gLeaseMutex);
    audio_ = a ? a : defaultAudio_.get();
}
void Director::setKeyValueStore(KeyValueStore* s) {
    std::lock_guard lock(gLeaseMutex);
    store_ = s ? s : defaultStore_.get();
}
void Director::setPlatformServices(PlatformServices* p) {
    std::lock_guard lock(gLeaseMutex);
    platform_ = p ? p : defaultPlatform_.get();
}

}  // namespace engine
