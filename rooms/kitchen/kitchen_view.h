// The kitchen: twelve steps in a fixed order. Open the fridge and put four
// things into it (the door then closes by itself), put three dirty plates
// into the sink, tap the last one to wash the dishes in the close-up, put
// the clean plate on the shelf, throw two pieces of waste food into the
// dustbin, wipe the wall with the towel and mop two puddles. A step
// counter decides which object reacts; the hint overlay shows a hand for
// the step. Coming back from the close-up, the kitchen starts at step 9.
#pragma once

#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class KitchenView : public toolkit::RoomFrame {
  public:
    static engine::Scene* createScene();
    static KitchenView* create();
    const char* typeName() const override { return "KitchenView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the room shows, for tools and tests that read its state. Numbers
    // count from 1, as the images do.
    int getStep() const { return stepCounter; }
    int getSelectedWasteFood() const { return selectedWasteFood; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getTable() const { return table; }
    engine::Sprite* getWallDust() const { return wallDust; }
    engine::Sprite* getWaterDust(int n) const { return waterDusts[n - 1]; }
    engine::Sprite* getWasteFood(int n) const { return wasteFoods[n - 1]; }
    engine::Sprite* getDirtyPlate(int n) const { return dirtyPlates[n - 1]; }
    engine::Sprite* getFridgeItem(int n) const { return fridgeItems[n - 1]; }
    engine::Sprite* getFridgeDoor() const { return fridgeDoor; }
    engine::Sprite* getCleanPlate() const { return cleanPlate; }
    engine::Sprite* getDustbinPart(int n) const { return dustbinParts[n - 1]; }
    engine::Sprite* getTowel() const { return towel; }
    engine::Sprite* getWiper() const { return wiper; }
    engine::Vec2 getWaterDustPoint(int n) const { return waterDustPoints[n - 1]; }
    engine::Vec2 getWasteFoodHome(int n) const { return wasteFoodHomes[n - 1]; }
    engine::Vec2 getDirtyPlateHome(int n) const { return dirtyPlateHomes[n - 1]; }
    engine::Vec2 getSinkPlace(int n) const { return sinkPlaces[n - 1]; }
    engine::Vec2 getFridgeItemHome(int n) const { return fridgeItemHomes[n - 1]; }
    engine::Vec2 getFridgePlace(int n) const { return fridgePlaces[n - 1]; }
    engine::Vec2 getCleanPlateHome() const { return cleanPlateHome; }
    engine::Vec2 getCleanPlatePlace() const { return cleanPlatePlace; }
    engine::Vec2 getBinDropPoint() const { return binDropPoint; }
    engine::Vec2 getTowelHome() const { return towelHome; }
    engine::Vec2 getWiperHome() const { return wiperHome; }
    // Where the finger must be for the towel, or the mop's head, to be
    // centred on the dirt at `dirt`.
    engine::Vec2 towelFingerFor(engine::Vec2 dirt) const { return towelTool.fingerFor(dirt); }
    engine::Vec2 wiperFingerFor(engine::Vec2 dirt) const { return wiperTool.fingerFor(dirt); }
    // The mop's head, relative to where it is held: the part that wipes.
    static engine::Rect wiperWorkingSquare(engine::Vec2 wiper);

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend KitchenView* toolkit::createScreen<KitchenView>();
    KitchenView() = default;

    void burst(engine::Vec2 p);
    void hideHint();
    void slideHint(engine::Vec2 from, engine::Vec2 to);
    // What the step's drag carries (steps 2 to 9: an item or a plate, to
    // the target of targetOf; 11 and 12: the towel or the mop); null for
    // steps without one.
    toolkit::DragTool* toolOf(int step);
    engine::Vec2 targetOf(int step) const;
    void carryToPlace();
    void throwWasteFood();
    void wipeWall();
    void mopFloor();
    void RoomCompleted();

    int stepCounter = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* table = nullptr;
    engine::Sprite* wallDust = nullptr;
    int selectedWasteFood = 0;
    engine::Vec2 waterDustPoints[5] = {{129, 88}, {576, 42}};
    engine::Sprite* waterDusts[5] = {};
    engine::Vec2 wasteFoodHomes[5] = {{533, 464}, {70, 179}};
    engine::Sprite* wasteFoods[5] = {};
    engine::Vec2 dirtyPlateHomes[5] = {{490, 82}, {452, 424}, {314, 230}};
    engine::Vec2 sinkPlaces[5] = {{588, 557}, {566, 557}, {541, 558}};
    engine::Sprite* dirtyPlates[5] = {};
    engine::Vec2 fridgeItemHomes[5] = {{343, 568}, {373, 564}, {619, 431}, {518, 561}};
    engine::Vec2 fridgePlaces[5] = {{105, 681}, {189, 682}, {99, 450}, {139, 568}};
    engine::Sprite* fridgeItems[5] = {};
    engine::Sprite* fridgeDoor = nullptr;
    engine::Vec2 cleanPlateHome{560, 562};
    engine::Vec2 cleanPlatePlace{421, 826};
    engine::Sprite* cleanPlate = nullptr;
    engine::Vec2 binDropPoint{687, 160};
    engine::Sprite* dustbinParts[2] = {};
    engine::Vec2 towelHome{111, 141};
    engine::Vec2 wiperHome{160, 325};
    engine::Sprite* towel = nullptr;
    engine::Sprite* wiper = nullptr;
    bool finished = false;

    // How each object is carried: picked up, riding above the finger,
    // flying home when let go before its place.
    toolkit::DragTool fridgeItemTools[4];
    toolkit::DragTool dirtyPlateTools[3];
    toolkit::DragTool cleanPlateTool;
    toolkit::DragTool wasteFoodTools[2];
    toolkit::DragTool towelTool;
    toolkit::DragTool wiperTool;
};
