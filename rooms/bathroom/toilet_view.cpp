/*
 * Runs a screen that routes touches by stepCounter, as a first step with litter followed by three
 * tool steps. Litter is tracked by selectedLitter, where 0 means none: a touch sets it, moves
 * carry that piece, and the callback of a throw or of a flight home clears it. Step 1 therefore
 * ends in a callback after the piece has landed, while the spray, towel and brush steps end inside
 * a touch move. DisplayIndication does more than show a hand in step 1, because it also sets up
 * the dustbin that throwLitter aims at. Water drops link steps 2 and 3: they are sprayed on, then
 * wiped off together with the stains.
 */
#include "rooms/bathroom/toilet_view.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "state/game_state.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using toolkit::DragTool;

namespace {
constexpr Vec2 kSprayHome{656, 250};
constexpr Vec2 kTowelHome{656, 124};
constexpr Vec2 kBrushHome{656, 144};
constexpr Vec2 kDustbinAt{687, 113};
}  // namespace

Scene* BathRoom_ToiletView::createScene() {
    return toolkit::createSceneWith<BathRoom_ToiletView>();
}
BathRoom_ToiletView* BathRoom_ToiletView::create() {
    return toolkit::createScreen<BathRoom_ToiletView>();
}

bool BathRoom_ToiletView::buildRoom() {
    selectedLitter = 0;
    background = createSprite(true, this, "BTL_Bg.png", {384, 512}, 1.0f, 1);
    // One pass, so the sprites of equal z-order draw in this order.
    for (int i = 1; i <= 5; ++i) {
        // Created parked because this loop settles only the drawing order; the loops further down
        // move the sprites to their real points.
        stains[i - 1] =
            createSprite(true, this, stringFormat("BTL_Dirt%d.png", i), toolkit::kParked, 1.0f, 1);
        waterDrops[i - 1] = createSprite(true, this, stringFormat("BTL_WaterDrop%d.png", i),
                                         toolkit::kParked, 1.0f, 1);
        // Picture numbers carry on after the five stains: spot 1 uses BTL_Dirt6.png and spot 4
        // uses BTL_Dirt9.png.
        if (i <= 4)
            dirtSpots[i - 1] = createSprite(true, this, stringFormat("BTL_Dirt%d.png", i + 5),
                                            toolkit::kParked, 1.0f, 1);
        if (i <= 2) {
            litterPieces[i - 1] =
                createSprite(true, this, "BTL_Dirt10.png", litterStarts[i - 1], 1.0f, 2);
            dustbinParts[i - 1] =
                createSprite(true, this, stringFormat("RC_Dustbin%d.png", i), kDustbinAt, 1.0f, 3);
            // The bin stays invisible until DisplayIndication(1) turns both parts opaque.
            dustbinParts[i - 1]->setOpacity(0);
        }
    }
    // A piece being thrown (z-order 4) falls between the bin's back and front.
    dustbinParts[1]->setLocalZOrder(5);
    // The second z-order repeats the 2 the pieces were created with, below both parts of the bin.
    for (int i = 0; i < 2; ++i)
        litterTools[i] = DragTool(litterPieces[i], litterStarts[i])
                             .rideOffset({0, 40})
                             .zOrders(10, 2)
                             .holdTouch(0.55f);
    for (int i = 0; i < 5; ++i) {
        stains[i]->setPosition(stainPoints[i]);
        // Each drop lies exactly on its stain, which lets the towel step treat the two arrays as
        // pairs by index.
        waterDrops[i]->setPosition(stainPoints[i]);
        waterDrops[i]->setOpacity(0);
    }
    for (int i = 0; i < 4; ++i) dirtSpots[i]->setPosition(dirtSpotPoints[i]);

    // The bottle stands mirrored, nozzle to the left, towards the toilet:
    // its mist lands to the left of the nozzle.
    spray = bathroom::makeSprayBottle(this, kSprayHome, /*mirrored=*/true);
    towel = bathroom::makeHiddenTool(this, "KC_Towel.png", kTowelHome);
    brush = bathroom::makeHiddenTool(this, "BT_Brush.png", kBrushHome)
                .workingSquare(bathroom::kBristles);

    stepCounter = 1;
    // Needed even without a hint overlay: it reveals the bin and sets binDropPoint, which
    // throwLitter uses. The bin and litter sprites must exist by now.
    DisplayIndication(1);
    return true;
}

void BathRoom_ToiletView::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 50);
}

void BathRoom_ToiletView::hint(Vec2 from, Vec2 to) {
    if (hintHelper)
        hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
}

void BathRoom_ToiletView::DisplayIndication(int step) {
    // A tool's hint ends where the finger must be for the tool's working
    // part to lie on the dirt, not on the dirt itself.
    switch (step) {
        case 1:
            // With the bin at {687, 113} this gives {687, 213}. It is worked out from the sprite's
            // current position, so step 1 must not be shown again once the bin is parked.
            binDropPoint = dustbinParts[0]->getPosition() + Vec2{0, 100};
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            // Points at the first piece not yet thrown and stops there. The pieces may go in
            // either order; a landed one has opacity 0 and is passed over.
            for (int i = 0; i < 2; ++i) {
                if (litterPieces[i]->getOpacity() != 0) {
                    hint(litterStarts[i], binDropPoint);
                    break;
                }
            }
            break;
        case 2:
            bathroom::showSprayHint(spray, hintHelper, waterDrops);
            break;
        case 3:
            towel.showHint(hintHelper, stains, toolkit::stillDirty);
            break;
        case 4:
            brush.showHint(hintHelper, dirtSpots, toolkit::stillDirty);
            break;
        default:
            break;
    }
}

bool BathRoom_ToiletView::RoomTouchBegan() {
    switch (stepCounter) {
        case 1:
            // Both are tested by position only (a thrown piece lies off
            // screen): where they overlap, the second one wins.
            for (int i = 0; i < 2; ++i) {
                if (litterPieces[i]->getBoundingBox().containsPoint(touchPoint)) {
                    TapSound();
                    if (hintHelper)
                        hintHelper->HideHand(0, 0);
                    // Stored counting from 1, so that 0 can mean no selection.
                    selectedLitter = i + 1;
                }
            }
            break;
        case 2:
            bathroom::pickUpSpray(spray, touchPoint, hintHelper);
            break;
        case 3:
            towel.pickUp(touchPoint, hintHelper);
            break;
        case 4:
            brush.pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

void BathRoom_ToiletView::RoomTouchMoved() {
    switch (stepCounter) {
        case 1:
            throwLitter();
            break;
        case 2:
            sprayWater();
            break;
        case 3:
            wipeWater();
            break;
        case 4:
            scrubSpots();
            break;
        default:
            break;
    }
}

// Carries the selected piece with the finger and throws it as soon as it reaches the bin, without
// waiting for the lift. The range check also keeps the array index valid when a move arrives with
// nothing selected.
void BathRoom_ToiletView::throwLitter() {
    if (selectedLitter < 1 || selectedLitter > 2)
        return;
    Sprite* litter = litterPieces[selectedLitter - 1];
    litterTools[selectedLitter - 1].ride(touchPoint);
    // It starts its fall just above the mouth and lands in the bin itself.
    const toolkit::DustbinThrow bin{.mouth = binDropPoint,
                                    .from = binDropPoint + Vec2{0, 20},
                                    .to = binDropPoint - Vec2{0, 100},
                                    .z = 4,
                                    .holdTouchSeconds = 0.6f,
                                    .markThrown = false,
                                    .turns = 5,
                                    .turnSeconds = 0.3f,
                                    .fallSeconds = 0.3f,
                                    .landSeconds = 0.4f,
                                    .hideOnLanding = true,
                                    .parkOnLanding = true};
    if (!bin.reaches(litter))
        return;
    // The callback decides whether the step is over by the opacity of both pieces, so it depends
    // on hideOnLanding having hidden the landed one. Without that flag the room would stay in step
    // 1.
    bin.throwIn(this, litter, [this](Sprite*) {
        selectedLitter = 0;
        burst(binDropPoint);
        if (litterPieces[0]->getOpacity() == 0 && litterPieces[1]->getOpacity() == 0) {
            stepCounter = 2;
            DisplayIndication(2);
            // Parked only after the second piece is in, since the first branch runs once and the
            // other still needs the bin as a target.
            toolkit::park(dustbinParts[0]);
            toolkit::park(dustbinParts[1]);
        } else {
            // One piece is left, so the hand moves on to that one.
            DisplayIndication(1);
        }
    });
}

// Runs on each move in step 2 and goes on to the towel once sprayOn returns true.
void BathRoom_ToiletView::sprayWater() {
    if (!bathroom::sprayOn(spray, touchPoint, waterDrops))
        return;
    burst({349, 360});
    stepCounter = 3;
    DisplayIndication(3);
}

void BathRoom_ToiletView::wipeWater() {
    // The water and the stain under it fall together.
    if (!bathroom::wipeOff(towel, touchPoint, waterDrops, stains))
        return;
    burst({390, 365});
    stepCounter = 4;
    DisplayIndication(4);
}

// The step number stays at 4 when the last spot is gone; finished records the end.
void BathRoom_ToiletView::scrubSpots() {
    if (bathroom::scrubLastSpots(this, brush, touchPoint, dirtSpots, isToiletCleaningDone))
        finished = true;
}

void BathRoom_ToiletView::ToolTouchEnd() {
    // Looks up stepCounter at the time of the call, so the hint fits the step current by then.
    const auto again = [this] { DisplayIndication(stepCounter); };
    switch (stepCounter) {
        case 1:
            // The finger was lifted without having chosen a piece, so there is nothing to send
            // back.
            if (selectedLitter < 1 || selectedLitter > 2)
                return;
            // The selection is cleared in the callback, after the hint has been shown again, and
            // not at the moment of the lift. The tool itself is picked by index before that, while
            // selectedLitter is still 1 or 2.
            litterTools[selectedLitter - 1].flyHome(this, [this] {
                DisplayIndication(stepCounter);
                selectedLitter = 0;
            });
            break;
        case 2:
            spray.tool.release(this, again);
            break;
        case 3:
            towel.release(this, again);
            break;
        case 4:
            brush.release(this, again);
            break;
        default:
            break;
    }
}
