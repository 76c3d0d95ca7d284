// A child's finger on a room screen, for the room players: touches given in
// the room layer's own coordinates, one frame after each, the way a finger
// moves on the glass.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace testing_support {

// The middle of a node's hit box, in its parent's coordinates.
engine::Vec2 centreOf(const engine::Node* node);

class RoomFinger {
  public:
    // With `onGlassOnly`, a touch outside what a squashed room shows
    // (layer y from -128 to 1152) fails the test: no finger could make it.
    explicit RoomFinger(platform::HeadlessRuntime& rt, bool onGlassOnly = false)
        : rt_(rt), onGlassOnly_(onGlassOnly) {}

    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void tap(engine::Vec2 p);
    // A tap on the middle of a node's hit box.
    void tapNode(const engine::Node* node);
    // Down on `from`, a straight drag to `to` in `moves` moves; no release.
    void dragTo(engine::Vec2 from, engine::Vec2 to, int moves);
    // The moves of such a drag, with the finger already down at `from`.
    void slide(engine::Vec2 from, engine::Vec2 to, int moves);
    void wait(double seconds) { rt_.advance(seconds); }
    // From whatever screen runs to the room whose room-selection tile is
    // `tile` ("Level_3.png"), the way a child goes there: play on the main
    // screen, the tile on room selection, the leave-room popup in any other
    // room. Stops as soon as `arrived()` holds, then lets the new screen's
    // listener join (one frame).
    void goToRoom(const char* tile, const std::function<bool()>& arrived);

  protected:
    platform::HeadlessRuntime& rt_;

  private:
    void check(engine::Vec2 p) const;
    bool onGlassOnly_;
};

}  // namespace testing_support
