// Planting one flower pot, close up: the pot WhichFlower names. Dig a hole
// with the trowel, drop a seed from the seed bag, then water the pot with
// the watering can until the flower has grown through its four stages. The
// pot's entry in isFlowerPortDone is then set, and two seconds later a new
// garden takes over and shows the pot planted.
//
// Every vertical position on this screen is lowered by its tall-screen
// value, 130 on a tall screen.
#pragma once

#include "engine/scene/particle_system.h"
#include "engine/scene/sprite.h"
#include "toolkit/drag_tool.h"
#include "toolkit/room_frame.h"

class FlowerZoomView : public toolkit::RoomFrame {
  public:
    static constexpr int kTools = 3;
    // Counted waterings at which the flower shows and grows.
    static constexpr int kWaterPerStage = 10;
    static constexpr int kStages = 4;

    static engine::Scene* createScene();
    static FlowerZoomView* create();
    const char* typeName() const override { return "FlowerZoomView"; }

    void DisplayIndication(int step);
    void ToolTouchEnd() override;

    // What the close-up shows, for tools and tests that read its state.
    int getStep() const { return stepCounter; }
    int getWaterCounter() const { return waterCounter; }
    bool isFinished() const { return finished; }
    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getPot() const { return pot; }
    engine::Sprite* getHole() const { return hole; }
    engine::Sprite* getFlower() const { return flower; }
    engine::Sprite* getSeed() const { return seed; }
    engine::Sprite* getTool(int n) const { return tools[n - 1]; }
    engine::Vec2 getToolPoint(int n) const { return toolPoints[n - 1]; }
    engine::Vec2 getPlantingPoint() const { return plantingPoint; }
    engine::ParticleSystem* getJugWater() const { return jugWater; }
    // Where the hint hand starts for the tool of `step` (1 to 3): on the
    // middle of its picture, where a finger picks it up.
    engine::Vec2 hintStart(int step) const;

    // The three tools: the trowel, the seed bag and the watering can. Each
    // rides above the finger; its working square is the part that has to be
    // over the planting point (the trowel's blade, the lower end of the bag,
    // the patch the can's water lands on), and fingerFor() says where the
    // finger must be for that. The trowel and the bag count as arrived as
    // soon as their picture covers the point; the can's water must cover it.
    const toolkit::DragTool& getDragTool(int n) const { return dragTools[n - 1]; }

  protected:
    bool buildRoom() override;
    bool RoomTouchBegan() override;
    void RoomTouchMoved() override;

  private:
    friend FlowerZoomView* toolkit::createScreen<FlowerZoomView>();
    FlowerZoomView();

    void dig(engine::Sprite* trowel);
    void sow(engine::Sprite* bag);
    void water();
    void burst();
    void PotCompleted();

    engine::ParticleSystem* jugWater = nullptr;
    engine::Vec2 plantingPoint;
    engine::Sprite* seed = nullptr;
    engine::Sprite* background = nullptr;
    int waterCounter = 0;
    engine::Sprite* pot = nullptr;
    engine::Sprite* hole = nullptr;
    engine::Sprite* flower = nullptr;
    engine::Vec2 toolPoints[10] = {};
    engine::Sprite* tools[10] = {};
    toolkit::DragTool dragTools[kTools];
    int stepCounter = 1;
    bool finished = false;
};
