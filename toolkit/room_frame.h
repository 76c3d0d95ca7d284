// The frame every room screen shares: the tall-screen adjustment (vertical
// scale 0.8), the hint overlay at z-order 100 where the room has one, the
// settings panel at z-order 1000, touch registration on the first scheduler
// tick (which also switches the dispatcher on), the empty per-frame update,
// and gating of every touch on the leave-room popup.
//
// A room derives from RoomFrame, builds its own layout in buildRoom() and
// handles touches in RoomTouchBegan / RoomTouchMoved / ToolTouchEnd, which
// are only called while the popup is closed. touchPoint already holds the
// touch in layer coordinates when they run.
#pragma once

#include "engine/scene/sprite.h"
#include "toolkit/screen_frame.h"

class HintHelper;

namespace toolkit {

class SettingsOverlay;

// A spot of dirt that is still to be cleaned: a cleaned one is faded out.
inline bool stillDirty(const engine::Sprite* dirt) {
    return dirt->getOpacity() != 0;
}

class RoomFrame : public ScreenFrame {
  public:
    bool init() final;
    void setTouchRegister();
    void update(float dt) override;

    // The release of a dragged tool; called on touch-up and touch-cancel
    // while the popup is closed.
    virtual void ToolTouchEnd() {}

    HintHelper* getHintHelper() const { return hintHelper; }
    SettingsOverlay* getSettingPanel() const { return settingPanel; }

    // While one is alive, rooms are built as if their hint overlay could not
    // be made, so tests can check that no step needs the overlay to go on.
    class WithoutHintOverlay {
      public:
        WithoutHintOverlay();
        ~WithoutHintOverlay();
        WithoutHintOverlay(const WithoutHintOverlay&) = delete;
        WithoutHintOverlay& operator=(const WithoutHintOverlay&) = delete;
    };

  protected:
    struct RoomOptions {
        // Added to vertical positions where a room asks for it.
        float tallScreenValue = 70;
        bool hasHintOverlay = true;
        // Most rooms handle a release; a hub without tools only converts it.
        bool releaseCallsToolTouchEnd = true;
    };

    RoomFrame() = default;
    explicit RoomFrame(RoomOptions options) : options_(options) {}

    // The room's own layout, built after the overlay and the panel exist.
    virtual bool buildRoom() = 0;
    // Touch-down while the popup is closed; the result is the listener's.
    virtual bool RoomTouchBegan() { return true; }
    // Touch-move while the popup is closed.
    virtual void RoomTouchMoved() {}

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) final;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) final;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) final;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) final;

    HintHelper* hintHelper = nullptr;
    SettingsOverlay* settingPanel = nullptr;

  private:
    RoomOptions options_;
};

}  // namespace toolkit
