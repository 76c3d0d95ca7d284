// The living room: twelve steps in a fixed order. Switch off the television
// and the air conditioner with their remote controls, tidy a lamp and a
// crooked picture by tapping them, put the teapot and the cup on the tray,
// straighten a second picture, throw three pieces of litter into the
// dustbin, rub four smudges off the walls with the green dirt mover, mop two
// puddles, vacuum one dust spot and stand the vase back up. A step counter
// decides which object reacts; the hint overlay shows a hand for the step.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class RoomCleaning : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static RoomCleaning* create();
    const char* typeName() const override { return "RoomCleaning"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the room shows, for tools and tests that read its state.
    int getStep() const { return stepCounter; }
    int getSubStep() const { return subStep; }
    engine::Sprite* getRoomObject(int n) const { return roomObjects[n - 1]; }
    engine::Sprite* getDirtPatch(int n) const { return dirtPatches[n - 1]; }
    engine::Sprite* getStain(int n) const { return stains[n - 1]; }
    engine::Sprite* getFloorPiece(int n) const { return floorPieces[n - 1]; }
    engine::Sprite* getDustbinPart(int n) const { return dustbinParts[n - 1]; }
    engine::Sprite* getTablePiece(int n) const { return tablePieces[n - 1]; }
    engine::Sprite* getTVRemote() const { return tvRemote; }
    engine::Sprite* getACRemote() const { return acRemote; }
    engine::Sprite* getDirtMover() const { return dirtMover; }
    engine::Sprite* getWiper() const { return wiper; }
    engine::Sprite* getVacuum() const { return vacuum; }
    engine::Sprite* getRemoteBackdrop() const { return remoteBackdrop; }
    engine::ParticleSystem* getColdAir() const { return coldAir; }
    // The litter piece thrown n-th (1: room object 9, 2: room object 8,
    // 3: floor piece 2).
    engine::Sprite* getLitter(int n) const;
    engine::Vec2 getObjectHome(int n) const { return objectHomes[n - 1]; }
    // How the dirt mover, the mop and the vacuum are carried; fingerFor()
    // says where the finger must be for one to reach a dirt.
    const toolkit::DragTool& getDirtMoverTool() const { return dirtMoverTool; }
    const toolkit::DragTool& getWiperTool() const { return wiperTool; }
    const toolkit::DragTool& getVacuumTool() const { return vacuumTool; }

    // Where each tool works while it is held at a point: the dirt mover
    // rubs with its whole body, which hangs up and left of the hand; the
    // mop's head and the vacuum's nozzle sit well below and left of it.
    engine::Rect dirtMoverWorkingSquare(engine::Vec2 mover) const;
    static engine::Rect wiperWorkingSquare(engine::Vec2 wiper);
    static engine::Rect vacuumWorkingArea(engine::Vec2 vacuum);
    // The middle of a held-up remote's power button (TV or AC remote),
    // where its hint hand points.
    static engine::Vec2 powerButton(bool tv);
    // Where a carried teapot, cup or litter piece rides above the finger.
    static constexpr engine::Vec2 kCarriedAbove{0, 40};

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend RoomCleaning* toolkit::createScreen<RoomCleaning>();
    RoomCleaning() = default;

    void burst(engine::Vec2 p);
    void hideHint();
    void touchRemotes();
    void tidyByTap(int step);
    void placeObject(int step);
    void throwLitter();
    void moveDirtMover();
    void moveWiper();
    void moveVacuum();
    void RoomCompleted();

    engine::Vec2 dirtMoverHome{745, 79};
    engine::Sprite* dirtMover = nullptr;
    engine::Vec2 wiperHome{728, 374};
    engine::Sprite* wiper = nullptr;
    engine::Vec2 vacuumHome{618, 314};
    engine::Sprite* vacuum = nullptr;
    int subStep = 1;
    engine::Sprite* background = nullptr;
    engine::Vec2 objectHomes[50] = {{346, 340}, {385, 908}, {676, 668}, {459, 585}, {97, 770},
                                    {467, 584}, {29, 479},  {599, 469}, {148, 130}};
    engine::Sprite* roomObjects[50] = {};
    engine::Vec2 dirtPatchPoints[50] = {{227, 546}, {561, 871}, {292, 790}, {69, 705}};
    engine::Sprite* dirtPatches[50] = {};
    engine::Sprite* stains[50] = {};
    engine::Sprite* floorPieces[50] = {};
    engine::Sprite* dustbinParts[50] = {};
    engine::Sprite* tablePieces[50] = {};
    int stepCounter = 1;
    engine::ParticleSystem* coldAir = nullptr;
    engine::Sprite* remoteBackdrop = nullptr;
    engine::Vec2 acRemoteHome{549, 579};
    engine::Vec2 tvRemoteHome{211, 357};
    engine::Sprite* acRemote = nullptr;
    engine::Sprite* tvRemote = nullptr;

    // How each dragged thing is carried: the objects of steps 5 and 6, the
    // three litter pieces in the order they are thrown, and the tools.
    toolkit::DragTool placedObjectTools[2];
    toolkit::DragTool litterTools[3];
    toolkit::DragTool dirtMoverTool;
    toolkit::DragTool wiperTool;
    toolkit::DragTool vacuumTool;
};
