// A child playing the bedroom on the headless runtime: taps and drags at
// the positions a finger would use, worked out from the real sprites'
// positions and sizes. The player can follow the hint hand (start where the
// hand starts, slide to where it ends, then rub the dirt under the tool's
// working part), and it reads which step the room is at, so it can also
// finish a room that random play left in any state.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/living/bedroom_cleaning.h"
#include "tests/support/room_finger.h"

namespace bedroom_test {

using testing_support::centreOf;
using testing_support::Hint;
using testing_support::onScreen;
using testing_support::reachableCentre;

class Player : public testing_support::RoomFinger {
  public:
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt) {}

    // The running bedroom, or null on another screen.
    BedRoomCleaning* room() const;

    // The hint the room shows now, read over one whole slide.
    std::optional<Hint> readHint();

    // Where the finger must be for a tool's working part to be centred on
    // the dirt at `dirt`.
    static engine::Vec2 dirtMoverGrip(engine::Vec2 dirt);
    static engine::Vec2 wiperGrip(engine::Vec2 dirt);
    static engine::Vec2 vacuumGrip(engine::Vec2 dirt);

    // Does what the room's current step asks, the way a child would, and
    // waits until the room takes touches again. With followHint it does
    // exactly what the hand shows: down where the hand starts, along the
    // slide, and (for a tool) rubbing where the hand ends; `hint` then holds
    // what was read. Returns a description of what it did.
    std::string playStep(bool followHint, std::optional<Hint>* hint = nullptr);
    // Plays until the room is at `step` (or done).
    void playUntil(int step);
    // From whatever screen is running: to a fresh bedroom that takes touches.
    void enterBedroom();
};

}  // namespace bedroom_test
