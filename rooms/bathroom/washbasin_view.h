// The washbasin close-up: seven steps in a fixed order. Turn the running
// tap off, put the cup, the soap, the toothbrush and the toothpaste in
// their places one after the other, let the water out of the basin, and
// scrub two dirt marks with the brush. A step counter decides which object
// reacts; the hint overlay shows the hand for the step. The last mark sets
// isWashBasinDone and, 2 s after the room-completed effect, goes back to a
// new bathroom hub.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "rooms/bathroom/bathroom_tools.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class BathRoom_WashbasinView : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static BathRoom_WashbasinView* create();
    const char* typeName() const override { return "BathRoom_WashbasinView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // The tap's hit rectangle: the handles above the spout.
    static constexpr engine::Rect kTapRect{216, 750, 100, 100};

    // What the screen shows, for tools and tests. Numbers count from 1.
    int getStep() const { return stepCounter; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getBasinWater() const { return basinWater; }
    engine::Sprite* getBasinPart(int n) const { return basinParts[n - 1]; }
    engine::Sprite* getItem(int n) const { return items[n - 1].sprite(); }
    engine::Sprite* getDirtMark(int n) const { return dirtMarks[n - 1]; }
    engine::ParticleSystem* getRunningWater() const { return runningWater; }
    const toolkit::DragTool& getItemTool(int n) const { return items[n - 1]; }
    const toolkit::DragTool& getBrush() const { return brush; }
    engine::Vec2 getItemStart(int n) const { return itemStarts[n - 1]; }
    engine::Vec2 getItemPlace(int n) const { return itemPlaces[n - 1]; }

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend BathRoom_WashbasinView* toolkit::createScreen<BathRoom_WashbasinView>();
    BathRoom_WashbasinView() = default;

    void burst(engine::Vec2 p);
    void placeItem(int n);
    void scrubMarks();

    engine::ParticleSystem* runningWater = nullptr;
    engine::Sprite* background = nullptr;
    engine::Sprite* basinWater = nullptr;
    engine::Sprite* basinParts[2] = {};
    engine::Vec2 itemStarts[4] = {{118, 111}, {182, 478}, {106, 725}, {350, 512}};
    toolkit::DragTool items[4];
    engine::Vec2 itemPlaces[4] = {{630, 504}, {722, 751}, {630, 524}, {597, 726}};
    engine::Vec2 dirtMarkPoints[2] = {{188, 320}, {457, 427}};
    engine::Sprite* dirtMarks[2] = {};
    toolkit::DragTool brush;
    int stepCounter = 1;
    bool finished = false;
};
