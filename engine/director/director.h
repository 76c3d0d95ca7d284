// The director owns the frame: it holds the running scene and advances the
// scheduler and the actions once per frame, then has the scene drawn.
//
// It never loops by itself: whoever hosts the game (the desktop window, the
// headless runtime, later a browser's animation frame) calls step(dt) or
// mainLoop() once per frame. Replacing the scene is safe from inside any
// callback: the old scene stops at once (nothing of it runs again) and is
// released when the frame ends.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/assets/texture.h"
#include "engine/base/ref.h"
#include "engine/base/types.h"
#include "engine/director/fixed_step.h"
#include "engine/director/frame_clock.h"
#include "engine/director/gl_view.h"
#include "engine/events/event_dispatcher.h"
#include "engine/scheduler/scheduler.h"

namespace engine {

class AudioEngine;
class KeyValueStore;
class PlatformServices;
class Renderer;
class Scene;

class Director {
  public:
    // The engine thread's way in: it alone creates, uses and destroys the
    // director.
    static Director* getInstance();
    static Director* getInstanceIfExists();
    // Tears everything down: scene, pending objects, services it owns. Waits
    // for any Lease to end first; none is granted once it has begun.
    static void destroyInstance();

    // Any other thread's way in (the host's callbacks): while a lease lives,
    // the director is not torn down and its services are not swapped, so
    // what it points at stays alive. Empty when there is no director, or
    // the one there is being torn down. Hold it only for the call that needs
    // it; the engine thread never waits for a lease except to tear down or
    // to install a service.
    class Lease {
      public:
        Lease();
        explicit operator bool() const { return director_ != nullptr; }
        Director* operator->() const { return director_; }
        Director& operator*() const { return *director_; }

      private:
        std::unique_lock<std::recursive_mutex> lock_;
        Director* director_;
    };

    // --- view and frame ---------------------------------------------------
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    // The design size (768 × 1024 in this game), whatever the window is.
    Size getWinSize() const;
    Vec2 convertToGL(Vec2 viewPoint) const;
    Vec2 convertToUI(Vec2 glPoint) const;

    // --- scenes -------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    void end();
    bool isEnded() const { return ended_; }

    // --- animation ----------------------------------------------------------
    // Stopped: frames neither advance the game nor draw.
    void stopAnimation() { animating_ = false; }
    void startAnimation() {
        animating_ = true;
        pictureLost_ = true;
    }
    bool isAnimating() const { return animating_; }

    // One frame with a given dt: advance, then draw.
    void step(float dt);
    // The game moves on by dt (actions, then the scheduler), nothing drawn.
    void advance(float dt);
    // Draws the running scene and presents it.
    void drawScene();
    // Whether the picture can differ from the last one drawn: something of
    // the running scene changed (Node::pictureRevision), the scene was
    // replaced, or the host lost or reshaped its picture.
    bool isPictureStale() const;
    // Draws and presents only when the picture is stale; true if it drew.
    // A still screen then costs its steps only, no drawing, no GL work.
    bool drawSceneIfChanged();
    // The host's picture is gone or reshaped (the window was exposed,
    // resized or restored, the GL context came back): draw the next frame
    // whatever the scene says.
    void invalidatePicture() { pictureLost_ = true; }
    // Pictures drawn so far.
    std::uint64_t getDrawnFrames() const { return drawn_; }
    // One host frame timed by the clock: as many fixed steps of the frame
    // interval as are due (a few at most after a stall), then one drawing
    // if anything changed. Returns the steps run. Without a clock, one step.
    int mainLoop();
    void setClock(FrameClock* clock);
    std::uint64_t getTotalFrames() const { return frames_; }

    // --- subsystems ---------------------------------------------------------
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    EventDispatcher* getEventDispatcher() { return &dispatcher_; }
    TextureCache* getTextureCache() { return textureCache_.get(); }

    // Services are owned by the host; the director only points at them. Each
    // has a harmless default until the host installs its own.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void setAudio(AudioEngine* audio);
    AudioEngine* getAudio() const { return audio_; }
    void setKeyValueStore(KeyValueStore* store);
    KeyValueStore* getKeyValueStore() const { return store_; }
    void setPlatformServices(PlatformServices* services);
    PlatformServices* getPlatformServices() const { return platform_; }

    // Seeds for particle systems, so runs are reproducible.
    std::uint32_t nextRandomSeed() { return seed_ = seed_ * 1664525u + 1013904223u; }

  private:
    Director();
    ~Director();
    void releaseDetachedScenes();
    // Frees replaced scenes, then lets go of the images no node uses.
    void releaseReplacedScreens();

    RefPtr<GLView> view_;
    RefPtr<Scene> running_;
    std::vector<RefPtr<Scene>> detached_;
    // A scene was replaced: once it is gone, the images only it showed go.
    bool purgeTextures_ = false;
    Scheduler scheduler_;
    ActionManager actionManager_;
    EventDispatcher dispatcher_;
    std::unique_ptr<TextureCache> textureCache_;

    std::unique_ptr<Renderer> defaultRenderer_;
    std::unique_ptr<AudioEngine> defaultAudio_;
    std::unique_ptr<KeyValueStore> defaultStore_;
    std::unique_ptr<PlatformServices> defaultPlatform_;
    Renderer* renderer_;
    AudioEngine* audio_;
    KeyValueStore* store_;
    PlatformServices* platform_;

    FrameClock* clock_ = nullptr;
    FixedStep fixedStep_;
    double interval_ = 1.0 / 60;
    bool displayStats_ = false;
    bool animating_ = true;
    bool ended_ = false;
    std::uint64_t frames_ = 0;
    std::uint64_t drawn_ = 0;
    // Node::pictureRevision() when the last picture was drawn; 0: none yet.
    std::uint64_t drawnRevision_ = 0;
    bool pictureLost_ = true;
    std::uint32_t seed_ = 12345;
};

}  // namespace engine
