// A child playing the bathroom on the headless runtime: taps and drags at
// the positions a finger would use, worked out from the real sprites'
// positions and sizes and from where each tool's working part sits. The
// player reads which screen and step it is at, so it can finish the
// bathroom from any state a random run leaves it in: at the hub, in any
// close-up at any step, with the leave-room popup open or a tool still held.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/bathroom/bathroom_cleaning.h"
#include "rooms/bathroom/bathtub_view.h"
#include "rooms/bathroom/toilet_view.h"
#include "rooms/bathroom/washbasin_view.h"
#include "tests/support/room_finger.h"

namespace bathroom_test {

// The slide a drag hint shows: where the hand appears and where it ends.
using Hint = testing_support::HintSeen;

// Close-ups by the hub's overlay numbers.
enum CloseUp { kWashbasin = 1, kToilet = 2, kBathtub = 3 };

using testing_support::onScreen;
using testing_support::reachableCentre;

class Player : public testing_support::RoomFinger {
  public:
    // Every touch must be one a finger can make on the glass.
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt) {}

    BathroomCleaning* hub() const;
    BathRoom_BathTabView* bathtub() const;
    BathRoom_ToiletView* toilet() const;
    BathRoom_WashbasinView* washbasin() const;
    // The hub or one of its close-ups is running.
    bool inBathroom() const;
    // The step of the running close-up (0 at the hub or elsewhere).
    int step() const;

    // Watches the hint hand through one whole slide (at most ~2.5 s): null
    // if no slide is shown.
    std::optional<Hint> readHint();

    // From whatever screen is running to the bathroom hub, the way a child
    // goes there; a bathroom screen already running is left as it is.
    void enterBathroom();
    // From any bathroom screen: out to room selection through the settings
    // panel's leave-room popup.
    void leaveRoom();
    // At the hub: taps the overlay of close-up n. False if it is not there.
    bool openCloseUp(int n);
    // Does what the running bathroom screen asks next, the way a child
    // would, and waits until it takes touches again. With followHint a drag
    // starts where the hint hand starts and ends where it ends, and the
    // finger then only rubs there; `hint` receives what was read. Returns a
    // description of what it did.
    std::string playStep(bool followHint = false, std::optional<Hint>* hint = nullptr);
    // Plays the running close-up until it is at `step` (or finished).
    void playUntil(int step);
    // Plays the running close-up to its end and back to the new hub.
    void finishCloseUp();
    // From any state, by touches only: finishes the whole bathroom, through
    // the hub's completion to room selection. Returns whether it got there;
    // `log` receives what was done.
    bool finishBathroom(std::string* log = nullptr);

    // Points a random child would aim at on the running bathroom screen.
    std::vector<engine::Sprite*> targets() const;

  private:
    std::string letGoIfHeld();
    std::string playHub();
    std::string playBathtub(bool followHint, const std::optional<Hint>& hint);
    std::string playToilet(bool followHint, const std::optional<Hint>& hint);
    std::string playWashbasin(bool followHint, const std::optional<Hint>& hint);
    // Drags a piece from `grab` so that the finger ends at `to`, then lets go.
    std::string dragPiece(engine::Vec2 grab, engine::Vec2 to, const std::string& what);
    // Picks the tool up and puts its working square on each dirt in turn
    // until `done` says so, the finger staying down, then lets go.
    std::string workTool(const toolkit::DragTool& tool, const std::vector<engine::Sprite*>& dirts,
                         bool (*done)(const engine::Sprite*), const std::optional<Hint>& hint,
                         const std::string& what);
    // The screen's settings panel (null outside the bathroom).
    const toolkit::SettingsOverlay* panel() const;
};

// For a game-wide player: finishes the bathroom from wherever the game is.
bool finishBathroom(platform::HeadlessRuntime& rt);

}  // namespace bathroom_test
