// A child playing the garden and its planting close-up on the headless
// runtime: taps and drags at the positions a finger would use, worked out
// from the real sprites' positions and sizes and the tools' working
// squares. The player reads which screen and step the game is at, so it
// can finish the garden from any state, including one that random play
// left behind: finishGarden() is the garden's finisher for game-wide runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"
#include "rooms/garden/flower_view.h"
#include "rooms/garden/flower_zoom_view.h"
#include "tests/support/hint_reader.h"
#include "tests/support/room_finger.h"

namespace garden_test {

using testing_support::HintSeen;

class Player : public testing_support::RoomFinger {
  public:
    // Every touch must be one a finger can make on the glass.
    explicit Player(platform::HeadlessRuntime& rt) : RoomFinger(rt) {}

    // The running garden or close-up, or null on another screen.
    FlowerView* garden() const;
    FlowerZoomView* closeUp() const;

    // The hint hand on the garden or close-up, watched for one slide.
    std::optional<HintSeen> readHint();

    // Does what the current screen's step asks, the way a child would, and
    // waits until it takes touches again. With followHint the drag starts
    // where the hand starts and passes where it ends (hint gets what was
    // read). In the garden's planting step it taps the first unplanted pot
    // of `potOrder` (1 to 4; empty: in pot order). Returns what it did.
    std::string playStep(bool followHint = false, std::optional<HintSeen>* hint = nullptr);
    // Plays the close-up until it hands back to the garden.
    void plantPot();
    // Plays until the garden (or close-up) reaches garden step `step`.
    void playUntil(int step);
    // From the garden or its close-up, in any state: plays to the end and
    // waits for room selection. True if room selection was reached.
    bool finishGarden();
    // From whatever screen is running: to a fresh garden that takes touches.
    void enterGarden();

    std::vector<int> potOrder;

  private:
    std::string playGarden(FlowerView* g, bool followHint, std::optional<HintSeen>* hint);
    std::string playCloseUp(FlowerZoomView* z, bool followHint, std::optional<HintSeen>* hint);
};

// The garden's finisher for game-wide random runs: with the garden or its
// close-up running in any state, plays it to the end by touches alone.
// True once room selection is reached.
bool finishGarden(platform::HeadlessRuntime& rt);

}  // namespace garden_test
