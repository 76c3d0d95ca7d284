// The bedroom: five steps in a fixed order. Put three clothes into the
// laundry basket, rub four dust patches off the walls and furniture with the
// green dirt mover, throw two pieces of litter into the dustbin, mop two
// muddy puddles with the wiper and vacuum three dust spots off the rug. A
// step counter decides which objects react; the hint overlay shows a hand
// sliding along the drag the step needs.
#pragma once

#include <span>

#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class BedRoomCleaning : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static BedRoomCleaning* create();
    const char* typeName() const override { return "BedRoomCleaning"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the room shows, for tools and tests that read its state. Numbers
    // count from 1, as the images do.
    int getStep() const { return stepCounter; }
    int getSelectedPiece() const { return selectedPiece; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getDustPatch(int n) const { return dustPatches[n - 1]; }
    engine::Sprite* getWaterStain(int n) const { return waterStains[n - 1]; }
    engine::Sprite* getCloth(int n) const { return cloths[n - 1]; }
    engine::Sprite* getLitter(int n) const { return litterPieces[n - 1]; }
    engine::Sprite* getDustSpot(int n) const { return dustSpots[n - 1]; }
    engine::Sprite* getBasketPart(int n) const { return basketParts[n - 1]; }
    engine::Sprite* getDustbinPart(int n) const { return dustbinParts[n - 1]; }
    engine::Sprite* getDirtMover() const { return dirtMover; }
    engine::Sprite* getWiper() const { return wiper; }
    engine::Sprite* getVacuum() const { return vacuum; }
    engine::Vec2 getClothPoint(int n) const { return clothPoints[n - 1]; }
    engine::Vec2 getLitterPoint(int n) const { return litterPoints[n - 1]; }
    engine::Vec2 getDropPoint() const { return dropPoint; }
    engine::Vec2 getDirtMoverHome() const { return dirtMoverHome; }
    engine::Vec2 getWiperHome() const { return wiperHome; }
    engine::Vec2 getVacuumHome() const { return vacuumHome; }
    // How the dirt mover, the mop and the vacuum are carried; fingerFor()
    // says where the finger must be for one to reach a dirt.
    const toolkit::DragTool& getDirtMoverTool() const { return dirtMoverTool; }
    const toolkit::DragTool& getWiperTool() const { return wiperTool; }
    const toolkit::DragTool& getVacuumTool() const { return vacuumTool; }

    // Where each tool works, relative to where it is held: the dirt mover's
    // brush and the mop's head are squares that must overlap the dirt, the
    // vacuum's nozzle an area that must hold the dust spot's centre.
    static engine::Rect dirtMoverWorkingSquare(engine::Vec2 mover);
    static engine::Rect wiperWorkingSquare(engine::Vec2 wiper);
    static engine::Rect vacuumWorkingArea(engine::Vec2 vacuum);
    // Where a carried cloth, litter piece, dirt mover or mop rides above the
    // finger; the vacuum sits on the finger itself.
    static constexpr engine::Vec2 kCarriedAbove{0, 40};

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend BedRoomCleaning* toolkit::createScreen<BedRoomCleaning>();
    BedRoomCleaning() = default;

    void burst(engine::Vec2 p);
    // Hides the hint hand while the child handles something.
    void hideHint();
    void putClothAway();
    void moveDirtMover();
    void throwLitter();
    void moveWiper();
    void moveVacuum();
    std::span<engine::Sprite* const> dustPatchSprites() const { return {dustPatches, 4}; }
    std::span<engine::Sprite* const> dustSpotSprites() const { return {dustSpots, 3}; }
    void RoomCompleted();

    engine::Sprite* background = nullptr;
    int stepCounter = 1;
    int selectedPiece = 0;
    engine::Vec2 dustPatchPoints[10] = {{569, 874}, {711, 737}, {123, 488}, {294, 874}};
    engine::Sprite* dustPatches[10] = {};
    engine::Vec2 waterStainPoints[10] = {{600, 355}, {248, 345}};
    engine::Sprite* waterStains[10] = {};
    engine::Vec2 clothPoints[10] = {{521, 594}, {676, 147}, {106, 338}};
    engine::Sprite* cloths[10] = {};
    engine::Vec2 litterPoints[10] = {{120, 105}, {716, 281}};
    engine::Sprite* litterPieces[10] = {};
    engine::Vec2 dustSpotPoints[10] = {{122, 188}, {228, 74}, {352, 114}};
    engine::Sprite* dustSpots[10] = {};
    engine::Vec2 dropPoint;
    engine::Sprite* basketParts[10] = {};
    engine::Vec2 dirtMoverHome{472, 121};
    engine::Sprite* dirtMover = nullptr;
    engine::Sprite* dustbinParts[2] = {};
    engine::Vec2 wiperHome{651, 333};
    engine::Sprite* wiper = nullptr;
    engine::Vec2 vacuumHome{626, 395};
    engine::Sprite* vacuum = nullptr;
    bool finished = false;

    // How each dragged thing is carried. Cloths and litter are "held" by
    // the selected piece, not by their opacity.
    toolkit::DragTool clothTools[3];
    toolkit::DragTool litterTools[2];
    toolkit::DragTool dirtMoverTool;
    toolkit::DragTool wiperTool;
    toolkit::DragTool vacuumTool;
};
