// The bathtub close-up: seven steps in a fixed order. Turn the shower off,
// put the rubber duck and the boat on the shelf, let the bath water out,
// spray foam on the tub's ten grimy patches, wipe foam and grime off with
// the towel, and scrub four spots off the tiles and the floor with the
// brush. A step counter decides which object reacts; the hint overlay shows
// the hand for the step. The last spot sets isBathTabDone and, 2 s after
// the room-completed effect, goes back to a new bathroom hub.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "rooms/bathroom/bathroom_tools.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class BathRoom_BathTabView : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static BathRoom_BathTabView* create();
    const char* typeName() const override { return "BathRoom_BathTabView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the screen shows, for tools and tests. Numbers count from 1.
    int getStep() const { return stepCounter; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getTubWater() const { return tubWater; }
    engine::Sprite* getToy(int n) const { return toys[n - 1].sprite(); }
    engine::Sprite* getTubDirt(int n) const { return tubDirt[n - 1]; }
    engine::Sprite* getFoam(int n) const { return foam[n - 1]; }
    engine::Sprite* getDirtSpot(int n) const { return dirtSpots[n - 1]; }
    engine::Sprite* getShowerButton() const { return showerButton; }
    engine::ParticleSystem* getShowerWater() const { return showerWater; }
    engine::ParticleSystem* getSprayParticles() const { return spray.mist; }
    const toolkit::DragTool& getToyTool(int n) const { return toys[n - 1]; }
    const toolkit::DragTool& getSpray() const { return spray.tool; }
    const toolkit::DragTool& getTowel() const { return towel; }
    const toolkit::DragTool& getBrush() const { return brush; }
    engine::Vec2 getToyStart(int n) const { return toyStarts[n - 1]; }
    engine::Vec2 getToyDrop(int n) const { return toyDrops[n - 1]; }

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend BathRoom_BathTabView* toolkit::createScreen<BathRoom_BathTabView>();
    BathRoom_BathTabView() = default;

    void burst(engine::Vec2 p);
    void hint(engine::Vec2 from, engine::Vec2 to);
    void placeToy(int n);
    void sprayFoam();
    void wipeFoam();
    void scrubSpots();

    int stepCounter = 1;
    bool finished = false;
    engine::Sprite* background = nullptr;
    engine::Sprite* tubWater = nullptr;
    engine::Vec2 toyStarts[2] = {{604, 348}, {460, 452}};
    engine::Vec2 toyDrops[2] = {{213, 760}, {78, 755}};
    toolkit::DragTool toys[2];
    bathroom::SprayBottle spray;
    toolkit::DragTool towel;
    engine::Vec2 tubDirtPoints[10] = {{339, 267}, {622, 47},  {353, 389}, {395, 145}, {411, 56},
                                      {605, 58},  {637, 189}, {333, 518}, {500, 541}, {662, 432}};
    engine::Sprite* tubDirt[10] = {};
    engine::Sprite* foam[10] = {};
    engine::Vec2 dirtSpotPoints[4] = {{404, 613}, {698, 712}, {202, 539}, {155, 175}};
    engine::Sprite* dirtSpots[4] = {};
    engine::Sprite* showerButton = nullptr;
    toolkit::DragTool brush;
    engine::ParticleSystem* showerWater = nullptr;
};
