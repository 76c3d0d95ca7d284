/*
 * Builds the settings button and the popup once in init, then shows or hides the popup by moving
 * its layer between the origin and a far-off point. Touch and key input is hooked up by
 * setTouchRegister, which init hands to the scheduler. From then on popupOpen decides whether
 * onTouchBegan tests the two popup buttons or the settings button, while the back key goes
 * straight to openPopup.
 */
#include "menus/setting_panel.h"

#include "engine/director/director.h"
#include "platform/bridge/host_bridge.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/navigation.h"

using namespace engine;

namespace {
constexpr Vec2 kOffScreen{100000, 100000};
}  // namespace

Scene* SettingPanel::createScene() {
    return toolkit::createSceneWith<SettingPanel>();
}
SettingPanel* SettingPanel::create() {
    return toolkit::createScreen<SettingPanel>();
}

bool SettingPanel::init() {
    if (!Layer::init())
        return false;
    // With isIphone5 set the button sits at y = 844.26 + 100 = 944.26, otherwise at 844.26.
    tallScreenValue = isIphone5 ? 100.0f : 0.0f;

    settingsButton =
        createSprite(true, this, "Menu.png", {68.52f, 844.26f + tallScreenValue}, 1.0f, 0);

    // Each new room starts with the popup closed and its touches live.
    isLevelPopupEnable = false;
    popupOpen = false;

    popupLayer = Layer::create();
    addChild(popupLayer, 100);
    popupLayer->setPosition(kOffScreen);

    popupShade = Sprite::create("MainScreen_BG.png");
    popupShade->setColor(Color3B::black());
    popupShade->setOpacity(150);
    popupShade->setPosition(384, 512);
    popupLayer->addChild(popupShade);

    messageLabel =
        Label::createWithTTF("All Changes Will Be Lost, Do you Want to Exit?", "teddybear.ttf", 50,
                             Size{650, 300}, TextHAlignment::Center, TextVAlignment::Top);
    messageLabel->setPosition(384, 112);
    popupLayer->addChild(messageLabel);

    yesButton = Sprite::create("Popup_YES.png");
    yesButton->setPosition(234, 62);
    popupLayer->addChild(yesButton);

    noButton = Sprite::create("Popup_NO.png");
    noButton->setPosition(534, 62);
    popupLayer->addChild(noButton);

    // Registered from the scheduler, once the popup and its buttons exist, because onTouchBegan
    // uses them all.
    scheduleOnce([this](float) { setTouchRegister(); }, 0.0f, "setTouchRegister");
    scheduleUpdate();
    return true;
}

void SettingPanel::setTouchRegister() {
    registerTouchListener();
    EnableTouch();
    registerKeyListener();
}

void SettingPanel::update(float) {}

// Sets two flags: popupOpen steers this panel's own touches, isLevelPopupEnable is the one shared
// with the room.
void SettingPanel::openPopup() {
    platform::hostBridge().showBoxAd();
    platform::hostBridge().hideBannerAd(0);
    isLevelPopupEnable = true;
    popupOpen = true;
    popupLayer->setPosition(0, 0);
}

// Leaves the ads alone: the caller swaps the box ad back for the banner first.
void SettingPanel::closePopup() {
    isLevelPopupEnable = false;
    popupOpen = false;
    popupLayer->setPosition(kOffScreen);
}

bool SettingPanel::onTouchBegan(Touch* touch, Event*) {
    convertTouch(touch);
    if (popupOpen) {
        // The buttons' boxes are relative to popupLayer, so they match touchPoint only while that
        // layer sits at 0, 0, where openPopup puts it. A tap outside both buttons changes nothing.
        if (yesButton->getBoundingBox().containsPoint(touchPoint)) {
            platform::hostBridge().hideBoxAd();
            platform::hostBridge().showBannerAd(0);
            TapSound();
            // The flag stays set; room selection clears it every frame.
            toolkit::goTo(toolkit::ScreenId::RoomSelection);
        } else if (noButton->getBoundingBox().containsPoint(touchPoint)) {
            platform::hostBridge().hideBoxAd();
            platform::hostBridge().showBannerAd(0);
            TapSound();
            closePopup();
        }
        return true;
    }
    if (settingsButton->getBoundingBox().containsPoint(touchPoint)) {
        openPopup();
        return false;
    }
    return true;
}

// Back takes the same path as a tap on the settings button; leaving the room still needs a tap on
// yes.
void SettingPanel::onKeyReleased(KeyCode code, Event*) {
    if (code == KeyCode::Back)
        openPopup();
}
