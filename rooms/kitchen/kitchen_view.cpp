#include "rooms/kitchen/kitchen_view.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "rooms/kitchen/kitchen_zoom_view.h"
#include "state/game_state.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"

using namespace engine;
using toolkit::DragTool;

namespace {
// Both dustbin parts stand here; a thrown piece falls between them.
constexpr Vec2 kDustbinAt{687, 113};
constexpr Vec2 kDoorAt{156, 502};
// Where the step-1 hand taps the fridge door, and where the step-8 hand
// points once the third plate is in the sink.
constexpr Vec2 kDoorTap{180, 655};
constexpr Vec2 kSinkTap{600, 554};

bool hit(const Node* node, Vec2 p) {
    return node->getBoundingBox().containsPoint(p);
}

// A let-go object of steps 2 to 9 is touchable again at once, though it
// still has to fly home.
void makeIdle(Sprite* s) {
    s->setOpacity(toolkit::kIdle);
}
}  // namespace

Scene* KitchenView::createScene() {
    return toolkit::createSceneWith<KitchenView>();
}
KitchenView* KitchenView::create() {
    return toolkit::createScreen<KitchenView>();
}

Rect KitchenView::wiperWorkingSquare(Vec2 wiper) {
    // The mop's head hangs down and to the left of the grip.
    return {wiper.x - 150, wiper.y - 150, 70, 70};
}

bool KitchenView::buildRoom() {
    selectedWasteFood = 0;
    background = createSprite(true, this, "KC_Bg.png", {384, 512}, 1.0f, 0);
    table = createSprite(true, this, "KC_Table.png", {384, 512}, 1.0f, 4);
    wallDust = createSprite(true, this, "KC_WallDust.png", {159, 874}, 1.0f, 0);

    // One pass, so the sprites of equal z-order draw in this interleaved order.
    for (int i = 1; i <= 4; ++i) {
        if (i <= 2) {
            waterDusts[i - 1] = createSprite(true, this, stringFormat("KC_WaterDust%d.png", i),
                                             waterDustPoints[i - 1], 1.0f, 3);
            wasteFoods[i - 1] = createSprite(true, this, stringFormat("KC_WasteFood%d.png", i),
                                             wasteFoodHomes[i - 1], 1.0f, 4);
            dustbinParts[i - 1] =
                createSprite(true, this, stringFormat("RC_Dustbin%d.png", i), kDustbinAt, 1.0f, 10);
            dustbinParts[i - 1]->setOpacity(0);
        }
        if (i <= 3) {
            dirtyPlates[i - 1] = createSprite(true, this, stringFormat("KC_DurtyPlate%d.png", i),
                                              dirtyPlateHomes[i - 1], 1.0f, 4);
        }
        fridgeItems[i - 1] = createSprite(true, this, stringFormat("KC_FridgeItem%d.png", i),
                                          fridgeItemHomes[i - 1], 1.0f, 4);
    }
    // A thrown piece passes between the bin's back (10) and front (12) at 11.
    dustbinParts[1]->setLocalZOrder(12);

    fridgeDoor = createSprite(true, this, "KC_FridgeDoor.png", kDoorAt, 1.0f, 2);
    cleanPlate = createSprite(true, this, "KC_CleanPlate.png", cleanPlateHome, 1.0f, 5);
    cleanPlate->setOpacity(0);
    towel = createSprite(true, this, "KC_Towel.png", towelHome, 1.0f, 5);
    towel->setOpacity(0);
    wiper = createSprite(true, this, "KC_Wiper.png", wiperHome, 1.0f, 5);
    wiper->setAnchorPoint({0.55f, 0.4f});
    wiper->setOpacity(0);

    // Fridge items 1 and 2 rest behind the counter's lip, the others on it.
    for (int i = 0; i < 4; ++i) {
        fridgeItemTools[i] = DragTool(fridgeItems[i], fridgeItemHomes[i])
                                 .rideOffset({0, 40})
                                 .zOrders(10, i < 2 ? 3 : 4)
                                 .holdTouch(0.55f)
                                 .onRelease(makeIdle);
    }
    for (int i = 0; i < 3; ++i) {
        dirtyPlateTools[i] = DragTool(dirtyPlates[i], dirtyPlateHomes[i])
                                 .rideOffset({0, 40})
                                 .zOrders(10, 4)
                                 .holdTouch(0.55f)
                                 .onRelease(makeIdle);
    }
    // The plate is carried higher, so the finger does not hide it.
    cleanPlateTool = DragTool(cleanPlate, cleanPlateHome)
                         .rideOffset({0, 60})
                         .zOrders(10, 5)
                         .holdTouch(0.55f)
                         .onRelease(makeIdle);
    // Waste food is "held" by the selection, not by its opacity.
    for (int i = 0; i < 2; ++i)
        wasteFoodTools[i] = DragTool(wasteFoods[i], wasteFoodHomes[i])
                                .rideOffset({0, 40})
                                .zOrders(10, 4)
                                .holdTouch(0.55f);
    towelTool = DragTool(towel, towelHome).rideOffset({0, 40}).zOrders(10, 5).holdTouch(0.55f);
    // The mop sits on the finger itself; its head does the wiping.
    wiperTool = DragTool(wiper, wiperHome)
                    .rideOffset({0, 0})
                    .workingSquare(wiperWorkingSquare({0, 0}))
                    .zOrders(10, 5)
                    .holdTouch(0.55f);

    finished = false;
    if (isKitchenZoomDone) {
        // Back from the dishes: the fridge is full and the sink empty.
        stepCounter = 9;
        for (int i = 0; i < 3; ++i) toolkit::park(dirtyPlates[i]);
        for (int i = 0; i < 4; ++i) toolkit::park(fridgeItems[i]);
        cleanPlate->setOpacity(255);
    } else {
        stepCounter = 1;
    }
    DisplayIndication(stepCounter);
    return true;
}

void KitchenView::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 100);
}

void KitchenView::hideHint() {
    if (hintHelper)
        hintHelper->HideHand(0, 0);
}

void KitchenView::slideHint(Vec2 from, Vec2 to) {
    if (hintHelper)
        hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
}

DragTool* KitchenView::toolOf(int step) {
    if (step >= 2 && step <= 5)
        return &fridgeItemTools[step - 2];
    if (step >= 6 && step <= 8)
        return &dirtyPlateTools[step - 6];
    if (step == 9)
        return &cleanPlateTool;
    if (step == 11)
        return &towelTool;
    if (step == 12)
        return &wiperTool;
    return nullptr;
}

Vec2 KitchenView::targetOf(int step) const {
    if (step >= 2 && step <= 5)
        return fridgePlaces[step - 2];
    if (step >= 6 && step <= 8)
        return sinkPlaces[step - 6];
    return cleanPlatePlace;
}

void KitchenView::DisplayIndication(int step) {
    switch (step) {
        case 1:
            if (hintHelper)
                hintHelper->ShowHand(0.2f, 60, 100000, kDoorTap, 0);
            break;
        // Every drag hint ends where the finger must be for the carried
        // object to sit on its place, or for the tool to lie on the dirt:
        // the object rides above the finger, so not on the place itself.
        case 2:
        case 3:
        case 4:
        case 5:
            slideHint(fridgeItemHomes[step - 2],
                      fridgeItemTools[step - 2].fingerFor(fridgePlaces[step - 2]));
            break;
        case 6:
        case 7:
        case 8:
            slideHint(dirtyPlateHomes[step - 6],
                      dirtyPlateTools[step - 6].fingerFor(sinkPlaces[step - 6]));
            break;
        case 9:
            slideHint(cleanPlateHome, cleanPlateTool.fingerFor(cleanPlatePlace));
            break;
        case 10: {
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            const int n = wasteFoods[0]->getOpacity() != 0 ? 0 : 1;
            slideHint(wasteFoodHomes[n], wasteFoodTools[n].fingerFor(binDropPoint));
            break;
        }
        case 11: {
            dustbinParts[0]->setOpacity(0);
            dustbinParts[1]->setOpacity(0);
            Sprite* const wall[] = {wallDust};
            towelTool.showHint(hintHelper, wall, [](const Sprite*) { return true; });
            break;
        }
        case 12: {
            // The puddle by the bin is shown first; either may be mopped first.
            Sprite* const puddles[] = {waterDusts[1], waterDusts[0]};
            wiperTool.showHint(hintHelper, puddles, toolkit::stillDirty);
            break;
        }
        default:
            break;
    }
}

bool KitchenView::RoomTouchBegan() {
    // Whatever the step: the third plate, once in the sink, opens the dishes.
    Sprite* lastPlate = dirtyPlates[2];
    if (hit(lastPlate, touchPoint) && lastPlate->getOpacity() == 253) {
        lastPlate->setOpacity(252);
        TapSound();
        runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([] {
                                        Director::getInstance()->replaceScene(
                                            KitchenZoomView::createScene());
                                    })}));
    }

    switch (stepCounter) {
        case 1:
            if (hit(fridgeDoor, touchPoint) && fridgeDoor->getOpacity() == 255) {
                hideHint();
                TapSound();
                fridgeDoor->setOpacity(0);
                addParticle("ToolCompleteParticle.plist", this, fridgeDoor->getPosition(), 0);
                stepCounter = 2;
                DisplayIndication(2);
            }
            break;
        case 10:
            for (int i = 0; i < 2; ++i) {
                if (hit(wasteFoods[i], touchPoint) && wasteFoods[i]->getOpacity() == 255) {
                    hideHint();
                    TapSound();
                    selectedWasteFood = i + 1;
                    break;
                }
            }
            break;
        default:
            // The object or tool of the step is picked up.
            if (DragTool* tool = toolOf(stepCounter))
                tool->pickUp(touchPoint, hintHelper);
            break;
    }
    return true;
}

void KitchenView::RoomTouchMoved() {
    if (stepCounter >= 2 && stepCounter <= 9)
        carryToPlace();
    else if (stepCounter == 10)
        throwWasteFood();
    else if (stepCounter == 11)
        wipeWall();
    else if (stepCounter == 12)
        mopFloor();
}

void KitchenView::carryToPlace() {
    DragTool* tool = toolOf(stepCounter);
    // Only a held object is put in place: a placed one waiting for the
    // fridge door, or the third plate waiting for its tap, stays as it is.
    if (!tool->follow(touchPoint))
        return;
    Sprite* object = tool->sprite();
    const Vec2 target = targetOf(stepCounter);
    if (!hit(object, target))
        return;

    tool->settle(target);
    if (stepCounter == 9) {
        // The plate stands on the shelf, in front of the wall.
        object->setLocalZOrder(10);
        object->setScale(0.8f);
    } else {
        object->setLocalZOrder(1);
    }
    burst(target);
    switch (stepCounter) {
        case 5:
            // The fridge is full: the door closes by itself.
            runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([this] {
                                            fridgeDoor->setOpacity(255);
                                            stepCounter = 6;
                                            DisplayIndication(6);
                                        })}));
            break;
        case 8:
            if (hintHelper)
                hintHelper->ShowHand(0.2f, 60, 100000, kSinkTap, 0);
            break;
        default:
            ++stepCounter;
            DisplayIndication(stepCounter);
            break;
    }
}

void KitchenView::throwWasteFood() {
    if (selectedWasteFood < 1 || selectedWasteFood > 2)
        return;
    Sprite* piece = wasteFoods[selectedWasteFood - 1];
    wasteFoodTools[selectedWasteFood - 1].ride(touchPoint);
    // It falls from high above the mouth into the bin, at 11 between its
    // back (10) and front (12).
    const toolkit::DustbinThrow bin{.mouth = binDropPoint,
                                    .from = binDropPoint + Vec2{0, 100},
                                    .to = binDropPoint - Vec2{0, 50},
                                    .z = 11,
                                    .holdTouchSeconds = 0.6f,
                                    .markThrown = true,
                                    .turns = 5,
                                    .turnSeconds = 0.3f,
                                    .fallSeconds = 0.3f,
                                    .landSeconds = 0.4f,
                                    .hideOnLanding = true,
                                    .parkOnLanding = false};
    if (!bin.reaches(piece))
        return;
    bin.throwIn(this, piece, [this](Sprite* thrown) {
        burst(thrown->getPosition());
        if (wasteFoods[0]->getOpacity() != 0 || wasteFoods[1]->getOpacity() != 0) {
            DisplayIndication(stepCounter);
        } else {
            stepCounter = 11;
            DisplayIndication(11);
        }
        selectedWasteFood = 0;
    });
}

void KitchenView::wipeWall() {
    if (!towelTool.follow(touchPoint))
        return;
    Sprite* const wall[] = {wallDust};
    if (!towelTool.scrub(wall, 3, [this](Sprite* dust) { burst(dust->getPosition()); }))
        return;
    towelTool.finish();
    stepCounter = 12;
    DisplayIndication(12);
}

void KitchenView::mopFloor() {
    if (!wiperTool.follow(touchPoint))
        return;
    Sprite* const puddles[] = {waterDusts[0], waterDusts[1]};
    const bool clean =
        wiperTool.scrub(puddles, 3, [this](Sprite* dust) { burst(dust->getPosition()); });
    if (clean && !finished)
        RoomCompleted();
}

void KitchenView::ToolTouchEnd() {
    if (stepCounter == 10) {
        if (selectedWasteFood >= 1 && selectedWasteFood <= 2) {
            wasteFoodTools[selectedWasteFood - 1].flyHome(this, [this] {
                DisplayIndication(stepCounter);
                selectedWasteFood = 0;
            });
        }
        return;
    }
    // A held object or tool flies home; a placed one stays where it is.
    if (DragTool* tool = toolOf(stepCounter))
        tool->release(this, [this] { DisplayIndication(stepCounter); });
}

void KitchenView::RoomCompleted() {
    wiperTool.finish();
    finished = true;
    toolkit::celebrateAndMoveOn(this, toolkit::ScreenId::RoomSelection);
}
