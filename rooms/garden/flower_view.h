// The garden: four steps in a fixed order. Throw four withered little trees
// into the dustbin; plant the four flower pots, each in its own visit to the
// planting close-up; wipe three muddy patches off the path with the mop; and
// vacuum up five dry leaves. A step counter decides which objects react; the
// hint overlay shows a hand for the step.
//
// Progress across the close-up visits lives in isFlowerPortDone (one entry
// per pot) and WhichFlower; the garden reads the flags when it is created:
// with any pot planted the trees are already gone (step 2), with all four
// planted the mud is next (step 3).
#pragma once

#include <span>

#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class FlowerView : public toolkit::RoomFrame {
  public:
    static constexpr int kPots = 4;
    static constexpr int kTrees = 4;
    static constexpr int kDirtPatches = 3;
    static constexpr int kLeaves = 5;

    static engine::Scene* createScene();
    static FlowerView* create();
    const char* typeName() const override { return "FlowerView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the garden shows, for tools and tests that read its state.
    // Numbers count from 1, as the images do.
    int getStep() const { return stepCounter; }
    int getSelectedTree() const { return selectedWasteTree; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getPot(int n) const { return pots[n - 1]; }
    engine::Sprite* getWasteTree(int n) const { return wasteTrees[n - 1]; }
    engine::Sprite* getDirtPatch(int n) const { return dirtPatches[n - 1]; }
    engine::Sprite* getLeaf(int n) const { return leaves[n - 1]; }
    engine::Sprite* getDustbinPart(int n) const { return dustbinParts[n - 1]; }
    engine::Sprite* getWiper() const { return wiper; }
    engine::Sprite* getVacuum() const { return vacuum; }
    engine::Vec2 getPotPoint(int n) const { return potPoints[n - 1]; }
    engine::Vec2 getWasteTreePoint(int n) const { return wasteTreePoints[n - 1]; }
    engine::Vec2 getDirtPoint(int n) const { return dirtPoints[n - 1]; }
    engine::Vec2 getLeafPoint(int n) const { return leafPoints[n - 1]; }
    engine::Vec2 getBinDropPoint() const { return binDropPoint; }
    engine::Vec2 getWiperHome() const { return wiperHome; }
    engine::Vec2 getVacuumHome() const { return vacuumHome; }

    // The mop and the vacuum, held by their grips: the mop's head hangs
    // below and left of the finger, the vacuum's nozzle further out; each
    // cleans what lies under its working square. fingerFor() says where the
    // finger must be for it to reach a dirt.
    const toolkit::DragTool& getWiperTool() const { return wiperTool; }
    const toolkit::DragTool& getVacuumTool() const { return vacuumTool; }

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend FlowerView* toolkit::createScreen<FlowerView>();
    FlowerView() = default;

    void hideHint();
    void dragWasteTree();
    void showTreeHint();
    std::span<engine::Sprite* const> dirtSprites() const { return {dirtPatches, kDirtPatches}; }
    std::span<engine::Sprite* const> leafSprites() const { return {leaves, kLeaves}; }
    void RoomCompleted();

    engine::Vec2 wiperHome{708, 354};
    engine::Sprite* wiper = nullptr;
    engine::Vec2 vacuumHome{618, 264};
    engine::Sprite* vacuum = nullptr;
    toolkit::DragTool wiperTool;
    toolkit::DragTool vacuumTool;
    // A tree is "held" by the selection, not by its opacity.
    toolkit::DragTool wasteTreeTools[kTrees];
    int selectedWasteTree = 0;
    engine::Sprite* background = nullptr;
    // Room for ten pots, like the flags; the garden has four.
    engine::Vec2 potPoints[10] = {{251, 342}, {531, 350}, {153, 195}, {444, 194}};
    engine::Sprite* pots[10] = {};
    engine::Vec2 wasteTreePoints[10] = {{252, 581}, {530, 593}, {135, 432}, {426, 417}};
    engine::Sprite* wasteTrees[10] = {};
    engine::Vec2 dirtPoints[10] = {{234, 86}, {35, 148}, {343, 141}};
    engine::Sprite* dirtPatches[10] = {};
    engine::Vec2 leafPoints[10] = {{102, 86}, {267, 158}, {340, 69}, {476, 101}, {599, 165}};
    engine::Sprite* leaves[10] = {};
    int stepCounter = 1;
    engine::Sprite* dustbinParts[2] = {};
    engine::Vec2 binDropPoint;
    bool finished = false;
};
