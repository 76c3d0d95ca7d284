// A child playing the living room on the headless runtime: taps and drags
// at the positions a finger would use, worked out from the real sprites'
// positions and sizes on screen. Each step is one call; the player reads
// which step the room is at, so it can also finish a room left in any state.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/living/room_cleaning.h"

namespace living_test {

class Player {
  public:
    explicit Player(platform::HeadlessRuntime& rt) : rt_(rt) {}

    // The running living room, or null on another screen.
    RoomCleaning* room() const;

    // Touches in the room layer's own coordinates, one frame after each.
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void tap(engine::Vec2 p);
    // A tap on the middle of a node's hit box.
    void tapNode(const engine::Node* node);
    // Down on `from`, a straight drag to `to` in `moves` moves; no release.
    void dragTo(engine::Vec2 from, engine::Vec2 to, int moves);
    // Rubs back and forth around `at`: `moves` moves alternating 6 units
    // left and right of it.
    void scrub(engine::Vec2 at, int moves);
    void wait(double seconds) { rt_.advance(seconds); }

    // Where the finger must be for a tool's working area to cover `dirt`.
    static engine::Vec2 dirtMoverGrip(const RoomCleaning* room, engine::Vec2 patchCentre);
    static engine::Vec2 wiperGrip(engine::Vec2 stain) { return {stain.x + 50, stain.y + 250}; }
    static engine::Vec2 vacuumGrip(engine::Vec2 dust) { return {dust.x + 150, dust.y + 150}; }

    // Does what the room's current step asks, the way a child would, and
    // waits for the room to move on. Returns a description of what it did.
    std::string playStep();
    // From whatever screen is running: back to a fresh living room.
    void enterLivingRoom();

  private:
    platform::HeadlessRuntime& rt_;
};

engine::Vec2 centreOf(const engine::Node* node);

}  // namespace living_test
