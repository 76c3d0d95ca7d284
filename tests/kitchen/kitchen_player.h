// A child playing the kitchen and its dish-washing close-up on the headless
// runtime: taps and drags at the positions a finger would use, worked out
// from the real sprites' positions and sizes. The player can follow the
// hint hand (start where the hand starts, slide to where it ends, then rub
// there), and it reads which step the screen is at, so it can also finish
// the kitchen from any state random play left it in.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/kitchen/kitchen_view.h"
#include "rooms/kitchen/kitchen_zoom_view.h"
#include "tests/support/hint_reader.h"
#include "tests/support/room_finger.h"

namespace kitchen_test {

// The slide a drag hint shows, or the point a tap hint pulses on (then
// from == to).
using Hint = testing_support::HintSeen;

using testing_support::centreOf;
using testing_support::onScreen;
using testing_support::reachableCentre;

class Player : public testing_support::RoomFinger {
  public:
    // Every touch must be one a finger can make on the glass.
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt) {}

    // The running kitchen or close-up, or null on another screen.
    KitchenView* room() const;
    KitchenZoomView* zoom() const;
    // Whether the running screen is the kitchen or its close-up.
    bool inKitchen() const { return room() || zoom(); }

    // Watches hand 0 of the running screen through one whole hint (at most
    // ~2.5 s): null if no hand is shown.
    std::optional<Hint> readHint();

    // Does what the running screen's current step asks, the way a child
    // would, and waits until the screen takes touches again. With
    // followHint the touch starts where the hand starts and goes to where
    // it ends; `hint` then holds what was read. Returns what it did.
    std::string playStep(bool followHint, std::optional<Hint>* hint = nullptr);
    // Plays the kitchen until it is at `step`, through the close-up for
    // steps 9 and on (for steps up to 8 it stops if the close-up opens).
    void playUntil(int step);
    // Scrubs with the held brush around the finger point until `done` or
    // `limit` moves; returns the moves made.
    int scrub(engine::Vec2 at, const std::function<bool()>& done, int limit) {
        return rub(at, done, limit, 30);
    }

    // From whatever screen is running: to a fresh kitchen (step 1) that
    // takes touches.
    void enterKitchen();
    // From whatever screen is running: into the dish-washing close-up.
    void enterCloseUp();

  private:
    std::string playKitchen(KitchenView* r, bool followHint, const std::optional<Hint>& hint);
    std::string playCloseUp(KitchenZoomView* z, bool followHint, const std::optional<Hint>& hint);
};

// From the kitchen or its close-up in any state (popup open, something
// held, mid-throw, finished): finishes the kitchen by touches only, until
// room selection is running. False, with what it did in `log`, if it got
// stuck or another screen turned up.
bool finishKitchen(platform::HeadlessRuntime& rt, std::string* log = nullptr);

}  // namespace kitchen_test
