// The first screen: title, girl, play, music on/off and privacy buttons over
// an animated background, the background music, and the exit popup the host
// asks for. Play leads to room selection one second later.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/screen_frame.h"

namespace toolkit {
class ParentalGate;
}

class Main_screen : public toolkit::ScreenFrame {
  public:
    static engine::Scene* createScene();
    static Main_screen* create();
    const char* typeName() const override { return "Main_screen"; }

    bool init() override;
    void setTouchRegister();
    void ADCall();
    void Redirect();
    void ExitPopupCall();
    void update(float dt) override;

    bool isPopupOpen() const { return popupOpen; }
    // The grown-ups' check in front of the privacy page; null until the
    // privacy button is first tapped.
    toolkit::ParentalGate* getParentalGate() const { return parentalGate; }

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  private:
    friend Main_screen* toolkit::createScreen<Main_screen>();
    Main_screen() = default;

    static void runPressEffect(engine::Node* button);
    void OpenPrivacyPage();
    void OpenParentalGate();

    engine::Sprite* popupShade = nullptr;
    engine::Sprite* popupPanel = nullptr;
    engine::Sprite* yesButton = nullptr;
    engine::Sprite* noButton = nullptr;
    engine::Sprite* privacyButton = nullptr;
    engine::Layer* exitPopupLayer = nullptr;
    bool popupOpen = false;
    engine::Sprite* background = nullptr;
    engine::Sprite* girl = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* title = nullptr;
    engine::ParticleSystem* playBurst = nullptr;
    engine::ParticleSystem* dust = nullptr;
    toolkit::ParentalGate* parentalGate = nullptr;
    // The part of the content that holds the check's art, and whether a tap
    // is waiting for it.
    static constexpr const char* kGatePart = "extras";
    bool gateWanted = false;
};
