// Room selection: the house as four room tiles and two garden tiles, plus a
// home button. The first tile tapped locks all six, bursts, asks for a
// full-screen ad and opens its room a second later. A room still on its way
// shows that it is coming and opens when it arrives. Creating this screen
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
    // Tiles 0-3 are the rooms (whichLevel 1-4), 4 and 5 the garden.
    engine::Sprite* tile(int index) const;
    void openTile(int index);
    // A tile whose room has not arrived yet (the web version downloads the
    // rooms after the first screen) is greyed with a turning star on it; a
    // tap on it is kept and opens the room once it is here.
    void showArrivals();
    // Opens the garden.
    static void OpenGarden();

    engine::Sprite* gardenTiles[2] = {};
    engine::Sprite* background = nullptr;
    engine::Sprite* roomTiles[4] = {};
    engine::Sprite* homeButton = nullptr;
    engine::ParticleSystem* tileBurst = nullptr;
    engine::Sprite* comingMarks[6] = {};
    int waitingTile = -1;
};
