// A child's finger on a room screen, for the room players: touches given in
// the room layer's own coordinates, one frame after each, the way a finger
// moves on the glass. A finger can only touch what the glass shows: a point
// that the running screen's layer puts outside the 768 x 1024 design area
// fails the test and is not sent.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "tests/support/hint_reader.h"

class HintHelper;

namespace testing_support {

// The middle of a node's hit box, in its parent's coordinates.
engine::Vec2 centreOf(const engine::Node* node);
// Whether any of a node's hit box lies on the glass.
bool onScreen(const engine::Node* node);
// The middle of the part of a node's hit box that lies on the glass.
engine::Vec2 reachableCentre(const engine::Node* node);
// Where a finger must be for a carried tool's working square to be centred
// on `dirt`: `square` is where it lies while the tool is held at (0, 0),
// and the tool rides `ride` off the finger.
engine::Vec2 fingerCentring(engine::Rect square, engine::Vec2 dirt, engine::Vec2 ride = {});

// The slide a drag hint shows: where the hand appears and where it ends.
using Hint = HintSeen;

class RoomFinger {
  public:
    explicit RoomFinger(platform::HeadlessRuntime& rt) : rt_(rt) {}

    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void tap(engine::Vec2 p);
    // A tap on the middle of the part of a node's hit box on the glass.
    void tapNode(const engine::Node* node);
    // Down on `from`, a straight drag to `to` in `moves` moves; no release.
    void dragTo(engine::Vec2 from, engine::Vec2 to, int moves);
    // The moves of such a drag, with the finger already down at `from`.
    void slide(engine::Vec2 from, engine::Vec2 to, int moves);
    // Rubs around `at`: moves alternating `reach` units left and right of it,
    // until `done()` holds or `limit` moves were made; returns the moves made.
    int rub(engine::Vec2 at, const std::function<bool()>& done, int limit, float reach = 6);
    void wait(double seconds) { rt_.advance(seconds); }
    // From whatever screen runs to the room whose room-selection tile is
    // `tile` ("Level_3.png"), the way a child goes there: play on the main
    // screen, the tile on room selection, the leave-room popup in any other
    // room. Stops as soon as `arrived()` holds, then lets the new screen's
    // listener join (one frame).
    void goToRoom(const char* tile, const std::function<bool()>& arrived);

    // Watches hand 0 of `hints` (see watchHint): null if no hand is shown.
    std::optional<Hint> readHint(const HintHelper* hints);
    // Does exactly what a drag hint shows: down where the hand starts, the
    // slide to where it ends, then rubbing there until `done()` (at most
    // `rubLimit` moves), and the release.
    void followHint(const Hint& hint, const std::function<bool()>& done, int rubLimit);

    // Called after every move's frame (e.g. to look at what the drag
    // shows); empty by default.
    void watchMoves(std::function<void()> watcher) { watcher_ = std::move(watcher); }

    // Touches refused because they were off the glass.
    int refusedTouches() const { return refused_; }
    // Whether a finger can touch the room layer's point `p`.
    bool onGlass(engine::Vec2 p) const;

  protected:
    platform::HeadlessRuntime& rt_;

  private:
    bool check(engine::Vec2 p);
    int refused_ = 0;
    std::function<void()> watcher_;
};

}  // namespace testing_support
