// The game with no window and no sound device, stepped frame by frame on
// virtual time. Tests and `glintvale --headless` use it: inject touches and
// the back key, advance time, find nodes and read their state, and read what
// was played and what was asked of the host.
//
// Positions given to the input helpers are design units (the 768 × 1024
// area, origin bottom-left), before any screen's own scale: what a finger
// touches on the glass, mapped into the design area.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/director/application.h"
#include "engine/render/renderer.h"
#include "engine/scene/sprite.h"
#include "engine/services/key_value_store.h"
#include "platform/bridge/host_bridge.h"
#include "platform/headless/recording_services.h"
#include "platform/input_injector.h"
#include "platform/input_script.h"

namespace platform {

struct HeadlessOptions {
    std::filesystem::path assetDir;
    // Empty: the store lives in memory only.
    std::filesystem::path storePath;
    // The view's size in pixels (a landscape window, say).
    engine::Size frameSize{768, 1024};
    // Where PlatformServices::randomSeed comes from. Empty: the platform's
    // random device, as on a phone; tests and the monkey give a fixed
    // source so that their runs repeat.
    std::function<std::uint64_t()> randomSeeds;
};

class HeadlessRuntime {
  public:
    explicit HeadlessRuntime(const HeadlessOptions& options);
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    // Calls the application's start-up hooks in the host's order.
    void launch(engine::Application& app);

    // --- time -----------------------------------------------------------------
    // One frame at the frame interval; script events due this frame first.
    void frame();
    void runFrames(std::uint64_t n);
    // As many frames as `seconds` take at the frame interval.
    void advance(double seconds);
    std::uint64_t frameNumber() const { return frame_; }
    void enterBackground();
    void enterForeground();

    // --- input (design units) ---------------------------------------------------
    // `finger` tells fingers on the glass at the same time apart (0 to
    // kMaxFinger); the game sees one of them, as on a device.
    void touchDown(engine::Vec2 p, int finger = 0);
    void touchMove(engine::Vec2 p, int finger = 0);
    void touchUp(engine::Vec2 p, int finger = 0);
    void touchCancel(engine::Vec2 p, int finger = 0);
    // The game has a touch going.
    bool isTouching() const { return input_.isTouching(); }
    void back();
    // Down, a frame, up, a frame.
    void tap(engine::Vec2 p);
    // Down at `from`, `moves` evenly spaced moves one frame apart ending at
    // `to`, then up at `to`, a frame after each.
    void drag(engine::Vec2 from, engine::Vec2 to, int moves);
    // Taps the centre of a node as it is on screen now.
    void tap(const engine::Node* node);
    // Queues a script to play from the current frame count (frame 0 = the
    // first frame after launch).
    void play(const InputScript& script);
    // From now on, every touch and back key given to this runtime is also
    // written down, at the frame it belongs to, as a replayable script.
    void startRecording() { recording_ = true; }
    const InputScript& recorded() const { return recorded_; }

    // --- what is on screen ---------------------------------------------------
    engine::Node* screen() const;  // the running scene's screen layer
    std::string screenName() const;
    // Sprites showing an image file, in tree order.
    std::vector<engine::Sprite*> findSprites(const std::string& file) const;
    engine::Sprite* findSprite(const std::string& file) const;
    engine::Node* findNode(const std::function<bool(engine::Node*)>& match) const;
    // Centre of a node's content as a point in design units.
    static engine::Vec2 screenCenter(const engine::Node* node);
    // Design-unit point of a screen-layer point (what the layer scale does).
    engine::Vec2 toScreen(engine::Vec2 layerPoint) const;

    // --- what was asked ----------------------------------------------------------
    RecordingAudio& audio() { return audio_; }
    RecordingPlatformServices& services() { return services_; }
    RecordingHostBridge& bridge() { return bridge_; }
    engine::KeyValueStore& store() { return *store_; }
    engine::CountingRenderer& renderer() { return renderer_; }
    bool exitRequested() const;

  private:
    void note(InputEvent::Kind kind, engine::Vec2 p, int finger = 0);
    InputScript script_;
    InputScript recorded_;
    bool recording_ = false;
    std::size_t nextEvent_ = 0;
    std::uint64_t scriptBase_ = 0;
    std::uint64_t frame_ = 0;
    engine::Application* app_ = nullptr;
    RecordingAudio audio_;
    RecordingPlatformServices services_;
    RecordingHostBridge bridge_;
    std::unique_ptr<engine::KeyValueStore> store_;
    engine::CountingRenderer renderer_;
    InputInjector input_;
};

}  // namespace platform
