// The tools the bathroom's close-ups share, made the same way in each: the
// spray bottle with its pumping trigger and mist, and the towel and brush,
// hidden until their step. Each screen gives its own homes. The steps they
// share are here too, one touch-move each: spraying a coat on, wiping it
// off with the grime under it, and scrubbing the last spots, which finishes
// the close-up.
#pragma once

#include <span>

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"

namespace bathroom {

// The bristles of "BT_Brush.png": the square right of and below the
// middle of the brush.
inline constexpr engine::Rect kBristles{0, -50, 50, 50};

struct SprayBottle {
    toolkit::DragTool tool;
    engine::ParticleSystem* mist = nullptr;
};

// "BT_Spray1.png" at `home` on `screen` (z-order 1, hidden), held at its
// nozzle tip (anchor (0.5, 0.95)), with the mist "BT_SprayPar.plist" at the
// nozzle, stopped. Picked up, the trigger pumps (two pictures, 0.2 s each)
// and the mist runs; released, both stop and the still picture shows. The
// mist lands beside the nozzle, 100 to 150 units out on the side it points
// to: a mirrored bottle points left.
SprayBottle makeSprayBottle(engine::Node* screen, engine::Vec2 home, bool mirrored);
// Its step is done: the mist stops and the bottle leaves play.
void putAway(SprayBottle& spray);
// The spray's step hint: the tool's drag hint to the finger point for the
// first of `coats` not yet on (opacity 255). That hand ends off the dirt,
// where the finger holds the bottle, so an arrow also pulses down onto the
// dirt the mist is for. False, and neither shows, when every coat is on.
bool showSprayHint(SprayBottle& spray, HintHelper* hints, std::span<engine::Sprite* const> coats);
// Touch-down on the bottle: picked up as any tool, and the arrow goes.
bool pickUpSpray(SprayBottle& spray, engine::Vec2 touch, HintHelper* hints);

// A tool picture at `home` on `screen` (z-order 1), hidden until its step.
toolkit::DragTool makeHiddenTool(engine::Node* screen, const char* image, engine::Vec2 home);

// The spray step: the held bottle follows the touch and lays on at once
// every coat its mist lands on; a coat already on is left as it is. True
// on the move that puts the last one on: the bottle is then put away.
bool sprayOn(SprayBottle& spray, engine::Vec2 touch, std::span<engine::Sprite* const> coats);
// The towel step: the held towel follows the touch; each coat it passes
// loses 3 and the grime under it (under[i] for coats[i]) falls with it.
// True on the move that wipes the last coat off: the towel is then done.
bool wipeOff(toolkit::DragTool& towel, engine::Vec2 touch, std::span<engine::Sprite* const> coats,
             std::span<engine::Sprite* const> under);
// The close-up's last step: the held brush follows the touch and scrubs
// `spots` (3 a move, a burst on each one cleared). When the last is gone,
// even with the finger still down, the brush is done (so the coming
// release does nothing), `doneFlag` is set and, 2 s after the room-
// completed effect, a new bathroom hub comes back. True on that move.
bool scrubLastSpots(engine::Node* screen, toolkit::DragTool& brush, engine::Vec2 touch,
                    std::span<engine::Sprite* const> spots, bool& doneFlag);

}  // namespace bathroom
