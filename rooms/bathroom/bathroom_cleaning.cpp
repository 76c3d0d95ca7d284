#include "rooms/bathroom/bathroom_cleaning.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "rooms/bathroom/bathtub_view.h"
#include "rooms/bathroom/toilet_view.h"
#include "rooms/bathroom/washbasin_view.h"
#include "state/game_state.h"
#include "toolkit/drag_tool.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"

using namespace engine;

namespace {
// Where each overlay covers its corner of the background.
constexpr Vec2 kOverlayPlaces[3] = {{105, 333}, {494, 412}, {703, 166}};

// Any number other than 1 or 2 is answered with the bathtub's flag.
bool cornerDone(int n) {
    switch (n) {
        case 1:
            return isWashBasinDone;
        case 2:
            return isToiletCleaningDone;
        default:
            return isBathTabDone;
    }
}
}  // namespace

BathroomCleaning::BathroomCleaning()
    : RoomFrame(
          {.tallScreenValue = 70, .hasHintOverlay = true, .releaseCallsToolTouchEnd = false}) {}

Scene* BathroomCleaning::createScene() {
    return toolkit::createSceneWith<BathroomCleaning>();
}
BathroomCleaning* BathroomCleaning::create() {
    return toolkit::createScreen<BathroomCleaning>();
}

// Takes n from 1 to 3 without checking it; 2 reads index 1 and gives {494, 412}.
Vec2 BathroomCleaning::overlayPlace(int n) {
    return kOverlayPlaces[n - 1];
}

bool BathroomCleaning::buildRoom() {
    background = createSprite(true, this, "BR_Bg.png", {384, 512}, 1.0f, 1);
    // All three exist first, off screen; then the unfinished ones go to
    // their corners. A finished corner shows clean and cannot be touched.
    for (int n = 1; n <= 3; ++n)
        overlays[n - 1] = createSprite(true, this, stringFormat("BR_MainDirt%d.png", n),
                                       toolkit::kParked, 1.0f, 1);
    for (int n = 1; n <= 3; ++n)
        if (!cornerDone(n))
            overlays[n - 1]->setPosition(kOverlayPlaces[n - 1]);

    if (isWashBasinDone && isToiletCleaningDone && isBathTabDone)
        toolkit::celebrateAndMoveOn(this, toolkit::ScreenId::RoomSelection);
    else
        showCornerHints();
    return true;
}

void BathroomCleaning::showCornerHints() {
    // A child who cannot read sees what to touch: a hand pulses on every
    // corner still dirty, one hand each. The hand lies below its fingertip,
    // so on the bathtub at the right edge it stays on the glass.
    if (!hintHelper)
        return;
    for (int n = 1; n <= 3; ++n)
        if (!cornerDone(n))
            hintHelper->ShowHand(0.2f, 100, 100000, cornerHint(n), n - 1);
}

Vec2 BathroomCleaning::cornerHint(int n) const {
    // The middle of what the glass shows of the overlay.
    const Rect box = overlays[n - 1]->getBoundingBox();
    const Vec2 low = convertToNodeSpace({0, 0});
    const Vec2 high = convertToNodeSpace({768, 1024});
    const float minX = std::max(box.getMinX(), low.x);
    const float maxX = std::min(box.getMaxX(), high.x);
    const float minY = std::max(box.getMinY(), low.y);
    const float maxY = std::min(box.getMaxY(), high.y);
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

bool BathroomCleaning::RoomTouchBegan() {
    for (int n = 1; n <= 3; ++n) {
        Sprite* overlay = overlays[n - 1];
        // The bounding box is a plain rectangle, so transparent parts of the picture inside it
        // react too. An overlay that is even slightly faded is passed over.
        if (!overlay->getBoundingBox().containsPoint(touchPoint) || overlay->getOpacity() != 255)
            continue;
        TapSound();
        Scene* next = n == 1   ? BathRoom_WashbasinView::createScene()
                      : n == 2 ? BathRoom_ToiletView::createScene()
                               : BathRoom_BathTabView::createScene();
        Director::getInstance()->replaceScene(next);
        // Where two boxes overlap, the lower number wins and only one scene is opened.
        break;
    }
    return true;
}
