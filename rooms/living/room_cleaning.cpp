/*
 * Runs a fixed chain of twelve tidying steps in which touches on the room's sprites move
 * stepCounter forward. buildRoom creates every sprite and drag tool up front, and
 * DisplayIndication then brings on the props and the hint hand for a step. The touch handlers pick
 * an action by stepCounter, and a finished action sets the next step and calls DisplayIndication
 * again. subStep counts the pieces inside a step, from 1 for litter and puddles but from 0 for
 * dirt patches. Sprite opacity doubles as state: 255 is untouched, 254 is in use or held, 253 is
 * done, and dirt fades towards 0.
 */
#include "rooms/living/room_cleaning.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"

using namespace engine;

namespace {
// Far outside the room, whose background is centred on (384, 512), so a sprite put here is neither
// seen nor hit by a finger.
constexpr Vec2 kOffScreen{100000, 100000};
// Where a remote control is held up to be pressed.
constexpr Vec2 kRemoteHeldAt{345, 540};
// Where litter has to reach to fall into the dustbin.
constexpr Vec2 kDustbinMouth{685, 176};
// Both dustbin halves share this position; their z-orders alone separate back from front.
constexpr Vec2 kDustbinAt{687, 113};

// The node stays a child of the room, so pointers to it remain valid and a later setPosition
// brings it back.
void park(Node* node) {
    node->setPosition(kOffScreen);
}

// One tap-to-tidy step: the object's number counted from 1, the rotation and position it is
// animated to, where the particles appear, and the step that follows.
struct TidyMove {
    int object;
    float angle;
    Vec2 place;
    Vec2 burstAt;
    int nextStep;  // 0: the room is done
};
// Covers the steps that tidyByTap handles: 3, 4, 7 and, through the default, 12. In step 3, for
// example, object 4 turns to 90 degrees at (501, 645) and step 4 follows.
TidyMove tidyMoveFor(int step) {
    switch (step) {
        case 3:
            return {4, 90, {501, 645}, {510, 655}, 4};
        case 4:
            return {2, -40, {366, 908}, {360, 898}, 5};
        case 7:
            return {5, -25, {106, 768}, {106, 768}, 8};
        // Step 12 lands here. Its nextStep of 0 makes tidyByTap finish the room before it reaches
        // the burst, so the (0, 0) burst point is not used.
        default:
            return {1, 80, {368, 346}, {0, 0}, 0};
    }
}

// One drag-into-place step. The carried sprite's box must contain target; the sprite is then set
// down at rest, which can differ from target.
struct Placement {
    int object;
    Vec2 target;
    Vec2 rest;
    Vec2 burstAt;
    int nextStep;
};
// Step 5 places object 6 and any other value gives the data of step 6, so callers pass 5 or 6.
Placement placementFor(int step) {
    if (step == 5)
        return {6, {545, 349}, {555, 375}, {555, 375}, 6};
    return {7, {526, 345}, {526, 360}, {526, 345}, 7};
}
}  // namespace

Scene* RoomCleaning::createScene() {
    return toolkit::createSceneWith<RoomCleaning>();
}
RoomCleaning* RoomCleaning::create() {
    return toolkit::createScreen<RoomCleaning>();
}

// Needs buildRoom to have run, because it reads both the tool and the sprite.
Rect RoomCleaning::dirtMoverWorkingSquare(Vec2 mover) const {
    // Its whole picture rubs: the tool's working area, moved to `mover`.
    Rect square = dirtMoverTool.workingArea();
    // The area is measured where the sprite is now, so shifting it by the difference gives the
    // area at another point. With the mover at (745, 79), asking for (645, 79) moves the origin
    // 100 to the left.
    square.origin = square.origin + (mover - dirtMover->getPosition());
    return square;
}
// At the mop's home (728, 374) this gives x 628 to 728 and y 74 to 174, well below the holding
// point. Called with (0, 0) it yields the plain offset that buildRoom hands to the drag tool.
Rect RoomCleaning::wiperWorkingSquare(Vec2 wiper) {
    return {wiper.x - 100, wiper.y - 300, 100, 100};
}
// At the vacuum's home (618, 314) this covers x 418 to 518 and y 64 to 264.
Rect RoomCleaning::vacuumWorkingArea(Vec2 vacuum) {
    return {vacuum.x - 200, vacuum.y - 250, 100, 200};
}

// Maps throwing order to sprites, which are stored in two arrays with indexes from 0: room object
// 9 first, then room object 8, then floor piece 2. Other numbers give null.
Sprite* RoomCleaning::getLitter(int n) const {
    switch (n) {
        case 1:
            return roomObjects[8];
        case 2:
            return roomObjects[7];
        case 3:
            return floorPieces[1];
        default:
            return nullptr;
    }
}

// The order matters: sprites come first, then their final positions and anchors, then the drag
// tools that take those sprites and homes, and last the first hint, which reads the television
// remote's position.
bool RoomCleaning::buildRoom() {
    background = createSprite(true, this, "RC_Bg.png", {384, 512}, 1.0f, 0);

    // One pass, so the z-order-1 sprites draw in this interleaved order.
    for (int i = 1; i <= 9; ++i) {
        // Image numbers count from 1 and array indexes from 0, so RC_Tool3.png is roomObjects[2].
        roomObjects[i - 1] =
            createSprite(true, this, stringFormat("RC_Tool%d.png", i), objectHomes[i - 1], 1.0f, 2);
        if (i <= 5) {
            // The object homes serve as placeholders here; tablePlaces supplies the real positions
            // below.
            tablePieces[i - 1] = createSprite(true, this, stringFormat("RC_MiddleTable%d.png", i),
                                              objectHomes[i - 1], 1.0f, 1);
        }
        if (i <= 4) {
            dirtPatches[i - 1] = createSprite(true, this, stringFormat("RC_Tool10_%d.png", i),
                                              dirtPatchPoints[i - 1], 1.0f, 1);
            // RoomTouchBegan lets the dirt mover be picked up only while the current patch carries
            // this tag.
            dirtPatches[i - 1]->setTag(10);
        }
        if (i <= 2) {
            stains[i - 1] =
                createSprite(true, this, stringFormat("RC_Tool11_%d.png", i), kOffScreen, 1.0f, 1);
            floorPieces[i - 1] =
                createSprite(true, this, stringFormat("RC_Tool12_%d.png", i), kOffScreen, 1.0f, 1);
            dustbinParts[i - 1] =
                createSprite(true, this, stringFormat("RC_Dustbin%d.png", i), kDustbinAt, 1.0f, 1);
            // The bin stays invisible until DisplayIndication reaches step 8.
            dustbinParts[i - 1]->setOpacity(0);
        }
    }
    // A thrown piece at z-order 2 falls between the bin's back and front.
    dustbinParts[1]->setLocalZOrder(3);

    Sprite* television = roomObjects[2];
    // Swaps between two pictures every 0.2 seconds, a 0.4 second cycle, until touchRemotes stops
    // the television's actions.
    television->runAction(RepeatForever::create(Sequence::create(
        {DelayTime::create(0.2f),
         CallFunc::create([television] { television->setTexture("RC_Tool3_1.png"); }),
         DelayTime::create(0.2f),
         CallFunc::create([television] { television->setTexture("RC_Tool3.png"); })})));

    const Vec2 tablePlaces[5] = {{381, 270}, {314, 371}, {410, 387}, {520, 348}, {491, 380}};
    for (int i = 0; i < 5; ++i) tablePieces[i]->setPosition(tablePlaces[i]);
    stains[0]->setPosition(477, 51);
    stains[1]->setPosition(392, 167);
    floorPieces[0]->setPosition(126, 134);
    // Must come before litterHomes is filled below, since that reads this position as the third
    // litter piece's home.
    floorPieces[1]->setPosition(204, 72);

    // Sits at z-order 10, above the room objects, so that a remote raised to 11 is drawn in front
    // of it.
    remoteBackdrop = createSprite(true, this, "Common_Transprent.png", {384, 512}, 1.0f, 10);
    remoteBackdrop->setOpacity(0);

    coldAir = ParticleSystem::create("RC_ACParticle.plist");
    addChild(coldAir, 2);
    coldAir->setPosition(156, 861);

    acRemote = createSprite(true, this, "RC_ACRemote.png", acRemoteHome, 1.0f, 1);
    acRemote->setScale(0.2f);
    tvRemote = createSprite(true, this, "RC_TVRemote.png", tvRemoteHome, 0.6f, 1);

    dirtMover = createSprite(true, this, "RC_GreenDirtMover.png", kOffScreen, 1.0f, 50);
    // Anchored at its bottom right corner, so the picture extends up and to the left of the
    // finger.
    dirtMover->setAnchorPoint({1.0f, 0.0f});
    wiper = createSprite(true, this, "RC_Wiper.png", kOffScreen, 1.0f, 50);
    wiper->setAnchorPoint({0.7f, 0.6f});
    vacuum = createSprite(true, this, "RC_Vacum.png", kOffScreen, 1.0f, 50);
    vacuum->setAnchorPoint({0.65f, 0.98f});

    // A let-go object, litter piece, mop or vacuum is touchable again at
    // once while it flies home (touch stays on), and a finger may catch it
    // on the way. The tools keep their z-order and sit on the finger.
    for (int i = 0; i < 2; ++i) {
        // Index 0 carries object 6 for step 5 and index 1 object 7 for step 6, which is why other
        // methods index this array with the step minus 5.
        placedObjectTools[i] = toolkit::DragTool(roomObjects[5 + i], objectHomes[5 + i])
                                   .rideOffset(kCarriedAbove)
                                   .zOrders(-1, 2)
                                   .catchableInFlight()
                                   .onPickUp([](Sprite* s) { s->setLocalZOrder(11); });
    }
    // Listed in the same order as getLitter returns the pieces, so each tool is paired with its
    // own home.
    const Vec2 litterHomes[3] = {objectHomes[8], objectHomes[7], floorPieces[1]->getPosition()};
    for (int n = 1; n <= 3; ++n) {
        litterTools[n - 1] = toolkit::DragTool(getLitter(n), litterHomes[n - 1])
                                 .rideOffset(kCarriedAbove)
                                 .zOrders(10, 2)
                                 .catchableInFlight();
    }
    // The dirt mover rubs with its whole picture; once picked up it stays
    // held (254) for the rest of its step, even at home.
    dirtMoverTool = toolkit::DragTool(dirtMover, dirtMoverHome)
                        .rideOffset({0, 0})
                        .zOrders(-1, 50)
                        .onLanded([](Sprite* s) { s->setOpacity(toolkit::kHeld); });
    wiperTool = toolkit::DragTool(wiper, wiperHome)
                    .rideOffset({0, 0})
                    .workingSquare(wiperWorkingSquare({0, 0}), toolkit::DragTool::Reach::Centre)
                    .zOrders(-1, 50)
                    .catchableInFlight();
    vacuumTool = toolkit::DragTool(vacuum, vacuumHome)
                     .rideOffset({0, 0})
                     .workingSquare(vacuumWorkingArea({0, 0}), toolkit::DragTool::Reach::Centre)
                     .zOrders(-1, 50)
                     .catchableInFlight();

    stepCounter = 1;
    DisplayIndication(1);
    return true;
}

// The room also works without a hint overlay, so the pointer is tested before each direct use.
void RoomCleaning::hideHint() {
    if (hintHelper)
        hintHelper->HideHand(0, 0);
}

void RoomCleaning::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 100);
}

// Does more than show the hand: it also swaps props on and off screen for steps 8 to 11. It is
// called again when a released thing has come home, so repeating it for the same step must do no
// harm. In steps 9 to 11 it sets the tool to its home position, so a call in the middle of a drag
// would pull the tool off the finger.
void RoomCleaning::DisplayIndication(int step) {
    // Without an overlay the steps still bring their tools and the dustbin
    // on screen; only the hand is missing.
    auto pulse = [this](Vec2 p) {
        if (hintHelper)
            hintHelper->ShowHand(0.2f, 100, 100000, p, 0);
    };
    auto slide = [this](Vec2 from, Vec2 to, float rotation) {
        if (hintHelper)
            hintHelper->ShowHandOneDirectional(0.2f, rotation, 10000, 2.0f, from, to, 0);
    };
    auto leftOf = [](Sprite* s) { return Vec2{s->getPositionX() - 1, s->getPositionY()}; };
    // A drag hint ends where the finger must be for the carried thing, or
    // the tool's working part, to be on its target: not on the target.

    switch (step) {
        case 1:
            pulse(tvRemote->getPosition());
            break;
        case 2:
            pulse(acRemote->getPosition());
            break;
        case 3:
            pulse(leftOf(roomObjects[3]));
            break;
        case 4:
            pulse(leftOf(roomObjects[1]));
            break;
        case 5:
        case 6: {
            const Placement place = placementFor(step);
            // The hand starts near where the object stands: object 6 has its home at (467, 584),
            // object 7 at (29, 479).
            slide(step == 5 ? Vec2{471, 571} : Vec2{36, 470},
                  placedObjectTools[step - 5].fingerFor(place.target), 100);
            break;
        }
        case 7:
            pulse(leftOf(roomObjects[4]));
            break;
        case 8: {
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            const Vec2 from = subStep == 1   ? Vec2{145, 130}
                              : subStep == 2 ? Vec2{601, 466}
                                             : Vec2{204, 69};
            // subStep minus 1 indexes an array of three tools, so values outside 1 to 3 are kept
            // out.
            if (subStep >= 1 && subStep <= 3)
                slide(from, litterTools[subStep - 1].fingerFor(kDustbinMouth), 100);
            break;
        }
        // The bin leaves and the dirt mover arrives.
        case 9: {
            park(dustbinParts[0]);
            park(dustbinParts[1]);
            dirtMover->setPosition(dirtMoverHome);
            for (int i = 0; i < 4; ++i) {
                // Picks the first patch not yet rubbed away and makes its index the new subStep,
                // whatever it was before. With patches 0 and 1 gone, subStep becomes 2. This
                // relies on moveDirtMover setting a patch to exactly 0 only when it is finished.
                if (dirtPatches[i]->getOpacity() != 0) {
                    subStep = i;
                    slide(dirtMoverHome, dirtMoverTool.fingerFor(dirtPatches[i]->getPosition()),
                          100);
                    break;
                }
            }
            break;
        }
        case 10:
            park(dirtMover);
            wiper->setPosition(wiperHome);
            // The finger's goal is worked out from the puddle still to be mopped, the first while
            // subStep is 1 and otherwise the second.
            slide(wiperHome, wiperTool.fingerFor(stains[subStep == 1 ? 0 : 1]->getPosition()), 240);
            break;
        case 11:
            park(wiper);
            vacuum->setPosition(vacuumHome);
            slide(vacuumHome, vacuumTool.fingerFor(floorPieces[0]->getPosition()), 240);
            break;
        case 12:
            pulse(leftOf(roomObjects[0]));
            break;
        default:
            break;
    }
}

// Starts a press, a tap or a drag, depending on the step. Drags are then continued by
// RoomTouchMoved and ended by ToolTouchEnd.
bool RoomCleaning::RoomTouchBegan() {
    const auto hit = [this](const Node* n) {
        return n->getBoundingBox().containsPoint(touchPoint);
    };
    switch (stepCounter) {
        case 1:
        case 2:
            touchRemotes();
            break;
        case 3:
        case 4:
        case 7:
        case 12:
            tidyByTap(stepCounter);
            break;
        case 5:
        case 6:
            placedObjectTools[stepCounter - 5].pickUp(touchPoint, hintHelper);
            break;
        case 8:
            if (subStep >= 1 && subStep <= 3)
                litterTools[subStep - 1].pickUp(touchPoint, hintHelper);
            break;
        case 9:
            // Whatever its opacity says: a dirt mover that went home still
            // held is picked up again, and one caught on its way home stops
            // in the finger.
            if (subStep <= 3 && hit(dirtMover) && dirtPatches[subStep]->getTag() == 10) {
                TapSound();
                hideHint();
                dirtMover->stopAllActions();
                dirtMover->setOpacity(254);
            }
            break;
        case 10:
        case 11:
            (stepCounter == 10 ? wiperTool : vacuumTool).pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

// Each remote takes two touches: the first, at opacity 255, lifts it, and the second, at 254,
// presses it. The press test stands before the lift test so that one touch cannot do both.
void RoomCleaning::touchRemotes() {
    const bool tv = stepCounter == 1;
    Sprite* remote = tv ? tvRemote : acRemote;
    // Held up, the remote is all there is to touch (the backdrop covers the
    // room), so its whole picture is the power button: a small finger
    // aiming at the drawn button cannot miss it.
    const Rect button = toolkit::touchArea(remote);
    if (button.containsPoint(touchPoint) && remote->getOpacity() == 254) {
        TapSound();
        hideHint();  // the hand on the button has done its work
        // 253 matches neither test, so further touches during the 1.5 second wait do nothing.
        remote->setOpacity(253);
        if (tv) {
            // The picture swapping has to end along with the television, which is then moved off
            // screen.
            roomObjects[2]->stopAllActions();
            park(roomObjects[2]);
        } else {
            coldAir->stopSystem();
        }
        burst(kRemoteHeldAt);
        // The wait outlasts the 0.5 second lift, so no running move or scale overrides the values
        // set back here, even if the button is pressed early.
        runAction(Sequence::create({DelayTime::create(1.5f), CallFunc::create([this, tv, remote] {
                                        remote->setLocalZOrder(1);
                                        // The same scales as buildRoom gives the remotes.
                                        remote->setScale(tv ? 0.6f : 0.2f);
                                        remoteBackdrop->setOpacity(0);
                                        remote->setPosition(tv ? tvRemoteHome : acRemoteHome);
                                        stepCounter = tv ? 2 : 3;
                                        DisplayIndication(stepCounter);
                                    })}));
    }
    if (remote->getBoundingBox().containsPoint(touchPoint) && remote->getOpacity() == 255) {
        TapSound();
        remote->setOpacity(254);
        // One above the backdrop's z-order of 10.
        remote->setLocalZOrder(11);
        remoteBackdrop->setOpacity(255);
        remote->runAction(Spawn::create(
            {ScaleTo::create(0.5f, tv ? 1.5f : 1.1f), MoveTo::create(0.5f, kRemoteHeldAt)}));
        hideHint();
        // The hand comes back on the power button once the remote is up.
        if (hintHelper)
            hintHelper->ShowHand(0.5f, 100, 100000, powerButton(tv), 0);
    }
}

// For the television remote this comes to (345 + 17, 540 + 15), that is (362, 555). The other
// point is given directly in room coordinates.
Vec2 RoomCleaning::powerButton(bool tv) {
    // The middle of the button as the held-up remote's artwork draws it.
    return tv ? kRemoteHeldAt + Vec2{17, 15} : Vec2{330, 577};
}

// Checks the tap against the step's object, animates it into place and moves the step on only when
// the animation ends.
void RoomCleaning::tidyByTap(int step) {
    const TidyMove move = tidyMoveFor(step);
    Sprite* object = roomObjects[move.object - 1];
    if (!object->getBoundingBox().containsPoint(touchPoint) || object->getOpacity() != 255)
        return;
    TapSound();
    hideHint();
    // Leaving 255 makes the test above refuse a second tap during the 0.3 second animation, so the
    // callback is not queued twice.
    object->setOpacity(254);
    object->runAction(Sequence::create(
        {Spawn::create({RotateTo::create(0.3f, move.angle), MoveTo::create(0.3f, move.place)}),
         CallFunc::create([this, move] {
             // The last step has no successor, so it ends the room without touching stepCounter.
             if (move.nextStep == 0) {
                 RoomCompleted();
                 return;
             }
             stepCounter = move.nextStep;
             DisplayIndication(stepCounter);
             burst(move.burstAt);
         })}));
}

// Steps worked by tapping have no case here, so sliding a finger during them changes nothing.
void RoomCleaning::RoomTouchMoved() {
    switch (stepCounter) {
        case 5:
        case 6:
            placeObject(stepCounter);
            break;
        case 8:
            throwLitter();
            break;
        case 9:
            moveDirtMover();
            break;
        case 10:
            moveWiper();
            break;
        case 11:
            moveVacuum();
            break;
        default:
            break;
    }
}

// Runs on every finger move in steps 5 and 6. The object snaps into place as soon as its box
// covers the target, without waiting for the finger to lift.
void RoomCleaning::placeObject(int step) {
    const Placement place = placementFor(step);
    Sprite* object = roomObjects[place.object - 1];
    if (!placedObjectTools[step - 5].follow(touchPoint))
        return;
    if (!object->getBoundingBox().containsPoint(place.target))
        return;
    // A grab during the flight home must not carry the placed object away.
    object->stopAllActions();
    // Leaves the held value 254, so the object no longer counts as carried while the finger is
    // still down.
    object->setOpacity(253);
    object->setPosition(place.rest);
    burst(place.burstAt);
    // The finger may still be moving at this point, and its next moves are handled as part of the
    // new step.
    stepCounter = place.nextStep;
    DisplayIndication(stepCounter);
}

// Carries the current piece and hands it to the bin once it reaches the mouth. The piece number is
// copied first because the landing callback runs later and decides from it what comes next.
void RoomCleaning::throwLitter() {
    const int piece = subStep;
    if (piece < 1 || piece > 3 || !litterTools[piece - 1].follow(touchPoint))
        return;
    Sprite* litter = getLitter(piece);
    // Touch stays on; the piece drops in just below the mouth.
    const toolkit::DustbinThrow bin{.mouth = kDustbinMouth,
                                    .from = {677, 207},
                                    .to = {680, 120},
                                    .z = 2,
                                    .holdTouchSeconds = 0,
                                    .markThrown = true,
                                    .turns = 5,
                                    .turnSeconds = 0.3f,
                                    .fallSeconds = 0.3f,
                                    .landSeconds = 0.4f,
                                    .hideOnLanding = false,
                                    .parkOnLanding = true};
    if (!bin.reaches(litter))
        return;
    // The count advances in the callback, so the next piece or step becomes active when the throw
    // has ended and not when it starts.
    bin.throwIn(this, litter, [this, piece](Sprite*) {
        if (piece < 3) {
            subStep = piece + 1;
            DisplayIndication(8);
        } else {
            stepCounter = 9;
            // DisplayIndication(9) replaces this at once with the index of the first patch left,
            // which is 0 when step 9 begins.
            subStep = 1;
            DisplayIndication(9);
        }
    });
}

// Each move that touches the current patch fades it a little, and patches must be rubbed in array
// order because only dirtPatches[subStep] is tested.
void RoomCleaning::moveDirtMover() {
    if (!dirtMoverTool.follow(touchPoint) || subStep > 3)
        return;
    Sprite* patch = dirtPatches[subStep];
    if (!dirtMoverTool.touches(patch))
        return;
    // From 255 in steps of 5, fifty touching moves bring the patch to 5, and the next one falls
    // below 6 and finishes it. The limit also keeps the unsigned value from wrapping below 0.
    if (patch->getOpacity() >= 6) {
        patch->setOpacity(static_cast<std::uint8_t>(patch->getOpacity() - 5));
        return;
    }
    patch->setOpacity(0);
    burst(patch->getPosition());
    // The mover stays in the finger between patches, so one long drag can rub away several.
    ++subStep;
    if (subStep == 4) {
        dirtMover->setOpacity(253);
        park(dirtMover);
        HoldTouchOFF(0.5f);
        // Until this fires the step is still 9 with subStep at 4, a state the checks on subStep
        // must keep tolerating.
        runAction(Sequence::create({DelayTime::create(0.4f), CallFunc::create([this] {
                                        stepCounter = 10;
                                        subStep = 1;
                                        DisplayIndication(10);
                                    })}));
    }
}

// Works like the dirt mover, but on two puddles chosen by a subStep of 1 or 2.
void RoomCleaning::moveWiper() {
    if (!wiperTool.follow(touchPoint))
        return;
    Sprite* stain = stains[subStep == 1 ? 0 : 1];
    if (!wiperTool.touches(stain))
        return;
    // Starting at 255 and losing 10 each time, the value always ends in 5 and goes from 15 to 5,
    // so 26 touching moves clear a puddle. Another amount could land between 6 and 9 and wrap
    // around, so change it together with the limit.
    if (stain->getOpacity() >= 6) {
        stain->setOpacity(static_cast<std::uint8_t>(stain->getOpacity() - 10));
        return;
    }
    stain->setOpacity(0);
    burst(stain->getPosition());
    // The second puddle follows without a new hint, and the mop stays in the finger.
    if (subStep == 1) {
        subStep = 2;
        return;
    }
    // A flight home still running would pull the mop back from its off-screen place.
    wiper->stopAllActions();
    park(wiper);
    stepCounter = 11;
    subStep = 1;
    DisplayIndication(11);
}

void RoomCleaning::moveVacuum() {
    if (!vacuumTool.follow(touchPoint))
        return;
    Sprite* dust = floorPieces[0];
    if (!vacuumTool.touches(dust))
        return;
    // 255 is 17 times 15, so seventeen touching moves bring the spot to exactly 0, and the next
    // one bursts and ends the step.
    if (dust->getOpacity() >= 6) {
        dust->setOpacity(static_cast<std::uint8_t>(dust->getOpacity() - 15));
        return;
    }
    dust->setOpacity(0);
    burst(dust->getPosition());
    vacuumTool.finish();
    stepCounter = 12;
    DisplayIndication(12);
}

// Lets go of whatever the current step drags. Tapping steps have nothing to release.
void RoomCleaning::ToolTouchEnd() {
    // Touch stays on while a released thing flies home.
    const auto again = [this] { DisplayIndication(stepCounter); };
    switch (stepCounter) {
        case 5:
        case 6:
            placedObjectTools[stepCounter - 5].release(toolkit::DragTool::kTouchStaysOn, again);
            break;
        case 8:
            if (subStep >= 1 && subStep <= 3)
                litterTools[subStep - 1].release(toolkit::DragTool::kTouchStaysOn, again);
            break;
        case 9:
            // Stays at 254: from now on every drag in this step carries it.
            if (dirtMoverTool.isHeld())
                dirtMoverTool.flyHome(toolkit::DragTool::kTouchStaysOn, again);
            break;
        case 10:
            wiperTool.release(toolkit::DragTool::kTouchStaysOn, again);
            break;
        case 11:
            vacuumTool.release(toolkit::DragTool::kTouchStaysOn, again);
            break;
        default:
            break;
    }
}

// Leaves the finished room on view for two seconds before changing to the room selection.
void RoomCleaning::RoomCompleted() {
    addParticle("ViewCompleted.plist", this, {384, 1024}, 100);
    runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([] {
                                    toolkit::goTo(toolkit::ScreenId::RoomSelection);
                                })}));
}
