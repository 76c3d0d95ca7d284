#include "rooms/bathroom/washbasin_view.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using toolkit::DragTool;

namespace {
constexpr Vec2 kBrushHome{76, 144};
// The hands of the two tap steps point well inside what they point at, so
// a tap a little short of the fingertip still lands: the hot knob, inside
// the tap's rectangle, and the front of the basin's water.
constexpr Vec2 kTapHint{250, 792};
constexpr Vec2 kWaterHint{298, 439};
}  // namespace

Scene* BathRoom_WashbasinView::createScene() {
    return toolkit::createSceneWith<BathRoom_WashbasinView>();
}
BathRoom_WashbasinView* BathRoom_WashbasinView::create() {
    return toolkit::createScreen<BathRoom_WashbasinView>();
}

bool BathRoom_WashbasinView::buildRoom() {
    background = createSprite(true, this, "BW_Bg.png", {384, 512}, 1.0f, 1);
    basinWater = createSprite(true, this, "BW_Water.png", {254, 481}, 1.0f, 1);
    // One pass, so the z-order-1 sprites draw in this interleaved order.
    for (int k = 1; k <= 4; ++k) {
        Sprite* item =
            createSprite(true, this, stringFormat("BW_Tool%d.png", k), itemStarts[k - 1], 1.0f, 1);
        items[k - 1] =
            DragTool(item, itemStarts[k - 1]).rideOffset({0, 40}).zOrders(10, 1).holdTouch(0.5f);
        if (k <= 2) {
            dirtMarks[k - 1] = createSprite(true, this, stringFormat("BW_Dirt%d.png", k),
                                            dirtMarkPoints[k - 1], 1.0f, 1);
            basinParts[k - 1] =
                createSprite(true, this, stringFormat("BW_Part%d.png", k), {254, 670}, 1.0f, 3);
        }
    }
    runningWater = ParticleSystem::create("BW_WaterPar1.plist");
    runningWater->setPosition(262, 532);
    addChild(runningWater, 2);

    brush = bathroom::makeHiddenTool(this, "BT_Brush.png", kBrushHome)
                .workingSquare(bathroom::kBristles);

    stepCounter = 1;
    DisplayIndication(1);
    return true;
}

void BathRoom_WashbasinView::burst(Vec2 p) {
    addParticle("ToolCompleteParticle.plist", this, p, 50);
}

void BathRoom_WashbasinView::DisplayIndication(int step) {
    if (!hintHelper) {
        // Without an overlay the brush must still come on screen.
        if (step == 7)
            brush.show();
        return;
    }
    switch (step) {
        case 1:
            hintHelper->ShowHand(0.2f, 60, 100000, kTapHint, 0);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, itemStarts[step - 2],
                                               itemPlaces[step - 2], 0);
            break;
        case 6:
            hintHelper->ShowHand(0.2f, 60, 100000, kWaterHint, 0);
            break;
        case 7:
            brush.show();
            // Each call restarts hand 0, so with both marks dirty the hand
            // points at the second. It ends where the finger must be for
            // the bristles to lie on the mark.
            for (Sprite* mark : dirtMarks)
                if (mark->getOpacity() != 0)
                    hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, kBrushHome,
                                                       brush.fingerFor(mark->getPosition()), 0);
            break;
        default:
            break;
    }
}

bool BathRoom_WashbasinView::RoomTouchBegan() {
    const auto hideHint = [this] {
        if (hintHelper)
            hintHelper->HideHand(0, 0);
    };
    switch (stepCounter) {
        case 1:
            if (kTapRect.containsPoint(touchPoint)) {
                TapSound();
                hideHint();
                burst({259, 777});
                runningWater->stopSystem();
                stepCounter = 2;
                DisplayIndication(2);
            }
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            items[stepCounter - 2].pickUp(touchPoint, hintHelper);
            break;
        case 6:
            if (basinWater->getBoundingBox().containsPoint(touchPoint) &&
                basinWater->getOpacity() == 255) {
                TapSound();
                hideHint();
                toolkit::park(basinWater);
                stepCounter = 7;
                DisplayIndication(7);
            }
            break;
        case 7:
            brush.pickUp(touchPoint, hintHelper);
            break;
        default:
            break;
    }
    return true;
}

void BathRoom_WashbasinView::RoomTouchMoved() {
    if (stepCounter >= 2 && stepCounter <= 5)
        placeItem(stepCounter - 1);
    else if (stepCounter == 7)
        scrubMarks();
}

void BathRoom_WashbasinView::placeItem(int k) {
    DragTool& item = items[k - 1];
    if (!item.follow(touchPoint))
        return;
    const Vec2 place = itemPlaces[k - 1];
    if (!item.sprite()->getBoundingBox().containsPoint(place))
        return;
    // The toothbrush goes into the cup: the cup with the brush in it
    // replaces the empty cup standing just below.
    if (k == 3)
        toolkit::park(items[0].sprite());
    item.settle(place);
    burst(place);
    item.sprite()->setTexture(stringFormat("BW_FinalTool%d.png", k));
    stepCounter = k + 2;
    DisplayIndication(stepCounter);
}

void BathRoom_WashbasinView::scrubMarks() {
    if (bathroom::scrubLastSpots(this, brush, touchPoint, dirtMarks, isWashBasinDone))
        finished = true;
}

void BathRoom_WashbasinView::ToolTouchEnd() {
    const auto again = [this] { DisplayIndication(stepCounter); };
    if (stepCounter >= 2 && stepCounter <= 5)
        items[stepCounter - 2].release(this, again);
    else if (stepCounter == 7)
        brush.release(this, again);
}
