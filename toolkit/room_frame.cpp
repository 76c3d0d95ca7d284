/*
 * Builds a room in a fixed order, then filters its touches. init() makes the shared overlay and
 * panel, calls the room's buildRoom() and leaves listener registration to a later tick. Each touch
 * updates touchPoint first and reaches the room's own handlers only while isLevelPopupEnable is
 * false.
 */
#include "toolkit/room_frame.h"

#include "state/game_state.h"
#include "toolkit/hint_helper.h"
#include "toolkit/navigation.h"
#include "toolkit/settings_overlay.h"

namespace toolkit {

namespace {
// Rooms are built on the engine's one thread.
bool overlayWithheld = false;
}  // namespace

RoomFrame::WithoutHintOverlay::WithoutHintOverlay() {
    overlayWithheld = true;
}
RoomFrame::WithoutHintOverlay::~WithoutHintOverlay() {
    overlayWithheld = false;
}

bool RoomFrame::init() {
    if (!engine::Layer::init())
        return false;

    tallScreenValue = 0;
    if (isIphone5) {
        tallScreenValue = options_.tallScreenValue;
        setScaleY(0.8f);
    }

    if (options_.hasHintOverlay && !overlayWithheld) {
        // If this fails, hintHelper stays null and the room is still built, so room code must
        // check the pointer.
        hintHelper = HintHelper::create();
        if (hintHelper)
            addChild(hintHelper, 100);
    }
    settingPanel = makeSettingsPanel();
    if (settingPanel)
        addChild(settingPanel, 1000);

    // Comes after tallScreenValue, hintHelper and settingPanel are set, since the layout may read
    // them; false here makes init() fail.
    if (!buildRoom())
        return false;

    // On the next tick, once the screen is on the stage.
    scheduleOnce([this](float) { setTouchRegister(); }, 0.0f, "setTouchRegister");
    scheduleUpdate();
    return true;
}

void RoomFrame::setTouchRegister() {
    registerTouchListener();
    EnableTouch();
}

void RoomFrame::update(float) {}

bool RoomFrame::onTouchBegan(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
    // Claimed but ignored while the leave-room popup is open.
    if (isLevelPopupEnable)
        return true;
    return RoomTouchBegan();
}

void RoomFrame::onTouchMoved(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
    if (isLevelPopupEnable)
        return;
    RoomTouchMoved();
}

void RoomFrame::onTouchEnded(engine::Touch* touch, engine::Event*) {
    convertTouch(touch);
    if (isLevelPopupEnable || !options_.releaseCallsToolTouchEnd)
        return;
    ToolTouchEnd();
}

void RoomFrame::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // Shares the release path, so a cancelled drag ends like a lifted finger.
    onTouchEnded(touch, event);
}

}  // namespace toolkit
