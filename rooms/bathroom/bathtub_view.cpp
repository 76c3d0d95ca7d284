/*
 * Runs a screen whose touches are routed by one number, stepCounter: the handlers for touch start,
 * move and end all switch on it, so a sprite or tool reacts during its own step and ignores
 * touches otherwise. buildRoom creates the sprites and tools up front. Tap steps finish as the
 * touch begins, drag steps while the finger is still moving. On completion a handler raises
 * stepCounter and then calls DisplayIndication for the new step. Foam ties two steps together: the
 * spray works on the foam array, and the towel then takes foam and tubDirt as a pair.
 */
#include "rooms/bathroom/bathtub_view.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using toolkit::DragTool;

namespace {
constexpr Vec2 kSprayHome{96, 224};
constexpr Vec2 kTowelHome{96, 164};
constexpr Vec2 kBrushHome{96, 144};
// Where a finished spray or towel step sparkles: the middle of the tub.
constexpr Vec2 kTubMiddle{390, 365};
}  // namespace

Scene* BathRoom_BathTabView::createScene() {
    return toolkit::createSceneWith<BathRoom_BathTabView>();
}
BathRoom_BathTabView* BathRoom_BathTabView::create() {
    return toolkit::createScreen<BathRoom_BathTabView>();
}

bool BathRoom_BathTabView::buildRoom() {
    background = createSprite(true, this, "BT_Bg.png", {384, 512}, 1.0f, 1);
    tubWater = createSprite(true, this, "BT_TabWater.png", {539, 392}, 1.0f, 1);
    // One pass, so the z-order-1 sprites draw in this interleaved order.
    for (int i = 1; i <= 10; ++i) {
        tubDirt[i - 1] = createSprite(true, this, stringFormat("BT_TabDirt%d.png", i),
                                      tubDirtPoints[i - 1], 1.0f, 1);
        // Foam shares the point of the dirt with the same index and is created right after it, so
        // it covers that patch once it becomes visible.
        foam[i - 1] = createSprite(true, this, stringFormat("BT_TabDirtWater%d.png", i),
                                   tubDirtPoints[i - 1], 1.0f, 1);
        foam[i - 1]->setOpacity(0);
        if (i <= 4)
            dirtSpots[i - 1] = createSprite(true, this, stringFormat("BT_Dirt%d.png", i),
                                            dirtSpotPoints[i - 1], 1.0f, 1);
        if (i <= 2) {
            Sprite* toy = createSprite(true, this, stringFormat("BT_Toy%d.png", i),
                                       toyStarts[i - 1], 1.0f, 1);
            // The landing callback puts back the resting picture that RoomTouchBegan swapped for
            // the picked-up one. It captures i by value because it runs after the loop variable is
            // gone.
            toys[i - 1] =
                DragTool(toy, toyStarts[i - 1])
                    .rideOffset({0, 40})
                    .zOrders(10, 1)
                    .holdTouch(0.5f)
                    .onLanded([i](Sprite* s) { s->setTexture(stringFormat("BT_Toy%d.png", i)); });
        }
    }
    showerButton = createSprite(true, this, "BT_Showerbutton.png", {520, 556}, 1.0f, 1);
    // Patch 9 lies half under the button: it and its foam draw above it.
    tubDirt[8]->setLocalZOrder(2);
    // Raised along with its dirt: left at z-order 1, the foam would be drawn beneath the patch it
    // has to cover.
    foam[8]->setLocalZOrder(2);

    spray = bathroom::makeSprayBottle(this, kSprayHome, /*mirrored=*/false);
    towel = bathroom::makeHiddenTool(this, "KC_Towel.png", kTowelHome);
    brush = bathroom::makeHiddenTool(this, "BT_Brush.png", kBrushHome)
                .workingSquare(bathroom::kBristles);

    showerWater = ParticleSystem::create("BT_WaterPar.plist");
    showerWater->setPosition(468, 748);
    addChild(showerWater, 2);

    stepCounter = 1;
    // Must come after showerButton is created, since step 1 reads its position.
    DisplayIndication(1);
    return true;
}

void BathRoom_BathTabView::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 50);
}

void BathRoom_BathTabView::hint(Vec2 from, Vec2 to) {
    if (hintHelper)
        hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, from, to, 0);
}

void BathRoom_BathTabView::DisplayIndication(int step) {
    // Tap steps show a hand at one point; drag steps use hint() for a hand that travels. Both skip
    // a null hintHelper, so the steps stay playable without an overlay.
    auto pulse = [this](Vec2 p) {
        if (hintHelper)
            hintHelper->ShowHand(0.2f, 60, 100000, p, 0);
    };
    // A tool's hint ends where the finger must be for the tool's working
    // part to lie on the dirt, not on the dirt itself.
    switch (step) {
        case 1:
            // The fingertip on the button's lower right, still well inside
            // its touch area: the hand, which lies down and to the right of
            // its tip, leaves the shower picture it points at in view.
            pulse(showerButton->getPosition() + Vec2{14, -8});
            break;
        case 2:
        case 3:
            // Step 2 is index 0, from {604, 348} to {213, 760}; step 3 is index 1.
            hint(toyStarts[step - 2], toyDrops[step - 2]);
            break;
        case 4:
            pulse({510, 380});
            break;
        case 5:
            bathroom::showSprayHint(spray, hintHelper, foam);
            break;
        case 6:
            towel.showHint(hintHelper, tubDirt, toolkit::stillDirty);
            break;
        case 7:
            brush.showHint(hintHelper, dirtSpots, toolkit::stillDirty);
            break;
        default:
            break;
    }
}

bool BathRoom_BathTabView::RoomTouchBegan() {
    // Opacity must be exactly 255, so changing it is enough to make a sprite stop answering taps.
    const auto hitIdle = [this](const Sprite* s) {
        return s->getBoundingBox().containsPoint(touchPoint) && s->getOpacity() == 255;
    };
    switch (stepCounter) {
        case 1:
            if (hitIdle(showerButton)) {
                TapSound();
                if (hintHelper)
                    hintHelper->HideHand(0, 0);
                // 254 looks the same as opaque but makes hitIdle fail for this button from now on.
                showerButton->setOpacity(254);
                showerWater->stopSystem();
                burst(showerButton->getPosition());
                stepCounter = 2;
                DisplayIndication(2);
            }
            break;
        case 2:
        case 3: {
            // Array index and picture number differ by one: in step 3 this is toys[1], and its
            // picked-up picture is BT_Toy2_1.png. The picture changes only if pickUp accepts the
            // touch.
            DragTool& toy = toys[stepCounter - 2];
            if (toy.pickUp(touchPoint, hintHelper))
                toy.sprite()->setTexture(stringFormat("BT_Toy%d_1.png", stepCounter - 1));
            break;
        }
        case 4:
            if (hitIdle(tubWater)) {
                TapSound();
                tubWater->setOpacity(0);
                burst(tubWater->getPosition());
                if (hintHelper)
                    hintHelper->HideHand(0, 0);
                stepCounter = 5;
                DisplayIndication(5);
            }
            break;
        case 5:
            bathroom::pickUpSpray(spray, touchPoint, hintHelper);
            break;
        case 6:
            towel.pickUp(touchPoint, hintHelper);
            break;
        case 7:
            brush.pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

void BathRoom_BathTabView::RoomTouchMoved() {
    switch (stepCounter) {
        case 2:
        case 3:
            placeToy(stepCounter - 1);
            break;
        case 5:
            sprayFoam();
            break;
        case 6:
            wipeFoam();
            break;
        case 7:
            scrubSpots();
            break;
        default:
            break;
    }
}

// Drags toy n, counted from 1, and completes the step during the move, without waiting for the
// finger to lift. What counts is the toy's bounding box covering the drop point, not where the
// finger is. The lift that follows is then handled by ToolTouchEnd under the new step, so release
// is also called on a tool this touch never picked up.
void BathRoom_BathTabView::placeToy(int n) {
    DragTool& toy = toys[n - 1];
    if (!toy.follow(touchPoint))
        return;
    const Vec2 drop = toyDrops[n - 1];
    if (!toy.sprite()->getBoundingBox().containsPoint(drop))
        return;
    // It keeps its picked-up picture on the shelf.
    toy.settle(drop);
    burst(drop);
    // Toy 1 leads to step 3, the second toy; toy 2 leads to step 4, the water.
    stepCounter = n + 2;
    DisplayIndication(stepCounter);
}

// Runs on each move in step 5; a true result from sprayOn is taken as the end of the step.
void BathRoom_BathTabView::sprayFoam() {
    if (!bathroom::sprayOn(spray, touchPoint, foam))
        return;
    burst(kTubMiddle);
    stepCounter = 6;
    DisplayIndication(6);
}

// The two arrays must keep matching indices: foam[i] lies on tubDirt[i].
void BathRoom_BathTabView::wipeFoam() {
    // Foam and the grime under it fall together.
    if (!bathroom::wipeOff(towel, touchPoint, foam, tubDirt))
        return;
    burst(kTubMiddle);
    stepCounter = 7;
    DisplayIndication(7);
}

// stepCounter stays at 7 after the last spot, so finished is what tells a completed room from one
// still being scrubbed.
void BathRoom_BathTabView::scrubSpots() {
    if (bathroom::scrubLastSpots(this, brush, touchPoint, dirtSpots, isBathTabDone))
        finished = true;
}

void BathRoom_BathTabView::ToolTouchEnd() {
    // Reads stepCounter when it runs, not when it is handed over, so a late call shows the hint of
    // the step current by then.
    const auto again = [this] { DisplayIndication(stepCounter); };
    switch (stepCounter) {
        case 2:
        case 3:
            toys[stepCounter - 2].release(this, again);
            break;
        case 5:
            spray.tool.release(this, again);
            break;
        case 6:
            towel.release(this, again);
            break;
        case 7:
            brush.release(this, again);
            break;
        default:
            break;
    }
}
