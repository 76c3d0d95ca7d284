// The frame every screen of the game shares: construction through
// create()/createScene(), the touch point in layer coordinates, the
// tall-screen value, listener registration, and switching all input off for
// a while. Each screen derives from ScreenFrame and adds its own layout and
// touch handling; what differs per screen (when touches are registered,
// whether a back-key listener exists, whether the dispatcher is enabled) is
// chosen by the screen, not here.
#pragma once

#include <new>

#include "engine/events/event.h"
#include "engine/scene/scene.h"

namespace toolkit {

class ScreenFrame : public engine::Layer {
  public:
    // Switches the whole event dispatcher off and back on after t seconds; a
    // second call replaces the pending re-enable of the first.
    void HoldTouchOFF(float t);
    void EnableTouch();
    void DisableTouch();

    engine::Vec2 getTouchPoint() const { return touchPoint; }
    float getTallScreenValue() const { return tallScreenValue; }

  protected:
    ScreenFrame() = default;

    // Stores the touch in layer coordinates: view → GL → this layer.
    void convertTouch(const engine::Touch* touch);
    // A one-by-one touch listener calling the four touch methods below,
    // registered with scene-graph priority for this layer. Never swallows.
    void registerTouchListener();
    // A keyboard listener calling onKeyReleased.
    void registerKeyListener();

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual void onKeyReleased(engine::KeyCode code, engine::Event* event);

    engine::Vec2 touchPoint;
    float tallScreenValue = 0;
};

// Allocates a screen without throwing and runs its creation; null if memory
// is short or creation fails. The screen is then owned by reference counting.
template <typename T>
T* createScreen() {
    T* screen = new (std::nothrow) T();
    if (!screen)
        return nullptr;
    if (!screen->init()) {
        screen->release();
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

// A new scene holding one new screen as its only child.
template <typename T>
engine::Scene* createSceneWith() {
    engine::Scene* scene = engine::Scene::create();
    if (T* screen = T::create())
        scene->addChild(screen);
    return scene;
}

}  // namespace toolkit
