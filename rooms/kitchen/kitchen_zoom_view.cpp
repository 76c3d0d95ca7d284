/*
 * Runs the dish washing as a small state machine whose states are kept in sprite opacities from
 * 252 to 255, so near to opaque that a change does not show. Turning the tap on offers the brush;
 * once it is taken, RoomTouchMoved carries it and reports overlaps to countScrub, which sends
 * plates away at set counts. After the last plate countScrub calls ToolTouchEnd itself, and when
 * the brush is home the tap can be turned off. That touch sets isKitchenZoomDone and replaces the
 * scene with the kitchen.
 */
#include "rooms/kitchen/kitchen_zoom_view.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "rooms/kitchen/kitchen_view.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;

namespace {
constexpr Vec2 kTapAt{379, 688};
// The hand taps the tap's handle.
constexpr Vec2 kTapHint{390, 715};
constexpr Vec2 kWaterAt{386, 562};
// The middle of the plate stack, where the brush hint sends the brush.
constexpr Vec2 kStackMiddle{389, 408};
constexpr Vec2 kDishPlaces[3] = {{372, 313}, {342, 359}, {383, 398}};

// Brush states.
constexpr std::uint8_t kNotOffered = 254;
constexpr std::uint8_t kOffered = 255;
constexpr std::uint8_t kTaken = 253;
// Tap 2 states.
constexpr std::uint8_t kTapOff = 255;
constexpr std::uint8_t kTapWashing = 254;
constexpr std::uint8_t kTapDone = 253;
// RoomTouchBegan has no branch for this value, so tapping again during the half-second delay does
// not queue a second scene change.
constexpr std::uint8_t kTapLeaving = 252;
}  // namespace

Scene* KitchenZoomView::createScene() {
    return toolkit::createSceneWith<KitchenZoomView>();
}
KitchenZoomView* KitchenZoomView::create() {
    return toolkit::createScreen<KitchenZoomView>();
}

Vec2 KitchenZoomView::scrubFinger() const {
    return brushTool.fingerFor(kStackMiddle);
}

bool KitchenZoomView::buildRoom() {
    washingDone = false;
    scrubCounter = 0;
    showTapHint();

    background = createSprite(true, this, "KZ_Bg.png", {384, 512}, 1.0f, 1);
    brush = createSprite(true, this, "KZ_Brush.png", brushHome, 1.0f, 2);
    brush->setOpacity(kNotOffered);
    brushInHand = createSprite(true, this, "KZ_BrushUse.png", toolkit::kParked, 1.0f, 5);
    brushInHand->setOpacity(255);
    tapWater = ParticleSystem::create("KZ_WaterTapParticle.plist");
    tapWater->setPosition(kWaterAt);
    addChild(tapWater, 2);
    // Stopped straight away so that no water runs until the tap is turned on, when resetSystem
    // starts it.
    tapWater->stopSystem();
    for (int i = 1; i <= 3; ++i) {
        if (i <= 2) {
            taps[i - 1] =
                createSprite(true, this, stringFormat("KZ_Tap%d.png", i), kTapAt, 1.0f, 3);
            taps[i - 1]->setOpacity(kTapOff);
        }
        dishes[i - 1] = createSprite(true, this, stringFormat("KZ_DirtyPlate%d.png", i),
                                     toolkit::kParked, 1.0f, 1);
        dishes[i - 1]->setOpacity(255);
    }
    // The stack: dish 3, made last, lies on top.
    for (int i = 0; i < 3; ++i) dishes[i]->setPosition(kDishPlaces[i]);

    brushTool = toolkit::DragTool(brushInHand, brushHome)
                    .rideOffset({0, 40})
                    .zOrders(-1, 5)
                    .holdTouch(0.6f)
                    .onLanded([this](Sprite* inHand) {
                        brush->setScale(1.0f);
                        toolkit::park(inHand);
                    });
    return true;
}

void KitchenZoomView::showTapHint() {
    if (hintHelper)
        hintHelper->ShowHand(0.2f, 60, 100000, kTapHint, 0);
}

void KitchenZoomView::showBrushHint() {
    // It ends where the finger must be for the brush to lie on the stack.
    if (hintHelper)
        hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, brushHome, scrubFinger(), 0);
}

bool KitchenZoomView::RoomTouchBegan() {
    auto hideHint = [this] {
        if (hintHelper)
            hintHelper->HideHand(0, 0);
    };
    // Both tap sprites lie at the same spot; the second one alone carries the tap's state and
    // takes the touch.
    Sprite* tap = taps[1];
    const bool onTap = tap->getBoundingBox().containsPoint(touchPoint);
    if (onTap && tap->getOpacity() == kTapOff) {
        tap->setOpacity(kTapWashing);
        tapWater->resetSystem();
        hideHint();
        TapSound();
        brush->setOpacity(kOffered);
        showBrushHint();
    }
    // A tap turned on just above is now kTapWashing, so one touch cannot pass both tests. During
    // the washing neither test matches and the water keeps running.
    if (onTap && tap->getOpacity() == kTapDone) {
        tap->setOpacity(kTapLeaving);
        tapWater->stopSystem();
        hideHint();
        TapSound();
        runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([] {
                                        // Set before createScene, so the flag is already true
                                        // while the kitchen is being built.
                                        isKitchenZoomDone = true;
                                        Director::getInstance()->replaceScene(
                                            KitchenView::createScene());
                                    })}));
    }
    if (brush->getBoundingBox().containsPoint(touchPoint) && brush->getOpacity() == kOffered) {
        TapSound();
        brush->setOpacity(kTaken);
        // Scale 0 hides the brush while its opacity goes on holding the state; onLanded restores
        // the scale.
        brush->setScale(0.0f);
        brushTool.ride(touchPoint);
        hideHint();
    }
    return true;
}

void KitchenZoomView::RoomTouchMoved() {
    if (brush->getOpacity() != kTaken)
        return;
    brushTool.ride(touchPoint);
    // Each plate under the brush adds its own count, so one move can add three. With all three
    // covered from the start, plate 3 turns clean on the 34th move, as 33 moves give 99.
    for (int i = 0; i < 3; ++i) {
        if (dishes[i]->getBoundingBox().intersectsRect(brushInHand->getBoundingBox()))
            countScrub();
    }
}

void KitchenZoomView::countScrub() {
    // Later counts change nothing; stopping here also keeps the count far
    // from overflowing however long a child scrubs after the washing.
    if (scrubCounter >= kCleanAt[2])
        return;
    // Going up by one at a time means no threshold can be jumped over, and each equality below
    // holds just once.
    ++scrubCounter;
    int dish = 0;
    if (scrubCounter == kCleanAt[0])
        dish = 3;
    else if (scrubCounter == kCleanAt[1])
        dish = 2;
    else if (scrubCounter == kCleanAt[2])
        dish = 1;
    if (dish == 0)
        return;

    // Each clean plate slides off to the left, aiming from where the top
    // plate is now, a little higher each time.
    Sprite* plate = dishes[dish - 1];
    // Plate 3 goes from 383, 398 to -617, 498. Once it has arrived there, plate 2 aims for -1617,
    // 698 and plate 1 for -1617, 798.
    const Vec2 top = dishes[2]->getPosition();
    plate->setTexture(stringFormat("KZ_CleanPlate%d.png", dish));
    plate->runAction(
        MoveTo::create(1.0f, {top.x - 1000, top.y + 100.0f * static_cast<float>(4 - dish)}));
    if (dish == 1) {
        washingDone = true;
        // The brush goes back even though the finger is still down.
        ToolTouchEnd();
    }
}

void KitchenZoomView::ToolTouchEnd() {
    if (brush->getOpacity() != kTaken)
        return;
    // Leaving kTaken here makes a second call return early: after countScrub has sent the brush
    // home, the real lift of the finger does nothing more.
    brush->setOpacity(kOffered);
    brushTool.flyHome(this, [this] {
        if (washingDone) {
            taps[1]->setOpacity(kTapDone);
            showTapHint();
        } else {
            showBrushHint();
        }
    });
}
