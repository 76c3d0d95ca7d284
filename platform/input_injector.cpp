/*
 * Turns pointer positions into touches on the director's event dispatcher, with one flag and the
 * last position as its state, so that a touch is a begin, then moves, then an end or a cancel.
 * Moves, ups and cancels with no finger down are dropped. Script events enter through apply, which
 * converts their position and then calls the same methods as a live host.
 */
#include "platform/input_injector.h"

#include "engine/director/director.h"

namespace platform {

using engine::Director;
using engine::TouchPhase;

void InputInjector::send(TouchPhase phase, engine::Vec2 view) {
    // On Began the flag is still false, so the previous location equals the current one and the
    // first delta is zero. This is why down raises the flag after send, not before.
    engine::Touch touch(0, view, touching_ ? last_ : view);
    last_ = view;
    Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, touch);
}

void InputInjector::down(engine::Vec2 view) {
    // A second finger never arrives here; a new down without an up means
    // the last touch was lost (focus change), so end it first.
    if (touching_)
        cancel(last_);
    send(TouchPhase::Began, view);
    touching_ = true;
}

void InputInjector::move(engine::Vec2 view) {
    if (!touching_)
        return;
    send(TouchPhase::Moved, view);
}

void InputInjector::up(engine::Vec2 view) {
    if (!touching_)
        return;
    send(TouchPhase::Ended, view);
    touching_ = false;
}

void InputInjector::cancel(engine::Vec2 view) {
    if (!touching_)
        return;
    send(TouchPhase::Cancelled, view);
    touching_ = false;
}

void InputInjector::back() {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(engine::KeyCode::Back, true);
    dispatcher->dispatchKey(engine::KeyCode::Back, false);
}

void InputInjector::apply(const InputEvent& e) {
    const engine::Vec2 view = Director::getInstance()->convertToUI(e.position);
    switch (e.kind) {
        case InputEvent::Kind::Down:
            down(view);
            break;
        case InputEvent::Kind::Move:
            move(view);
            break;
        case InputEvent::Kind::Up:
            up(view);
            break;
        case InputEvent::Kind::Cancel:
            cancel(view);
            break;
        case InputEvent::Kind::Back:
            back();
            break;
    }
}

}  // namespace platform
