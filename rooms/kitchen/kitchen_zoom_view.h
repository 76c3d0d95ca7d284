// Dish washing, the sink seen close, opened from the kitchen. Turn the tap
// on, take the brush and scrub the stack of three plates: each turns clean
// after enough scrubbing and slides away. When all three are clean the
// brush goes back; turning the tap off returns to the kitchen, which then
// goes on at its clean-plate step.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class KitchenZoomView : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static KitchenZoomView* create();
    const char* typeName() const override { return "KitchenZoomView"; }

    void ToolTouchEnd() override;

    // Scrubs counted when each plate turns clean: the top one (3) first.
    static constexpr int kCleanAt[3] = {100, 300, 500};

    // What the screen shows, for tools and tests that read its state.
    bool isWashingDone() const { return washingDone; }
    int getScrubCounter() const { return scrubCounter; }
    engine::ParticleSystem* getTapWater() const { return tapWater; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getBrush() const { return brush; }
    engine::Sprite* getBrushInHand() const { return brushInHand; }
    engine::Sprite* getDish(int n) const { return dishes[n - 1]; }
    engine::Sprite* getTap(int n) const { return taps[n - 1]; }
    engine::Vec2 getBrushHome() const { return brushHome; }
    // Where the finger must be for the brush to scrub the middle of the
    // stack: where the brush hint ends.
    engine::Vec2 scrubFinger() const;

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend KitchenZoomView* toolkit::createScreen<KitchenZoomView>();
    KitchenZoomView() = default;

    void showTapHint();
    void showBrushHint();
    // One count for a dish under the brush; a plate turns clean at its count.
    void countScrub();

    bool washingDone = false;
    int scrubCounter = 0;
    engine::ParticleSystem* tapWater = nullptr;
    engine::Sprite* background = nullptr;
    engine::Vec2 brushHome{97, 732};
    engine::Sprite* brush = nullptr;
    engine::Sprite* brushInHand = nullptr;
    engine::Sprite* dishes[5] = {};
    engine::Sprite* taps[5] = {};
    // The brush in hand is carried while the brush itself lies at home
    // shrunk away; "taken" is the brush's opacity.
    toolkit::DragTool brushTool;
};
