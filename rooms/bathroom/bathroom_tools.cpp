#include "rooms/bathroom/bathroom_tools.h"

#include "engine/actions/action.h"
#include "toolkit/effects.h"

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

    const Rect square = mirrored ? Rect{-150, 0, 50, 50} : Rect{100, 0, 50, 50};
    SprayBottle spray;
    spray.mist = mist;
    spray.tool = toolkit::DragTool(bottle, home)
                     .workingSquare(square)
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
                         s->setTexture("BT_Spray1.png");
                     });
    return spray;
}

void putAway(SprayBottle& spray) {
    spray.mist->stopSystem();
    spray.tool.finish();
}

toolkit::DragTool makeHiddenTool(Node* screen, const char* image, Vec2 home) {
    Sprite* sprite = createSprite(true, screen, image, home, 1.0f, 1);
    sprite->setOpacity(0);
    return toolkit::DragTool(sprite, home);
}

}  // namespace bathroom
