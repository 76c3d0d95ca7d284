// The hint overlay: a transparent layer over a room that shows the child
// what to do next, with a hand pulsing on a point or sliding along a drag,
// or an arrow pulsing on a point. It keeps fixed pools of 20 hands and 20
// arrows addressed by index; an index outside 0..19 is ignored.
#pragma once

#include "engine/actions/action.h"
#include "engine/scene/sprite.h"
#include "toolkit/screen_frame.h"

class HintHelper : public toolkit::ScreenFrame {
  public:
    static constexpr int kPoolSize = 20;

    static engine::Scene* createScene();
    static HintHelper* create();
    const char* typeName() const override { return "HintHelper"; }

    bool init() override;
    void setTouchRegister();

    // A tap hint: the hand pulses on `point` repeatCount times.
    void ShowHand(float delay, float rotation, int repeatCount, engine::Vec2 point, int index);
    // A drag hint: the hand slides from → to, vanishes and starts again.
    void ShowHandOneDirectional(float delay, float rotation, int repeatCount, float duration,
                                engine::Vec2 from, engine::Vec2 to, int index);
    // A back-and-forth hint: the hand slides from → to → from.
    void ShowHandTwoDirectional(float delay, float rotation, int repeatCount, float duration,
                                engine::Vec2 from, engine::Vec2 to, int index);
    void HideHand(float delay, int index);
    void ResetHand(int index);

    void ShowArrow(float delay, float rotation, int repeatCount, engine::Vec2 point, int index);
    void HideArrow(float delay, int index);
    void ResetArrow(int index);

    // The pooled sprites, for screens and tests that look at a hint; null
    // for an index outside the pool.
    engine::Sprite* getHand(int index) const;
    engine::Sprite* getArrow(int index) const;

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  private:
    friend HintHelper* toolkit::createScreen<HintHelper>();
    HintHelper() = default;

    static bool inPool(int index) { return index >= 0 && index < kPoolSize; }
    // Stops, hides and straightens a sprite (the reset every Show starts with
    // when the sprite is busy).
    static void resetSprite(engine::Sprite* sprite);
    static void runHint(engine::Sprite* sprite, float delay, float rotation, engine::Vec2 start,
                        engine::FiniteTimeAction* cycle, int repeatCount);
    static void hideSprite(engine::Sprite* sprite, float delay);

    engine::Sprite* hands[kPoolSize] = {};
    engine::Sprite* arrows[kPoolSize] = {};
};
