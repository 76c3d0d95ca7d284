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

// The slide a drag hint shows: where the hand appears and where it ends.
struct Hint {
    engine::Vec2 from;
    engine::Vec2 to;
    float rotation = 0;
};

using testing_support::centreOf;
bool onScreen(const engine::Node* node);
// The middle of the part of a node's hit box that a finger can reach.
engine::Vec2 reachableCentre(const engine::Node* node);

class Player : public testing_support::RoomFinger {
  public:
    // Every touch must be one a finger can make on the glass.
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt, /*onGlassOnly=*/true) {}

    // The running bedroom, or null on another screen.
    BedRoomCleaning* room() const;

    // Watches the hint hand through one whole slide (at most ~2.5 s): null
    // if no hand is shown.
    std::optional<Hint> readHint();

    // Where the finger must be for a tool's working part to be centred on
    // the dirt at `dirt`.
    static engine::Vec2 dirtMoverGrip(engine::Vec2 dirt);
    static engine::Vec2 wiperGrip(engine::Vec2 dirt);
    static engine::Vec2 vacuumGrip(engine::Vec2 dirt);

    // Does what the room's current step asks, the way a child would, and
    // waits until the room takes touches again. With followHint the drag
    // starts where the hand starts and passes where it ends; `hint` then
    // holds what was read. Returns a description of what it did.
    std::string playStep(bool followHint, std::optional<Hint>* hint = nullptr);
    // Plays until the room is at `step` (or done).
    void playUntil(int step);
    // From whatever screen is running: to a fresh bedroom that takes touches.
    void enterBedroom();

  private:
    // Rubs around the finger position until `dirt` is clean (or `limit`
    // moves); returns the number of moves.
    int rubUntilClean(engine::Vec2 grip, const engine::Sprite* dirt, int limit);
};

}  // namespace bedroom_test
