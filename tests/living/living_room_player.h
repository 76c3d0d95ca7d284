// A child playing the living room on the headless runtime: taps and drags
// at the positions a finger would use, worked out from the real sprites'
// positions and sizes on screen. Each step is one call; the player reads
// which step the room is at, so it can also finish a room left in any state.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/living/room_cleaning.h"
#include "tests/support/room_finger.h"

namespace living_test {

class Player : public testing_support::RoomFinger {
  public:
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt) {}

    // The running living room, or null on another screen.
    RoomCleaning* room() const;

    // Rubs back and forth around `at`: `moves` moves alternating 6 units
    // left and right of it.
    void scrub(engine::Vec2 at, int moves);

    // Where the finger must be for a tool's working area to be centred on
    // the dirt at `dirt`.
    static engine::Vec2 dirtMoverGrip(const RoomCleaning* room, engine::Vec2 dirt);
    static engine::Vec2 wiperGrip(engine::Vec2 dirt);
    static engine::Vec2 vacuumGrip(engine::Vec2 dirt);

    // The hint the room shows now, read over one whole slide.
    std::optional<testing_support::Hint> readHint();

    // Does what the room's current step asks, the way a child would, and
    // waits for the room to move on. Returns a description of what it did.
    std::string playStep();
    // From whatever screen is running: back to a fresh living room.
    void enterLivingRoom();
};

using testing_support::centreOf;
using testing_support::Hint;
using testing_support::reachableCentre;

}  // namespace living_test
