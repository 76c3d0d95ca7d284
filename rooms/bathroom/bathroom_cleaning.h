// The bathroom hub: the whole bathroom with a dirt overlay on each of its
// three corners still to clean (washbasin, toilet, bathtub). A touch on an
// overlay opens that corner's close-up; each close-up, when finished, sets
// its done flag and comes back to a new hub, which then shows that corner
// clean. A hub made with all three done bursts the room-completed effect
// and returns to room selection 2 s later. No tools; a hand pulses on each
// corner still to clean.
#pragma once

#include "engine/scene/sprite.h"
#include "toolkit/room_frame.h"

class BathroomCleaning : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static BathroomCleaning* create();
    const char* typeName() const override { return "BathroomCleaning"; }

    // For tools and tests that read what the hub shows. n: 1 washbasin,
    // 2 toilet, 3 bathtub, as the images count.
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getOverlay(int n) const { return overlays[n - 1]; }
    static engine::Vec2 overlayPlace(int n);
    // Where the hand pulses on corner n while it is dirty.
    engine::Vec2 cornerHint(int n) const;

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;

  private:
    friend BathroomCleaning* toolkit::createScreen<BathroomCleaning>();
    BathroomCleaning();
    void showCornerHints();

    engine::Sprite* background = nullptr;
    engine::Sprite* overlays[3] = {};
};
