/*
 * Builds the bathroom's cleaning tools and runs one touch-move of each cleaning step. A step first
 * lets its tool follow the touch and gives up if that fails, then works on the sprites it is
 * given, with opacity as the record of progress: 255 is a coat fully on, 0 is one wiped off. The
 * move that completes a step returns true, after the tool has been finished.
 */
#include "rooms/bathroom/bathroom_tools.h"

#include "engine/actions/action.h"
#include "rooms/bathroom/bathroom_cleaning.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"

using namespace engine;

namespace bathroom {

SprayBottle makeSprayBottle(Node* screen, Vec2 home, bool mirrored) {
    Sprite* bottle = createSprite(true, screen, "BT_Spray1.png", home, 1.0f, 1);
    bottle->setAnchorPoint({0.5f, 0.95f});
    if (mirrored)
        bottle->setScaleX(-1);
    bottle->setOpacity(0);
    ParticleSystem* mist = ParticleSystem::create("BT_SprayPar.plist");
    mist->setPosition(80, 220);
    bottle->addChild(mist, 2);
    mist->stopSystem();

    // The mirrored square is the plain one reflected about x = 0: 100 to 150 becomes -150 to -100,
    // so its left edge is -150, not -100.
    const Rect square = mirrored ? Rect{-150, 0, 50, 50} : Rect{100, 0, 50, 50};
    SprayBottle spray;
    spray.mist = mist;
    spray.tool = toolkit::DragTool(bottle, home)
                     .rideOffset({0, 40})
                     .workingSquare(square)
                     .zOrders(10, 1)
                     .holdTouch(0.5f)
                     .onPickUp([mist](Sprite* s) {
                         s->runAction(RepeatForever::create(Sequence::create(
                             {DelayTime::create(0.2f),
                              CallFunc::create([s] { s->setTexture("BT_Spray2.png"); }),
                              DelayTime::create(0.2f),
                              CallFunc::create([s] { s->setTexture("BT_Spray1.png"); })})));
                         mist->resetSystem();
                     })
                     .onRelease([mist](Sprite* s) {
                         mist->stopSystem();
                         // Release can catch the pump on its second picture, so the first is put
                         // back.
                         s->setTexture("BT_Spray1.png");
                     });
    return spray;
}

void putAway(SprayBottle& spray) {
    spray.mist->stopSystem();
    spray.tool.finish();
}

bool showSprayHint(SprayBottle& spray, HintHelper* hints, std::span<Sprite* const> coats) {
    const auto notOn = [](const Sprite* coat) { return coat->getOpacity() != 255; };
    if (!spray.tool.showHint(hints, coats, notOn))
        return false;
    if (!hints)
        return true;
    // The same test as the tool's hint above, so the hand and the arrow mean the same coat.
    for (Sprite* coat : coats) {
        if (!notOn(coat))
            continue;
        // Pointing straight down, its tip on the top of the dirt.
        const Rect box = coat->getBoundingBox();
        hints->ShowArrow(0.2f, 90, 100000, {box.getMidX(), box.getMaxY()}, 0);
        break;
    }
    return true;
}

bool pickUpSpray(SprayBottle& spray, Vec2 touch, HintHelper* hints) {
    if (!spray.tool.pickUp(touch, hints))
        return false;
    // A failed pick-up has already returned, so the arrow stays up until the bottle is really
    // held.
    if (hints)
        hints->HideArrow(0, 0);
    return true;
}

toolkit::DragTool makeHiddenTool(Node* screen, const char* image, Vec2 home) {
    Sprite* sprite = createSprite(true, screen, image, home, 1.0f, 1);
    sprite->setOpacity(0);
    return toolkit::DragTool(sprite, home).rideOffset({0, 40}).zOrders(10, 1).holdTouch(0.5f);
}

bool sprayOn(SprayBottle& spray, Vec2 touch, std::span<Sprite* const> coats) {
    if (!spray.tool.follow(touch) || !spray.tool.lay(coats))
        return false;
    putAway(spray);
    return true;
}

bool wipeOff(toolkit::DragTool& towel, Vec2 touch, std::span<Sprite* const> coats,
             std::span<Sprite* const> under) {
    if (!towel.follow(touch))
        return false;
    towel.forEachTouched(coats, [&](int i) {
        // Fade first, then copy: a coat going from 200 to 197 sets its grime to 197, whatever it
        // was before. The shared index means `under` needs at least as many sprites as `coats`.
        toolkit::fadeDirt(coats[i], 3);
        under[i]->setOpacity(coats[i]->getOpacity());
    });
    if (!toolkit::allAt(coats, 0))
        return false;
    towel.finish();
    return true;
}

bool scrubLastSpots(Node* screen, toolkit::DragTool& brush, Vec2 touch,
                    std::span<Sprite* const> spots, bool& doneFlag) {
    const auto burst = [screen](Sprite* spot) {
        addParticle("ToolCompleteParticle.plist", screen, spot->getPosition(), 50);
    };
    if (!brush.follow(touch) || !brush.scrub(spots, 3, burst))
        return false;
    brush.finish();
    // Set before the new hub is built, because BathroomCleaning reads the done flags then to
    // choose which corners still show dirt.
    doneFlag = true;
    toolkit::celebrateAndMoveOn(screen, &BathroomCleaning::createScene);
    return true;
}

}  // namespace bathroom
