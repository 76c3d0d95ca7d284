#include "rooms/living/bedroom_cleaning.h"

#include <cstdint>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "menus/level_screen.h"
#include "rooms/living/tool_reach.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;

namespace {
constexpr Vec2 kOffScreen{100000, 100000};
// The laundry basket and the dustbin stand on the floor at the front.
constexpr Vec2 kBasketAt{451, 77};
constexpr Vec2 kDustbinAt{687, 113};
// Where each cloth settles in the basket, so all three peek over its rim.
constexpr Vec2 kClothRests[3] = {{415, 75}, {465, 80}, {444, 89}};

void park(Node* node) {
    node->setPosition(kOffScreen);
}

// One touch-move's worth of cleaning: fades dirt by `amount` while it is
// still visible, clears it once it is almost gone. True on the move that
// clears it.
bool fade(Sprite* dirt, int amount) {
    const int opacity = dirt->getOpacity();
    if (opacity > 5) {
        dirt->setOpacity(static_cast<std::uint8_t>(opacity > amount ? opacity - amount : 0));
        return false;
    }
    if (opacity == 0)
        return false;
    dirt->setOpacity(0);
    return true;
}
}  // namespace

Scene* BedRoomCleaning::createScene() {
    return toolkit::createSceneWith<BedRoomCleaning>();
}
BedRoomCleaning* BedRoomCleaning::create() {
    return toolkit::createScreen<BedRoomCleaning>();
}

Rect BedRoomCleaning::dirtMoverWorkingSquare(Vec2 mover) {
    // The brush sits up and to the left of the hand holding the handle.
    return {mover.x - 50, mover.y + 50, 50, 50};
}
Rect BedRoomCleaning::wiperWorkingSquare(Vec2 wiper) {
    // The mop head hangs well below the grip.
    return {wiper.x - 100, wiper.y - 300, 100, 100};
}
Rect BedRoomCleaning::vacuumWorkingArea(Vec2 vacuum) {
    // The nozzle reaches out left of and below the handle.
    return {vacuum.x - 250, vacuum.y - 250, 100, 200};
}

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
    dirtMover->setAnchorPoint({0.6f, 0.4f});
    dirtMover->setOpacity(0);
    wiper = createSprite(true, this, "RC_Wiper.png", wiperHome, 1.0f, 50);
    wiper->setAnchorPoint({0.7f, 0.6f});
    wiper->setOpacity(0);
    vacuum = createSprite(true, this, "RC_Vacum.png", vacuumHome, 1.0f, 50);
    vacuum->setAnchorPoint({0.65f, 0.98f});
    vacuum->setOpacity(0);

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

void BedRoomCleaning::DisplayIndication(int step) {
    auto slide = [this](Vec2 from, Vec2 to) {
        if (hintHelper)
            hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
    };
    // The hand ends where the finger must be for the piece to cover the drop
    // point, or for the tool's working part to lie on the dirt.
    auto carryTo = [](const Sprite* s, Vec2 target) {
        return living::fingerToReach([s](Vec2 at) { return living::boxAt(s, at); }, target,
                                     kCarriedAbove);
    };
    switch (step) {
        case 1:
            basketParts[0]->setOpacity(255);
            basketParts[1]->setOpacity(255);
            dropPoint = basketParts[0]->getPosition() + Vec2{0, 50};
            for (int i = 0; i < 3; ++i) {
                if (cloths[i]->getOpacity() != 254) {
                    slide(clothPoints[i], carryTo(cloths[i], dropPoint));
                    break;
                }
            }
            break;
        case 2:
            dirtMover->setOpacity(255);
            for (int i = 0; i < 4; ++i) {
                if (dustPatches[i]->getOpacity() != 0) {
                    slide(dirtMoverHome,
                          living::fingerToReach(dirtMoverWorkingSquare,
                                                living::middleOf(dustPatches[i]), kCarriedAbove));
                    break;
                }
            }
            break;
        case 3:
            dropPoint = dustbinParts[0]->getPosition() + Vec2{0, 100};
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            for (int i = 0; i < 2; ++i) {
                if (litterPieces[i]->getOpacity() != 0) {
                    slide(litterPoints[i], carryTo(litterPieces[i], dropPoint));
                    break;
                }
            }
            break;
        case 4: {
            wiper->setOpacity(255);
            auto mop = [&](int i) {
                slide(wiperHome,
                      living::fingerToReach(wiperWorkingSquare, living::middleOf(waterStains[i]),
                                            kCarriedAbove));
            };
            // The second puddle is shown first; either may be mopped first.
            if (waterStains[1]->getOpacity() != 0)
                mop(1);
            else if (waterStains[0]->getOpacity() != 0)
                mop(0);
            break;
        }
        case 5:
            vacuum->setOpacity(255);
            for (int i = 0; i < 3; ++i) {
                if (dustSpots[i]->getOpacity() != 0) {
                    slide(vacuumHome,
                          living::fingerToReach(vacuumWorkingArea, dustSpots[i]->getPosition()));
                    break;
                }
            }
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
                if (hit(cloths[i]) && cloths[i]->getOpacity() == 255) {
                    TapSound();
                    hideHint();
                    selectedPiece = i + 1;
                    break;
                }
            }
            break;
        case 2:
            if (hit(dirtMover) && dirtMover->getOpacity() == 255) {
                TapSound();
                hideHint();
                dirtMover->setOpacity(254);
            }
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
        case 5: {
            Sprite* tool = stepCounter == 4 ? wiper : vacuum;
            if (hit(tool) && tool->getOpacity() == 255) {
                TapSound();
                tool->setOpacity(254);
                hideHint();
            }
            break;
        }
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

void BedRoomCleaning::putClothAway() {
    if (selectedPiece < 1 || selectedPiece > 3)
        return;
    const int n = selectedPiece;
    Sprite* cloth = cloths[n - 1];
    cloth->setLocalZOrder(10);
    cloth->setPosition(touchPoint + kCarriedAbove);
    if (!cloth->getBoundingBox().containsPoint(dropPoint))
        return;

    cloth->stopAllActions();
    cloth->setOpacity(254);
    cloth->setLocalZOrder(3);
    burst(dropPoint);
    cloth->setPosition(kClothRests[n - 1]);
    selectedPiece = 0;

    for (Sprite* c : {cloths[0], cloths[1], cloths[2]}) {
        if (c->getOpacity() != 254) {
            DisplayIndication(1);
            return;
        }
    }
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
    if (dirtMover->getOpacity() != 254)
        return;
    dirtMover->setLocalZOrder(10);
    dirtMover->setPosition(touchPoint + kCarriedAbove);
    const Rect brush = dirtMoverWorkingSquare(dirtMover->getPosition());
    for (int i = 0; i < 4; ++i) {
        Sprite* patch = dustPatches[i];
        if (patch->getBoundingBox().intersectsRect(brush) && fade(patch, 3))
            burst(patch->getPosition());
    }
    for (int i = 0; i < 4; ++i) {
        if (dustPatches[i]->getOpacity() != 0)
            return;
    }
    dirtMover->setOpacity(253);
    park(dirtMover);
    stepCounter = 3;
    DisplayIndication(3);
}

void BedRoomCleaning::throwLitter() {
    if (selectedPiece < 1 || selectedPiece > 2)
        return;
    const int n = selectedPiece;
    Sprite* litter = litterPieces[n - 1];
    litter->setLocalZOrder(10);
    litter->setPosition(touchPoint + kCarriedAbove);
    const toolkit::DustbinThrow bin{.mouth = dropPoint,
                                    .from = dropPoint + Vec2{0, 100},
                                    .to = dropPoint - Vec2{0, 50},
                                    .z = 3,
                                    .markThrown = false};
    if (!bin.reaches(litter))
        return;
    bin.throwIn(this, litter, [this](Sprite* thrown) {
        burst(thrown->getPosition());
        if (litterPieces[0]->getOpacity() == 0 && litterPieces[1]->getOpacity() == 0) {
            dustbinParts[0]->setOpacity(0);
            dustbinParts[1]->setOpacity(0);
            stepCounter = 4;
        }
        DisplayIndication(stepCounter);
        selectedPiece = 0;
    });
}

void BedRoomCleaning::moveWiper() {
    if (wiper->getOpacity() != 254)
        return;
    wiper->setLocalZOrder(10);
    wiper->setPosition(touchPoint + kCarriedAbove);
    const Rect head = wiperWorkingSquare(wiper->getPosition());
    for (int i = 0; i < 2; ++i) {
        Sprite* stain = waterStains[i];
        if (!stain->getBoundingBox().intersectsRect(head) || !fade(stain, 10))
            continue;
        burst(stain->getPosition());
        if (waterStains[0]->getOpacity() == 0 && waterStains[1]->getOpacity() == 0) {
            wiper->setOpacity(253);
            park(wiper);
            stepCounter = 5;
            DisplayIndication(5);
            return;
        }
    }
}

void BedRoomCleaning::moveVacuum() {
    if (vacuum->getOpacity() != 254)
        return;
    vacuum->setLocalZOrder(10);
    vacuum->setPosition(touchPoint);
    const Rect nozzle = vacuumWorkingArea(vacuum->getPosition());
    for (int i = 0; i < 3; ++i) {
        Sprite* spot = dustSpots[i];
        if (!nozzle.containsPoint(spot->getPosition()) || !fade(spot, 3))
            continue;
        burst(spot->getPosition());
        if (!finished && dustSpots[0]->getOpacity() == 0 && dustSpots[1]->getOpacity() == 0 &&
            dustSpots[2]->getOpacity() == 0) {
            RoomCompleted();
            return;
        }
    }
}

void BedRoomCleaning::flyHome(Sprite* object, Vec2 home, bool clearSelection, bool restoreOpacity) {
    object->stopAllActions();
    object->runAction(
        Sequence::create({MoveTo::create(0.5f, home),
                          CallFunc::create([this, object, clearSelection, restoreOpacity] {
                              object->setLocalZOrder(1);
                              if (clearSelection)
                                  selectedPiece = 0;
                              if (restoreOpacity)
                                  object->setOpacity(255);
                              DisplayIndication(stepCounter);
                          })}));
}

void BedRoomCleaning::ToolTouchEnd() {
    switch (stepCounter) {
        case 1:
        case 3: {
            const int pieces = stepCounter == 1 ? 3 : 2;
            if (selectedPiece < 1 || selectedPiece > pieces)
                return;
            HoldTouchOFF(0.55f);
            if (stepCounter == 1)
                flyHome(cloths[selectedPiece - 1], clothPoints[selectedPiece - 1], true, false);
            else
                flyHome(litterPieces[selectedPiece - 1], litterPoints[selectedPiece - 1], true,
                        false);
            break;
        }
        case 2:
            if (dirtMover->getOpacity() != 254)
                return;
            HoldTouchOFF(0.55f);
            dirtMover->setOpacity(255);
            flyHome(dirtMover, dirtMoverHome, false, false);
            break;
        case 4:
        case 5: {
            Sprite* tool = stepCounter == 4 ? wiper : vacuum;
            if (tool->getOpacity() != 254)
                return;
            HoldTouchOFF(0.55f);
            flyHome(tool, stepCounter == 4 ? wiperHome : vacuumHome, false, true);
            break;
        }
        default:
            break;
    }
}

void BedRoomCleaning::RoomCompleted() {
    vacuum->setOpacity(253);
    park(vacuum);
    finished = true;
    addParticle("ViewCompleted.plist", this, {384, 1024}, 100);
    runAction(Sequence::create({DelayTime::create(2.0f), CallFunc::create([] {
                                    Director::getInstance()->replaceScene(
                                        Level_screen::createScene());
                                })}));
}
