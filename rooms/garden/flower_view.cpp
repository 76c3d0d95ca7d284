/*
 * Runs the garden as a small state machine: stepCounter decides which branch of the touch handlers
 * runs, and DisplayIndication prepares a step and shows its hand. buildRoom creates the sprites,
 * derives the starting step from the planted flags and then calls DisplayIndication. A dragged
 * tree is tracked by selectedWasteTree from RoomTouchBegan to dragWasteTree or ToolTouchEnd, while
 * the mop and vacuum keep their hold inside their DragTool. Step 2 leaves for the close-up through
 * WhichFlower. Sprite opacity serves as state as well as looks, so changing an opacity value can
 * change what reacts to touch.
 */
#include "rooms/garden/flower_view.h"

#include <cstdint>
#include <span>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "rooms/garden/flower_zoom_view.h"
#include "state/game_state.h"
#include "toolkit/dustbin_throw.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"

using namespace engine;
using toolkit::DragTool;
using toolkit::kIdle;
using toolkit::park;
using toolkit::stillDirty;

namespace {
// The dustbin stands on the path at the front right, drawn larger than in
// the house.
constexpr Vec2 kDustbinAt{687, 113};
constexpr float kDustbinScale = 1.3f;
// Pots: unplanted and waiting for a tap, or planted.
constexpr std::uint8_t kPotToPlant = 254;
// These are opacities that double as marks: RoomTouchBegan compares for exactly 254, so a pot at
// 253 looks nearly the same but ignores the tap.
constexpr std::uint8_t kPotPlanted = 253;

bool planted(int pot) {
    return isFlowerPortDone[pot - 1];
}
}  // namespace

Scene* FlowerView::createScene() {
    return toolkit::createSceneWith<FlowerView>();
}
FlowerView* FlowerView::create() {
    return toolkit::createScreen<FlowerView>();
}

bool FlowerView::buildRoom() {
    background = createSprite(true, this, "FV_Bg.png", {384, 512}, 1.0f, 1);

    // One pass, so the sprites of equal z-order draw in this interleaved order.
    for (int i = 1; i <= kLeaves; ++i) {
        // At i = 5 the guards below let through just this leaf, since there are four pots and
        // trees, three dirt patches and two bin parts.
        leaves[i - 1] =
            createSprite(true, this, stringFormat("FV_Leaf%d.png", i), leafPoints[i - 1], 1.0f, 5);
        if (i <= kPots) {
            pots[i - 1] = createSprite(true, this, stringFormat("FV_FlowerPort%d.png", i),
                                       potPoints[i - 1], 1.0f, 1);
            wasteTrees[i - 1] =
                createSprite(true, this, "FV_WasteTree.png", wasteTreePoints[i - 1], 1.0f, 1);
        }
        if (i <= kDirtPatches)
            dirtPatches[i - 1] = createSprite(true, this, stringFormat("FV_Dirt%d.png", i),
                                              dirtPoints[i - 1], 1.0f, 3);
        if (i <= 2) {
            dustbinParts[i - 1] = createSprite(true, this, stringFormat("RC_Dustbin%d.png", i),
                                               kDustbinAt, kDustbinScale, 1);
            dustbinParts[i - 1]->setOpacity(0);
        }
    }
    // A thrown tree (z-order 4) falls between the bin's back and its front.
    dustbinParts[1]->setLocalZOrder(5);
    for (int t = 0; t < kTrees; ++t)
        wasteTreeTools[t] =
            DragTool(wasteTrees[t], wasteTreePoints[t]).rideOffset({0, 40}).zOrders(10, 1);

    wiper = createSprite(true, this, "RC_Wiper.png", wiperHome, 1.0f, 50);
    // The anchor is the point that lands on the sprite's position, here 70% across and 60% up the
    // picture. With a ride offset of zero, that point follows the finger.
    wiper->setAnchorPoint({0.7f, 0.6f});
    wiper->setOpacity(0);
    vacuum = createSprite(true, this, "RC_Vacum.png", vacuumHome, 1.0f, 50);
    vacuum->setAnchorPoint({0.65f, 0.98f});
    vacuum->setOpacity(0);
    // Both sit on the finger itself and go back touchable: touch stays on
    // while they fly home, and a finger may catch them on the way.
    wiperTool = DragTool(wiper, wiperHome)
                    .rideOffset({0, 0})
                    .workingSquare({-100, -300, 90, 90}, DragTool::Reach::Centre)
                    .zOrders(-1, 50)
                    .catchableInFlight();
    vacuumTool = DragTool(vacuum, vacuumHome)
                     .rideOffset({0, 0})
                     .workingSquare({-200, -250, 100, 200}, DragTool::Reach::Centre)
                     .zOrders(-1, 50)
                     .catchableInFlight();

    int plantedPots = 0;
    for (int k = 1; k <= kPots; ++k) {
        if (!planted(k))
            continue;
        ++plantedPots;
        // The trees went before the first pot could be planted.
        for (int t = 0; t < kTrees; ++t) park(wasteTrees[t]);
        pots[k - 1]->setTexture(stringFormat("FV_ReadyPort%d.png", k));
        // Pot 3's planted picture goes 20 above its potPoints entry of (153, 195). The entry
        // itself can stay, because the step 2 hint points at unplanted pots.
        if (k == 3)
            pots[k - 1]->setPosition(153, 215);
        // Provisional: the check after the loop raises this to 3 when all four are planted. Pots 1
        // and 3 planted give a count of 2 and leave step 2.
        stepCounter = 2;
    }
    if (plantedPots == kPots)
        stepCounter = 3;
    if (plantedPots == 0)
        stepCounter = 1;

    DisplayIndication(stepCounter);
    return true;
}

void FlowerView::hideHint() {
    if (hintHelper)
        hintHelper->HideHand(0, 0);
}

// Prepares state as well as the hand, so a step change has to come through here: step 1 sets
// binDropPoint, and step 2 sets the pot opacities that RoomTouchBegan tests. It also runs again
// for the current step when the mop or vacuum has gone back.
void FlowerView::DisplayIndication(int step) {
    auto slide = [this](Vec2 from, Vec2 to) {
        if (hintHelper)
            hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
    };
    switch (step) {
        case 1:
            binDropPoint = dustbinParts[0]->getPosition() + Vec2{0, 100};
            dustbinParts[0]->setOpacity(255);
            dustbinParts[1]->setOpacity(255);
            // The same hand, started again for the second tree.
            for (int t = 0; t < 2; ++t)
                if (wasteTrees[t]->getOpacity() != 0)
                    slide(wasteTreePoints[0], binDropPoint);
            break;
        case 2:
            // All pots are marked before the search below, which then stops at the first one to
            // plant. With pots 1 and 2 planted, the hand goes to pot 3 at (153, 195).
            for (int k = 1; k <= kPots; ++k)
                pots[k - 1]->setOpacity(planted(k) ? kPotPlanted : kPotToPlant);
            for (int k = 1; k <= kPots; ++k) {
                if (pots[k - 1]->getOpacity() == kPotToPlant) {
                    if (hintHelper)
                        hintHelper->ShowHand(0.2f, 100, 100000, potPoints[k - 1], 0);
                    break;
                }
            }
            break;
        case 3:
            // The hand ends where the finger puts the mop head on the mud.
            wiperTool.showHint(hintHelper, dirtSprites(), stillDirty);
            break;
        case 4:
            vacuumTool.showHint(hintHelper, leafSprites(), stillDirty);
            break;
        default:
            break;
    }
}

bool FlowerView::RoomTouchBegan() {
    const auto hit = [this](const Node* n) {
        return n->getBoundingBox().containsPoint(touchPoint);
    };
    switch (stepCounter) {
        case 1: {
            // Every tree is tested: where two overlap, the later one wins.
            Sprite* picked = nullptr;
            // picked and selectedWasteTree change together. If trees 1 and 2 both lie under the
            // finger, the loop ends with tree 2 in both, and the actions of tree 1 are left
            // running.
            for (int t = 1; t <= kTrees; ++t) {
                Sprite* tree = wasteTrees[t - 1];
                if (hit(tree) && tree->getOpacity() == kIdle) {
                    selectedWasteTree = t;
                    picked = tree;
                    TapSound();
                    hideHint();
                }
            }
            // Caught on its way home: the finger has it now.
            if (picked)
                picked->stopAllActions();
            break;
        }
        case 2:
            for (int k = 1; k <= kPots; ++k) {
                if (hit(pots[k - 1]) && pots[k - 1]->getOpacity() == kPotToPlant) {
                    TapSound();
                    // Must be set before createScene, since the close-up reads it while building
                    // to choose its pictures.
                    WhichFlower = k;
                    Director::getInstance()->replaceScene(FlowerZoomView::createScene());
                    return true;
                }
            }
            break;
        case 3:
            wiperTool.pickUp(touchPoint, hintHelper);
            break;
        case 4:
            vacuumTool.pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

void FlowerView::RoomTouchMoved() {
    const auto burstOn = [this](Sprite* dirt) {
        addParticle("ToolCompleteParticle.plist", this, dirt->getPosition(), 100);
    };
    switch (stepCounter) {
        case 1:
            dragWasteTree();
            break;
        case 3:
            // The order of the two calls matters: scrub runs only on moves for which follow
            // reports true, and its own true result ends the step.
            if (wiperTool.follow(touchPoint) && wiperTool.scrub(dirtSprites(), 10, burstOn)) {
                wiperTool.finish();
                // Raised while the finger may still be down, so the rest of this touch, its
                // release included, goes to the vacuum's branches.
                stepCounter = 4;
                DisplayIndication(4);
            }
            break;
        case 4:
            if (vacuumTool.follow(touchPoint) && vacuumTool.scrub(leafSprites(), 25, burstOn))
                RoomCompleted();
            break;
        default:
            break;
    }
}

void FlowerView::dragWasteTree() {
    if (selectedWasteTree < 1 || selectedWasteTree > kTrees)
        return;
    Sprite* tree = wasteTrees[selectedWasteTree - 1];
    // The tree moves first, so that reaches() below judges it where this touch has put it.
    wasteTreeTools[selectedWasteTree - 1].ride(touchPoint);
    // The tree shrinks to fit and lands in the bin itself.
    const toolkit::DustbinThrow bin{.mouth = binDropPoint,
                                    .from = binDropPoint + Vec2{0, 100},
                                    .to = binDropPoint - Vec2{0, 100},
                                    .z = 4,
                                    .holdTouchSeconds = 0.6f,
                                    .markThrown = true,
                                    .shrinkTo = 0.4f,
                                    .turns = 5,
                                    .turnSeconds = 0.3f,
                                    .fallSeconds = 0.3f,
                                    .landSeconds = 0.4f,
                                    .hideOnLanding = true,
                                    .parkOnLanding = false};
    if (!bin.reaches(tree))
        return;
    // landing is copied into the callback because bin is a local that ends with this call.
    bin.throwIn(this, tree, [this, landing = bin.to](Sprite*) {
        addParticle("ToolCompleteParticle.plist", this, landing, 50);
        bool allGone = true;
        for (int t = 0; t < kTrees; ++t) allGone = allGone && wasteTrees[t]->getOpacity() == 0;
        if (allGone) {
            // Landed trees are merely hidden by the throw (parkOnLanding is false), so all four
            // are parked together here once the last has gone.
            for (int t = 0; t < kTrees; ++t) park(wasteTrees[t]);
            park(dustbinParts[0]);
            park(dustbinParts[1]);
            stepCounter = 2;
            DisplayIndication(2);
        } else {
            showTreeHint();
        }
        // Cleared last, because showTreeHint leaves out the tree that is still selected.
        selectedWasteTree = 0;
    });
}

void FlowerView::showTreeHint() {
    // Trees are left: the hand slides from the next one on the ground to
    // the bin, as it did for the first, so the step still shows itself.
    if (!hintHelper)
        return;
    for (int t = 0; t < kTrees; ++t) {
        // The selection counts from 1 and t from 0. With tree 1 thrown and tree 2 in hand, the
        // hint starts from tree 3's home at (135, 432).
        if (wasteTrees[t]->getOpacity() == kIdle && selectedWasteTree != t + 1) {
            hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, wasteTreePoints[t],
                                               binDropPoint, 0);
            return;
        }
    }
}

void FlowerView::ToolTouchEnd() {
    // Touch stays on while a released object goes back.
    switch (stepCounter) {
        case 1: {
            if (selectedWasteTree < 1 || selectedWasteTree > kTrees)
                return;
            // Copied, because selectedWasteTree can change before the flight ends. If tree 1 is
            // flying and tree 2 is picked up, the callback finds 2 instead of 1, leaves it
            // selected and shows no hint.
            const int t = selectedWasteTree;
            wasteTreeTools[t - 1].flyHome(DragTool::kTouchStaysOn, [this, t] {
                // Another tree may have been picked up meanwhile: keep it.
                if (selectedWasteTree == t)
                    selectedWasteTree = 0;
                if (selectedWasteTree == 0)
                    showTreeHint();
            });
            break;
        }
        case 3:
            // The callback reads stepCounter when it runs, not at release, so the hand belongs to
            // the step of that moment.
            wiperTool.release(DragTool::kTouchStaysOn, [this] { DisplayIndication(stepCounter); });
            break;
        case 4:
            vacuumTool.release(DragTool::kTouchStaysOn, [this] { DisplayIndication(stepCounter); });
            break;
        default:
            break;
    }
}

void FlowerView::RoomCompleted() {
    vacuumTool.finish();
    finished = true;
    celebrateAndMoveOn(this, toolkit::ScreenId::RoomSelection);
}
