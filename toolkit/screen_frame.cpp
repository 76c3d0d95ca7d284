/*
 * Connects a layer to the director's event dispatcher and keeps the last touch in the layer's own
 * coordinates. No input arrives until a screen calls a register method; from then on the listeners
 * call the virtual handlers, so a screen's overrides run.
 */
#include "toolkit/screen_frame.h"

#include "engine/director/director.h"
#include "engine/events/event_dispatcher.h"

namespace toolkit {

using engine::Director;

void ScreenFrame::HoldTouchOFF(float t) {
    DisableTouch();
    // The earlier timer is dropped so it cannot end the new hold too soon: a hold of 2 s followed
    // one second later by a hold of 3 s ends at 4 s, not at 2.
    unschedule("EnableTouch");
    scheduleOnce([this](float) { EnableTouch(); }, t, "EnableTouch");
}

void ScreenFrame::EnableTouch() {
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
}
void ScreenFrame::DisableTouch() {
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
}

void ScreenFrame::convertTouch(const engine::Touch* touch) {
    touchPoint = touch->getLocationInView();
    touchPoint = Director::getInstance()->convertToGL(touchPoint);
    // The last step takes this layer's own position and scale into account, so the point can be
    // compared with its children's positions.
    touchPoint = convertToNodeSpace(touchPoint);
}

void ScreenFrame::registerTouchListener() {
    // Each call adds another listener, so registering twice would handle every touch twice. The
    // lambdas keep a bare this, so the listener must not outlive the layer.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
        return onTouchBegan(t, e);
    };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) {
        onTouchCancelled(t, e);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

void ScreenFrame::registerKeyListener() {
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) {
        onKeyReleased(code, e);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

bool ScreenFrame::onTouchBegan(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
    return true;
}
void ScreenFrame::onTouchMoved(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
}
void ScreenFrame::onTouchEnded(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
}
void ScreenFrame::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // Goes through the virtual onTouchEnded, so a screen that overrides only the release handles
    // cancelled touches the same way.
    onTouchEnded(touch, event);
}
void ScreenFrame::onKeyReleased(engine::KeyCode, engine::Event*) {}

}  // namespace toolkit
