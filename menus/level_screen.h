// Room selection: the house as four room tiles and two garden tiles, plus a
// home button. The first tile tapped locks all six, bursts, asks for a
// full-screen ad and opens its room a second later. Creating this screen
// starts a fresh visit: every progress flag is cleared.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/screen_frame.h"

class Level_screen : public toolkit::ScreenFrame {
  public:
    static engine::Scene* createScene();
    static Level_screen* create();
    const char* typeName() const override { return "Level_screen"; }

    bool init() override;
    void setTouchRegister();
    void Redirect();
    void update(float dt) override;

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode code, engine::Event* event) override;

  private:
    friend Level_screen* toolkit::createScreen<Level_screen>();
    Level_screen() = default;

    void lockTiles();
    void runTileTapEffect(engine::Sprite* tile);
    // Opens the garden.
    static void OpenGarden();

    engine::Sprite* gardenTiles[2] = {};
    engine::Sprite* background = nullptr;
    engine::Sprite* roomTiles[4] = {};
    engine::Sprite* homeButton = nullptr;
    engine::ParticleSystem* tileBurst = nullptr;
};
