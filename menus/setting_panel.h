// The settings button every room carries in its top-left corner, and the
// leave-room popup it opens ("All Changes Will Be Lost, Do you Want to
// Exit?"). While the popup is open the panel holds isLevelPopupEnable, which
// makes the room ignore touches; yes returns to room selection, no closes
// the popup. Opening and closing swap the box ad and the banner ad.
#pragma once

#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "toolkit/settings_overlay.h"

class SettingPanel : public toolkit::SettingsOverlay {
  public:
    static engine::Scene* createScene();
    static SettingPanel* create();
    const char* typeName() const override { return "SettingPanel"; }

    bool init() override;
    void setTouchRegister();
    void update(float dt) override;

    bool isPopupOpen() const override { return popupOpen; }
    engine::Sprite* getSettingsButton() const override { return settingsButton; }
    engine::Layer* getPopupLayer() const { return popupLayer; }
    engine::Sprite* getYesButton() const override { return yesButton; }
    engine::Sprite* getNoButton() const override { return noButton; }
    engine::Label* getMessageLabel() const { return messageLabel; }

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  private:
    friend SettingPanel* toolkit::createScreen<SettingPanel>();
    SettingPanel() = default;

    void openPopup();
    void closePopup();

    engine::Label* messageLabel = nullptr;
    bool popupOpen = false;
    engine::Layer* popupLayer = nullptr;
    engine::Sprite* popupShade = nullptr;
    engine::Sprite* yesButton = nullptr;
    engine::Sprite* noButton = nullptr;
    engine::Sprite* settingsButton = nullptr;
};
