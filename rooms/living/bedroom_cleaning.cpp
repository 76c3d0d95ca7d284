/*
 * Takes the room through five steps in a fixed order: cloths into the basket, dust patches
 * brushed, litter into the dustbin, puddles mopped, dust spots vacuumed. stepCounter routes touch
 * begin, move and end to the current step. Steps 1 and 3 carry loose pieces and share
 * selectedPiece (0 for none, else counted from 1) and dropPoint; the other steps leave pick-up,
 * following and scrubbing to a DragTool. DisplayIndication shows the hand and also prepares steps
 * 1 and 3, so a step change has to call it. Opacity doubles as progress: 254 marks a cloth put
 * away, 0 a piece of litter thrown.
 */
#include "rooms/living/bedroom_cleaning.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"

using namespace engine;
using toolkit::DragTool;

namespace {
constexpr Vec2 kOffScreen{100000, 100000};
// The laundry basket and the dustbin stand on the floor at the front.
constexpr Vec2 kBasketAt{451, 77};
constexpr Vec2 kDustbinAt{687, 113};
// Where each cloth settles in the basket, so all three peek over its rim.
constexpr Vec2 kClothRests[3] = {{415, 75}, {465, 80}, {444, 89}};

// A parked node stays a child of the room, so the pointers kept in the sprite arrays remain valid.
void park(Node* node) {
    node->setPosition(kOffScreen);
}

}  // namespace

Scene* BedRoomCleaning::createScene() {
    return toolkit::createSceneWith<BedRoomCleaning>();
}
BedRoomCleaning* BedRoomCleaning::create() {
    return toolkit::createScreen<BedRoomCleaning>();
}

// Returns the cleaning area for a tool at the given position; buildRoom passes 0, 0 to get the
// same area as an offset from the tool. A mover at 300, 400 cleans x 250 to 300 and y 450 to 500.
Rect BedRoomCleaning::dirtMoverWorkingSquare(Vec2 mover) {
    // The brush sits up and to the left of the hand holding the handle.
    return {mover.x - 50, mover.y + 50, 50, 50};
}
// A mop at 300, 400 wipes x 200 to 300 and y 100 to 200.
Rect BedRoomCleaning::wiperWorkingSquare(Vec2 wiper) {
    // The mop head hangs well below the grip.
    return {wiper.x - 100, wiper.y - 300, 100, 100};
}
// A vacuum at 400, 400 covers x 150 to 250 and y 150 to 350, a tall area where the other two are
// square.
Rect BedRoomCleaning::vacuumWorkingArea(Vec2 vacuum) {
    // The nozzle reaches out left of and below the handle.
    return {vacuum.x - 250, vacuum.y - 250, 100, 200};
}

// The order matters: the sprites come first because the drag tools are built around their
// pointers, and DisplayIndication(1) comes last because it uses both the basket sprites and the
// cloth tools.
bool BedRoomCleaning::buildRoom() {
    selectedPiece = 0;
    background = createSprite(true, this, "BV_Bg.png", {384, 512}, 1.0f, 1);

    // One pass, so the z-order-1 sprites draw in this interleaved order.
    for (int i = 1; i <= 4; ++i) {
        dustPatches[i - 1] = createSprite(true, this, stringFormat("BV_Dust%d.png", i),
                                          dustPatchPoints[i - 1], 1.0f, 1);
        if (i <= 3) {
            dustSpots[i - 1] =
                createSprite(true, this, "BV_Dust5.png", dustSpotPoints[i - 1], 1.0f, 1);
            cloths[i - 1] = createSprite(true, this, stringFormat("BV_Cloth%d.png", i),
                                         clothPoints[i - 1], 1.0f, 1);
        }
        if (i <= 2) {
            litterPieces[i - 1] = createSprite(true, this, stringFormat("DustbinDirt%d.png", i),
                                               litterPoints[i - 1], 1.0f, 1);
            waterStains[i - 1] = createSprite(true, this, stringFormat("BV_Water%d.png", i),
                                              waterStainPoints[i - 1], 1.0f, 1);
        }
    }
    for (int j = 1; j <= 2; ++j) {
        basketParts[j - 1] =
            createSprite(true, this, stringFormat("BV_ClothDustbin%d.png", j), kBasketAt, 1.0f, 1);
        // Invisible until DisplayIndication reveals it: the basket at the end of this method, the
        // dustbin when step 3 begins.
        basketParts[j - 1]->setOpacity(0);
        dustbinParts[j - 1] =
            createSprite(true, this, stringFormat("RC_Dustbin%d.png", j), kDustbinAt, 1.0f, 1);
        dustbinParts[j - 1]->setOpacity(0);
    }
    // A dropped cloth or litter piece (z-order 3) shows between back and front.
    basketParts[1]->setLocalZOrder(5);
    dustbinParts[1]->setLocalZOrder(5);

    // It first appears where the basket stood, not at its home.
    dirtMover = createSprite(true, this, "RC_GreenDirtMover.png", kBasketAt, 1.0f, 1);
    // The anchor decides which point of the picture lies at the sprite's position, and the working
    // areas above are measured from that position. Changing an anchor, here or for the two tools
    // below, shifts the picture against the area that cleans.
    dirtMover->setAnchorPoint({0.6f, 0.4f});
    dirtMover->setOpacity(0);
    wiper = createSprite(true, this, "RC_Wiper.png", wiperHome, 1.0f, 50);
    wiper->setAnchorPoint({0.7f, 0.6f});
    wiper->setOpacity(0);
    vacuum = createSprite(true, this, "RC_Vacum.png", vacuumHome, 1.0f, 50);
    vacuum->setAnchorPoint({0.65f, 0.98f});
    vacuum->setOpacity(0);

    // Everything rides above the finger at z-order 10 but the vacuum, which
    // sits on it; let go, it flies home with touch held off and rests at 1.
    for (int i = 0; i < 3; ++i)
        clothTools[i] = DragTool(cloths[i], clothPoints[i])
                            .rideOffset(kCarriedAbove)
                            .zOrders(10, 1)
                            .holdTouch(0.55f);
    for (int i = 0; i < 2; ++i)
        litterTools[i] = DragTool(litterPieces[i], litterPoints[i])
                             .rideOffset(kCarriedAbove)
                             .zOrders(10, 1)
                             .holdTouch(0.55f);
    // The dirt mover is idle again as soon as it is let go.
    dirtMoverTool = DragTool(dirtMover, dirtMoverHome)
                        .rideOffset(kCarriedAbove)
                        .workingSquare(dirtMoverWorkingSquare({0, 0}))
                        .zOrders(10, 1)
                        .holdTouch(0.55f)
                        .onRelease([](Sprite* s) { s->setOpacity(toolkit::kIdle); });
    wiperTool = DragTool(wiper, wiperHome)
                    .rideOffset(kCarriedAbove)
                    .workingSquare(wiperWorkingSquare({0, 0}))
                    .zOrders(10, 1)
                    .holdTouch(0.55f);
    vacuumTool = DragTool(vacuum, vacuumHome)
                     .rideOffset({0, 0})
                     .workingSquare(vacuumWorkingArea({0, 0}), DragTool::Reach::Centre)
                     .zOrders(10, 1)
                     .holdTouch(0.55f);

    stepCounter = 1;
    DisplayIndication(1);
    return true;
}

void BedRoomCleaning::hideHint() {
    if (hintHelper)
        hintHelper->HideHand(0, 0);
}

void BedRoomCleaning::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 100);
}

// Also called in the middle of a step, after a piece was put away or flew home, so steps 1 and 3
// skip the finished pieces and point the hand at the first one left.
void BedRoomCleaning::DisplayIndication(int step) {
    auto slide = [this](Vec2 from, Vec2 to) {
        if (hintHelper)
            hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
    };
    // The hand ends where the finger must be for the piece to cover the drop
    // point, or for the tool's working part to lie on the dirt.
    switch (step) {
        case 1:
            basketParts[0]->setOpacity(255);
            basketParts[1]->setOpacity(255);
            // With the basket at 451, 77 the drop point is 451, 127. The basket must still be
            // standing here; it is parked when step 1 ends.
            dropPoint = basketParts[0]->getPosition() + Vec2{0, 50};
            for (int i = 0; i < 3; ++i) {
                if (cloths[i]->getOpacity() != 254) {
                    slide(clothPoints[i], clothTools[i].fingerFor(dropPoint));
                    break;
                }
            }
            break;
        case 2:
            dirtMoverTool.showHint(hintHelper, dustPatchSprites(), toolkit::stillDirty);
            break;
        case 3:
            // With the dustbin at 687, 113 this gives 687, 213. It replaces the drop point of step
            // 1, and throwLitter derives the whole throw from it.
            dropPoint = dustbinParts[0]->getPosition() + Vec2{0, 100};
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            for (int i = 0; i < 2; ++i) {
                if (litterPieces[i]->getOpacity() != 0) {
                    slide(litterPoints[i], litterTools[i].fingerFor(dropPoint));
                    break;
                }
            }
            break;
        case 4: {
            // The second puddle is shown first; either may be mopped first.
            Sprite* const puddles[] = {waterStains[1], waterStains[0]};
            wiperTool.showHint(hintHelper, puddles, toolkit::stillDirty);
            break;
        }
        case 5:
            vacuumTool.showHint(hintHelper, dustSpotSprites(), toolkit::stillDirty);
            break;
        default:
            break;
    }
}

bool BedRoomCleaning::RoomTouchBegan() {
    const auto hit = [this](const Node* n) {
        return n->getBoundingBox().containsPoint(touchPoint);
    };
    switch (stepCounter) {
        case 1:
            for (int i = 0; i < 3; ++i) {
                // A cloth in the basket has opacity 254, so it cannot be picked up again. Where
                // two cloths overlap, the break lets the first one win.
                if (hit(cloths[i]) && cloths[i]->getOpacity() == 255) {
                    TapSound();
                    hideHint();
                    selectedPiece = i + 1;
                    break;
                }
            }
            break;
        case 2:
            dirtMoverTool.pickUp(touchPoint, hintHelper);
            break;
        case 3:
            // Both are tested: where they overlap, the second one wins.
            for (int i = 0; i < 2; ++i) {
                if (hit(litterPieces[i]) && litterPieces[i]->getOpacity() == 255) {
                    TapSound();
                    hideHint();
                    selectedPiece = i + 1;
                }
            }
            break;
        case 4:
            wiperTool.pickUp(touchPoint, hintHelper);
            break;
        case 5:
            vacuumTool.pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

void BedRoomCleaning::RoomTouchMoved() {
    switch (stepCounter) {
        case 1:
            putClothAway();
            break;
        case 2:
            moveDirtMover();
            break;
        case 3:
            throwLitter();
            break;
        case 4:
            moveWiper();
            break;
        case 5:
            moveVacuum();
            break;
        default:
            break;
    }
}

// Runs on each move and tests the cloth's own box, not the finger, against the drop point. The
// cloth therefore drops in while the finger is still down, without waiting for a release.
void BedRoomCleaning::putClothAway() {
    if (selectedPiece < 1 || selectedPiece > 3)
        return;
    const int n = selectedPiece;
    Sprite* cloth = cloths[n - 1];
    clothTools[n - 1].ride(touchPoint);
    if (!cloth->getBoundingBox().containsPoint(dropPoint))
        return;

    // An action still running on the cloth could otherwise move it away from the resting place set
    // below.
    cloth->stopAllActions();
    cloth->setOpacity(254);
    cloth->setLocalZOrder(3);
    burst(dropPoint);
    cloth->setPosition(kClothRests[n - 1]);
    // Lets go of the cloth. Without this the next move would pull it out of the basket again, and
    // lifting the finger would fly it home.
    selectedPiece = 0;

    // One cloth still outside is enough to stay in step 1 and show the hand again.
    for (Sprite* c : {cloths[0], cloths[1], cloths[2]}) {
        if (c->getOpacity() != 254) {
            DisplayIndication(1);
            return;
        }
    }
    // During this half second the step is still 1, but touches do nothing: all cloths are at 254
    // and none is selected.
    runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] {
                                    // The full basket is carried away.
                                    for (int i = 0; i < 3; ++i) park(cloths[i]);
                                    park(basketParts[0]);
                                    park(basketParts[1]);
                                    stepCounter = 2;
                                    DisplayIndication(2);
                                })}));
}

void BedRoomCleaning::moveDirtMover() {
    // The step ends when scrub reports true; if follow returns false, scrub is not called at all.
    if (!dirtMoverTool.follow(touchPoint) ||
        !dirtMoverTool.scrub(dustPatchSprites(), 3,
                             [this](Sprite* patch) { burst(patch->getPosition()); }))
        return;
    dirtMoverTool.finish();
    // The finger is usually still down here. Its further moves and its lift now go to step 3,
    // where selectedPiece is 0, so they are ignored until a piece of litter is touched.
    stepCounter = 3;
    DisplayIndication(3);
}

void BedRoomCleaning::throwLitter() {
    if (selectedPiece < 1 || selectedPiece > 2)
        return;
    const int n = selectedPiece;
    Sprite* litter = litterPieces[n - 1];
    litterTools[n - 1].ride(touchPoint);
    // All points come from the drop point: for 687, 213 the throw has its from at 687, 313 and its
    // to at 687, 163. hideOnLanding has to stay true, because the callback below and the hint in
    // step 3 recognise a thrown piece by opacity 0.
    const toolkit::DustbinThrow bin{.mouth = dropPoint,
                                    .from = dropPoint + Vec2{0, 100},
                                    .to = dropPoint - Vec2{0, 50},
                                    .z = 3,
                                    .holdTouchSeconds = 0.6f,
                                    .markThrown = false,
                                    .turns = 5,
                                    .turnSeconds = 0.3f,
                                    .fallSeconds = 0.3f,
                                    .landSeconds = 0.4f,
                                    .hideOnLanding = true,
                                    .parkOnLanding = false};
    if (!bin.reaches(litter))
        return;
    bin.throwIn(this, litter, [this](Sprite* thrown) {
        burst(thrown->getPosition());
        // This is checked on landing, so the dustbin stays visible until the second piece is in.
        if (litterPieces[0]->getOpacity() == 0 && litterPieces[1]->getOpacity() == 0) {
            dustbinParts[0]->setOpacity(0);
            dustbinParts[1]->setOpacity(0);
            stepCounter = 4;
        }
        // With one piece left this is still step 3 and the hand points at that piece; after the
        // second it starts step 4.
        DisplayIndication(stepCounter);
        selectedPiece = 0;
    });
}

void BedRoomCleaning::moveWiper() {
    // Both puddles are offered to the mop at once, so the order of the hints does not bind the
    // child.
    Sprite* const stains[] = {waterStains[0], waterStains[1]};
    if (!wiperTool.follow(touchPoint) ||
        !wiperTool.scrub(stains, 10, [this](Sprite* stain) { burst(stain->getPosition()); }))
        return;
    wiperTool.finish();
    stepCounter = 5;
    DisplayIndication(5);
}

void BedRoomCleaning::moveVacuum() {
    if (!vacuumTool.follow(touchPoint))
        return;
    const bool clean = vacuumTool.scrub(dustSpotSprites(), 3,
                                        [this](Sprite* spot) { burst(spot->getPosition()); });
    // stepCounter stays at 5 after the last spot, so moves still reach this method; finished keeps
    // the completion from running a second time.
    if (clean && !finished)
        RoomCompleted();
}

void BedRoomCleaning::ToolTouchEnd() {
    // Reads stepCounter when it is called, not when it is created, so the hint fits the step that
    // is current by then.
    const auto again = [this] { DisplayIndication(stepCounter); };
    switch (stepCounter) {
        case 1:
        case 3: {
            const int pieces = stepCounter == 1 ? 3 : 2;
            // Nothing is held, either because the touch missed or because the cloth has already
            // dropped into the basket, so there is nothing to fly home.
            if (selectedPiece < 1 || selectedPiece > pieces)
                return;
            // A reference, so that flyHome works on the tool kept in the array and not on a copy.
            // selectedPiece counts from 1, hence the subtraction.
            DragTool& piece = (stepCounter == 1 ? clothTools : litterTools)[selectedPiece - 1];
            // The selection is cleared and the hand shown again when the piece has arrived, not at
            // the moment it is let go.
            piece.flyHome(this, [this] {
                selectedPiece = 0;
                DisplayIndication(stepCounter);
            });
            break;
        }
        case 2:
            dirtMoverTool.release(this, again);
            break;
        case 4:
            wiperTool.release(this, again);
            break;
        case 5:
            vacuumTool.release(this, again);
            break;
        default:
            break;
    }
}

// Sets finished at once but leaves the room two seconds later, which gives the completion effect
// time to be seen.
void BedRoomCleaning::RoomCompleted() {
    vacuumTool.finish();
    finished = true;
    addParticle("ViewCompleted.plist", this, {384, 1024}, 100);
    runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([] {
                                    toolkit::goTo(toolkit::ScreenId::RoomSelection);
                                })}));
}
