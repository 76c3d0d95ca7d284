#include "platform/input_injector.h"

#include <algorithm>

#include "engine/director/director.h"

namespace platform {

using engine::Director;
using engine::TouchPhase;
using engine::Vec2;

namespace {

Vec2 toDesign(Vec2 view) {
    return Director::getInstance()->convertToGL(view);
}

}  // namespace

void InputInjector::send(TouchPhase phase, Vec2 view, Vec2 previous) {
    // The game follows one touch at a time, so it always has the same id.
    engine::Touch touch(0, view, previous);
    Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, touch);
}

InputInjector::Finger* InputInjector::find(int id) {
    const auto it = std::find_if(fingers_.begin(), fingers_.end(),
                                 [id](const Finger& f) { return f.id == id; });
    return it == fingers_.end() ? nullptr : &*it;
}

void InputInjector::forget(int id) {
    std::erase_if(fingers_, [id](const Finger& f) { return f.id == id; });
    if (playing_ == id)
        playing_.reset();
}

void InputInjector::down(Vec2 view, int finger) {
    // A new down for a finger already on the glass means its last touch
    // was lost (focus change), so end that one first.
    if (const Finger* f = find(finger))
        cancel(f->last, finger);
    Finger f;
    f.id = finger;
    f.start = f.last = view;
    f.low = toDesign(view).y < kPalmBand;
    fingers_.push_back(f);
    if (!playing_) {
        playing_ = finger;
        send(TouchPhase::Began, view, view);
    }
}

void InputInjector::move(Vec2 view, int finger) {
    Finger* f = find(finger);
    if (!f)
        return;
    const Vec2 previous = f->last;
    f->last = view;
    if (!f->moved && (toDesign(view) - toDesign(f->start)).length() > kStillRadius)
        f->moved = true;
    if (playing_ == finger) {
        send(TouchPhase::Moved, view, previous);
        return;
    }
    if (!f->moved || !playing_)
        return;
    const Finger* palm = find(*playing_);
    if (!palm || !restingPalm(*palm))
        return;
    // The palm's touch ends for the screen as a cancel, so whatever it
    // held goes back; this finger's touch then starts where it went down
    // and catches up with it.
    send(TouchPhase::Cancelled, palm->last, palm->last);
    playing_ = finger;
    send(TouchPhase::Began, f->start, f->start);
    send(TouchPhase::Moved, view, f->start);
}

void InputInjector::up(Vec2 view, int finger) {
    const Finger* f = find(finger);
    if (!f)
        return;
    if (playing_ == finger)
        send(TouchPhase::Ended, view, f->last);
    forget(finger);
}

void InputInjector::cancel(Vec2 view, int finger) {
    const Finger* f = find(finger);
    if (!f)
        return;
    if (playing_ == finger)
        send(TouchPhase::Cancelled, view, f->last);
    forget(finger);
}

void InputInjector::back() {
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchKey(engine::KeyCode::Back, true);
    dispatcher->dispatchKey(engine::KeyCode::Back, false);
}

void InputInjector::apply(const InputEvent& e) {
    const Vec2 view = Director::getInstance()->convertToUI(e.position);
    switch (e.kind) {
        case InputEvent::Kind::Down:
            down(view, e.finger);
            break;
        case InputEvent::Kind::Move:
            move(view, e.finger);
            break;
        case InputEvent::Kind::Up:
            up(view, e.finger);
            break;
        case InputEvent::Kind::Cancel:
            cancel(view, e.finger);
            break;
        case InputEvent::Kind::Back:
            back();
            break;
    }
}

}  // namespace platform
