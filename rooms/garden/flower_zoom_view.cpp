/*
 * Takes one pot from bare soil to full flower in three steps, one DragTool per step, with
 * stepCounter choosing which tool the touch handlers drive. Holding a tool over plantingPoint
 * triggers the step's work: dig and sow run timed sequences whose last callback raises stepCounter
 * and calls DisplayIndication for the next tool, while water counts touch moves. At the last count
 * PotCompleted sets the pot's flag and hands over to a new garden, which reads it.
 */
#include "rooms/garden/flower_zoom_view.h"

#include <cstdint>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "rooms/garden/flower_view.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using toolkit::DragTool;
using toolkit::kDone;
using toolkit::park;

namespace {
// The pot being planted, kept to the four there are: a value from outside
// that range would name images that do not exist and a flag past the pots.
int whichPot() {
    // A value out of range falls back to pot 1: 3 stays 3, while 0 and 5 both give 1.
    return WhichFlower >= 1 && WhichFlower <= FlowerView::kPots ? WhichFlower : 1;
}

// The part of a picture that has to be over the planting point, as
// fractions of it (left, bottom, width, height from its bottom-left
// corner), relative to the sprite's anchor point.
Rect partOf(const Sprite* tool, float x, float y, float w, float h) {
    // For a 100 by 200 picture anchored at (0.2, 1.0), the fractions 0.52, 0, 0.46 and 0.42 give
    // left 32, bottom -200, width 46 and height 84.
    const Size size = tool->getContentSize();
    const Vec2 anchor = tool->getAnchorPoint();
    return {(x - anchor.x) * size.width, (y - anchor.y) * size.height, w * size.width,
            h * size.height};
}
}  // namespace

FlowerZoomView::FlowerZoomView() : RoomFrame(RoomOptions{130, true, true}) {}

Scene* FlowerZoomView::createScene() {
    return toolkit::createSceneWith<FlowerZoomView>();
}
FlowerZoomView* FlowerZoomView::create() {
    return toolkit::createScreen<FlowerZoomView>();
}

Vec2 FlowerZoomView::hintStart(int step) const {
    // One start for all three tools would leave the hand beside each of
    // them, over the pot's side: a child follows the hand from the tool.
    const Rect box = tools[step - 1]->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

bool FlowerZoomView::buildRoom() {
    // Subtracted alike from the heights of the pot, tools, seed and planting point, so they keep
    // their spacing. With T at 130 the pot's height goes from 225 to 95.
    const float T = tallScreenValue;
    const int n = whichPot();
    waterCounter = 0;

    background = createSprite(true, this, "FZ_Bg.png", {384, 512}, 1.0f, 1);
    pot = createSprite(true, this, stringFormat("FZ_Port%d.png", n), {384, 225 - T}, 1.0f, 1);
    pot->setOpacity(255);
    hole = createSprite(true, this, "FZ_Hole1.png", {384, 332 - T}, 1.0f, 1);
    hole->setOpacity(0);
    flower =
        createSprite(true, this, stringFormat("FZ_Flower%d_1.png", n), {376, 295 - T}, 1.0f, 1);
    flower->setScale(0);
    // Anchored at its foot, so a taller picture set by water() extends upward from the same spot
    // in the soil.
    flower->setAnchorPoint({0.5f, 0});

    toolPoints[0] = {541, 811 - T};
    toolPoints[1] = {625, 476 - T};
    toolPoints[2] = {677, 737 - T};
    for (int i = 1; i <= kTools; ++i) {
        tools[i - 1] =
            createSprite(true, this, stringFormat("FZ_Tool%d.png", i), toolPoints[i - 1], 1.0f, 1);
        tools[i - 1]->setOpacity(0);
    }
    seed = createSprite(true, this, "FZ_Seed.png", {411, 452 - T}, 1.0f, 1);
    seed->setOpacity(0);

    // The anchors come before the DragTools below, because partOf measures from the anchor the
    // sprite has at that moment.
    tools[0]->setAnchorPoint({0.2f, 1.0f});
    tools[1]->setAnchorPoint({0.5f, 0});
    tools[2]->setAnchorPoint({0.9f, 0.9f});

    plantingPoint = {395, 310 - T};
    // Released tools fly home with touch off, and rest again at z-order 1.
    dragTools[0] = DragTool(tools[0], toolPoints[0])
                       .rideOffset({0, 40})
                       .zOrders(10, 1)
                       .workingSquare(partOf(tools[0], 0.52f, 0, 0.46f, 0.42f))
                       .holdTouch(0.6f);
    dragTools[1] = DragTool(tools[1], toolPoints[1])
                       .rideOffset({0, 40})
                       .zOrders(10, 1)
                       .workingSquare(partOf(tools[1], 0.15f, 0, 0.7f, 0.3f))
                       .holdTouch(0.6f);
    // The can tips over to pour while it is held, and straightens when let go.
    dragTools[2] = DragTool(tools[2], toolPoints[2])
                       .rideOffset({0, 40})
                       .zOrders(10, 1)
                       .workingSquare({-100, -400, 150, 150}, DragTool::Reach::Centre)
                       .holdTouch(0.6f)
                       .onPickUp([this](Sprite* jug) {
                           // jugWater is still null at this point in buildRoom. The callback reads
                           // the member when the can is picked up, by which time it is set.
                           jug->runAction(RotateTo::create(0.3f, -30));
                           jugWater->resetSystem();
                       })
                       .onRelease([this](Sprite* jug) {
                           jugWater->stopSystem();
                           jug->setRotation(0);
                       });

    // Water pours from the can's rose and moves with the can.
    jugWater = ParticleSystem::create("FZ_WaterJugPar.plist");
    tools[2]->addChild(jugWater, 2);
    jugWater->setPosition(60, 150);
    jugWater->setPositionType(ParticleSystem::PositionType::Grouped);
    jugWater->stopSystem();

    stepCounter = 1;
    DisplayIndication(1);
    return true;
}

void FlowerZoomView::DisplayIndication(int step) {
    if (step < 1 || step > kTools)
        return;
    DragTool& tool = dragTools[step - 1];
    tool.show();
    // The hand ends where the finger must be for the tool's working part to
    // reach the planting point.
    if (hintHelper)
        hintHelper->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, hintStart(step),
                                           tool.fingerFor(plantingPoint), 0);
}

bool FlowerZoomView::RoomTouchBegan() {
    if (stepCounter >= 1 && stepCounter <= kTools)
        dragTools[stepCounter - 1].pickUp(touchPoint, hintHelper);
    return true;
}

void FlowerZoomView::RoomTouchMoved() {
    if (stepCounter < 1 || stepCounter > kTools)
        return;
    DragTool& tool = dragTools[stepCounter - 1];
    if (!tool.follow(touchPoint))
        return;
    switch (stepCounter) {
        case 1:
            if (tool.sprite()->getBoundingBox().containsPoint(plantingPoint))
                dig(tool.sprite());
            break;
        case 2:
            if (tool.sprite()->getBoundingBox().containsPoint(plantingPoint))
                sow(tool.sprite());
            break;
        default:
            // water() is called for each move that keeps the patch over the point, so growth
            // follows finger movement, not time held still.
            if (tool.workingArea().containsPoint(plantingPoint))
                water();
            break;
    }
}

void FlowerZoomView::burst() {
    addParticle("ToolCompleteParticle.plist", this, plantingPoint, 50);
}

void FlowerZoomView::dig(Sprite* trowel) {
    const float T = tallScreenValue;
    trowel->stopAllActions();
    // The trowel no longer counts as held, so further moves over the planting point do not start a
    // second dig during the sequence.
    trowel->setOpacity(kDone);
    trowel->setPosition(210, 621 - T);
    // Two strokes, 1.2 seconds in all: the first reveals the hole, the second swaps in its next
    // picture 10 lower. stepCounter stays 1 until the last callback, so the seed bag appears after
    // the digging.
    trowel->runAction(Sequence::create({
        RotateTo::create(0.3f, -30),
        CallFunc::create([this] { hole->setOpacity(255); }),
        DelayTime::create(0.2f),
        RotateTo::create(0.1f, 0),
        RotateTo::create(0.3f, -30),
        CallFunc::create([this, T] {
            hole->setPosition(384, 322 - T);
            hole->setTexture("FZ_Hole2.png");
        }),
        DelayTime::create(0.2f),
        RotateTo::create(0.1f, 0),
        CallFunc::create([this, trowel] {
            park(trowel);
            burst();
            stepCounter = 2;
            DisplayIndication(2);
        }),
    }));
}

void FlowerZoomView::sow(Sprite* bag) {
    const float T = tallScreenValue;
    bag->stopAllActions();
    bag->setOpacity(kDone);
    bag->setPosition(636, 509 - T);
    bag->runAction(Sequence::create({
        RotateTo::create(0.3f, -90),
        CallFunc::create([this, T] {
            seed->setOpacity(255);
            // The seed moves on its own action, outside the bag's sequence. The 0.3 second delay
            // that follows matches this fall, so the bag leaves as the seed lands.
            seed->runAction(MoveTo::create(0.3f, {401, 294 - T}));
        }),
        DelayTime::create(0.3f),
        CallFunc::create([this, bag] {
            park(bag);
            burst();
            seed->runAction(FadeTo::create(0.5f, 0));
            stepCounter = 3;
            DisplayIndication(3);
        }),
    }));
}

void FlowerZoomView::water() {
    // before is the count prior to this call, so the tenth watering sees 9 and shows the flower,
    // and the 20th, 30th and 40th change its picture. A 41st call would match no case, so
    // PotCompleted runs a single time.
    const int before = waterCounter++;
    const int n = whichPot();
    switch (before) {
        case kWaterPerStage - 1:
            flower->setScale(1.0f);
            break;
        case 2 * kWaterPerStage - 1:
            flower->setTexture(stringFormat("FZ_Flower%d_2.png", n));
            break;
        case 3 * kWaterPerStage - 1:
            flower->setTexture(stringFormat("FZ_Flower%d_3.png", n));
            break;
        case 4 * kWaterPerStage - 1:
            flower->setTexture(stringFormat("FZ_Flower%d_4.png", n));
            PotCompleted();
            break;
        default:
            break;
    }
}

void FlowerZoomView::PotCompleted() {
    // The can leaves with its water.
    jugWater->stopSystem();
    // The last watering comes from a touch move, with the can still in hand, so the water is
    // stopped above without waiting for the release callback.
    dragTools[2].finish();
    finished = true;
    // Set before the move to the garden, whose buildRoom reads the flags to pick its starting
    // step.
    isFlowerPortDone[whichPot() - 1] = true;
    celebrateAndMoveOn(this, [] { return FlowerView::createScene(); });
}

void FlowerZoomView::ToolTouchEnd() {
    // The hand comes back through the callback, for the step that is current when it runs.
    if (stepCounter >= 1 && stepCounter <= kTools)
        dragTools[stepCounter - 1].release(this, [this] { DisplayIndication(stepCounter); });
}
