// The toilet close-up: four steps in a fixed order. Throw two scraps of
// toilet paper into the dustbin, spray water on five stains, wipe water and
// stains off with the towel, and scrub four dirt spots with the brush. A
// step counter decides which objects react; the hint overlay shows the hand
// for the step. The last spot sets isToiletCleaningDone and, 2 s after the
// room-completed effect, goes back to a new bathroom hub.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "rooms/bathroom/bathroom_tools.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class BathRoom_ToiletView : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static BathRoom_ToiletView* create();
    const char* typeName() const override { return "BathRoom_ToiletView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the screen shows, for tools and tests. Numbers count from 1.
    int getStep() const { return stepCounter; }
    bool isFinished() const { return finished; }
    int getSelectedLitter() const { return selectedLitter; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getStain(int n) const { return stains[n - 1]; }
    engine::Sprite* getWaterDrop(int n) const { return waterDrops[n - 1]; }
    engine::Sprite* getDirtSpot(int n) const { return dirtSpots[n - 1]; }
    engine::Sprite* getLitter(int n) const { return litterPieces[n - 1]; }
    engine::Sprite* getDustbinPart(int n) const { return dustbinParts[n - 1]; }
    engine::ParticleSystem* getSprayParticles() const { return spray.mist; }
    const toolkit::DragTool& getSpray() const { return spray.tool; }
    const toolkit::DragTool& getTowel() const { return towel; }
    const toolkit::DragTool& getBrush() const { return brush; }
    engine::Vec2 getLitterStart(int n) const { return litterStarts[n - 1]; }
    engine::Vec2 getBinDropPoint() const { return binDropPoint; }

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend BathRoom_ToiletView* toolkit::createScreen<BathRoom_ToiletView>();
    BathRoom_ToiletView() = default;

    void burst(engine::Vec2 p);
    void hint(engine::Vec2 from, engine::Vec2 to);
    void throwLitter();
    void sprayWater();
    void wipeWater();
    void scrubSpots();

    bathroom::SprayBottle spray;
    int selectedLitter = 0;
    engine::Vec2 binDropPoint;
    engine::Sprite* dustbinParts[2] = {};
    int stepCounter = 1;
    bool finished = false;
    engine::Sprite* background = nullptr;
    engine::Vec2 stainPoints[5] = {{377, 602}, {309, 543}, {357, 110}, {359, 175}, {360, 109}};
    engine::Sprite* stains[5] = {};
    engine::Vec2 dirtSpotPoints[4] = {{471, 746}, {98, 148}, {274, 298}, {481, 592}};
    engine::Sprite* dirtSpots[4] = {};
    engine::Sprite* waterDrops[5] = {};
    toolkit::DragTool towel;
    toolkit::DragTool brush;
    engine::Vec2 litterStarts[2] = {{74, 92}, {532, 86}};
    engine::Sprite* litterPieces[2] = {};
    // A piece is "held" by the selection, not by its opacity.
    toolkit::DragTool litterTools[2];
};
