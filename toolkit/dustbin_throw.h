// A piece of litter thrown into the dustbin. Every room draws its dustbin
// as two pictures at one position ("RC_Dustbin1.png" behind the piece,
// "RC_Dustbin2.png" in front of it); the screen drags the piece, and once
// the piece covers the bin's mouth the throw takes over:
//
//   toolkit::DustbinThrow bin{.mouth = drop, .from = drop + Vec2{0, 100},
//                             .to = drop - Vec2{0, 50}, .z = 3};
//   if (bin.reaches(piece))
//       bin.throwIn(this, piece, [this](Sprite* piece) {
//           burst(piece->getPosition());
//           // the next hint, or the next step once every piece is in
//       });
//
// Thrown, the piece leaves the finger (touch is held off, its actions
// stop), is put at `from` between the bin's parts (z) and falls to `to`
// while it spins; when it has landed it is gone (hidden, or parked) and
// `landed` runs. The numbers that differ between rooms are the options.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/sprite.h"

namespace toolkit {

class ScreenFrame;

struct DustbinThrow {
    // The point the dragged piece's box must cover to fall in.
    engine::Vec2 mouth{};
    // Where it starts to fall, and where the fall ends.
    engine::Vec2 from{};
    engine::Vec2 to{};
    // Its z-order while it falls: above the bin's back, below its front.
    int z = 0;
    // Touch is held off this long from the throw (0: it stays on), so
    // nothing picks the piece up while it falls and this drag's release
    // is dropped too.
    float holdTouchSeconds = 0.6f;
    // Done (253) while it falls; otherwise its opacity is left as it is.
    bool markThrown = true;
    // The piece's scale from the throw on; 0 keeps its own.
    float shrinkTo = 0;
    // Five turns of 0.3 s each while the fall takes fallSeconds; it has
    // landed landSeconds after the throw.
    int turns = 5;
    float turnSeconds = 0.3f;
    float fallSeconds = 0.3f;
    float landSeconds = 0.4f;
    // Gone on landing: hidden (opacity 0), parked off screen, or both.
    bool hideOnLanding = true;
    bool parkOnLanding = false;

    // Whether the piece, where it is now, covers the mouth.
    bool reaches(const engine::Node* piece) const;
    // Throws `piece` in; `landed(piece)` runs once it is gone. The timing
    // runs on `screen`, so it ends with the screen.
    void throwIn(ScreenFrame* screen, engine::Sprite* piece,
                 std::function<void(engine::Sprite*)> landed) const;
};

}  // namespace toolkit
