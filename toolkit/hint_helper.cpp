#include "toolkit/hint_helper.h"

#include <algorithm>

#include "engine/actions/action.h"

using namespace engine;

namespace {
// Screens pass tens of thousands of repeats; a negative count means none.
unsigned repeats(int count) {
    return static_cast<unsigned>(std::max(count, 0));
}
}  // namespace

Scene* HintHelper::createScene() {
    return toolkit::createSceneWith<HintHelper>();
}
HintHelper* HintHelper::create() {
    return toolkit::createScreen<HintHelper>();
}

bool HintHelper::init() {
    if (!Layer::init())
        return false;
    // The overlay listens from the start; it never switches the dispatcher.
    setTouchRegister();
    for (int i = 0; i < kPoolSize; ++i) {
        hands[i] = Sprite::create("HandIndication.png");
        hands[i]->setAnchorPoint({0.0f, 0.5f});
        hands[i]->setVisible(false);
        hands[i]->setScale(1.0f, 1.0f);
        addChild(hands[i], 0);

        arrows[i] = Sprite::create("Arrow.png");
        arrows[i]->setAnchorPoint({1.0f, 0.5f});
        arrows[i]->setVisible(false);
        arrows[i]->setScale(1.0f, 1.0f);
        addChild(arrows[i], 0);
    }
    return true;
}

void HintHelper::setTouchRegister() {
    registerTouchListener();
    registerKeyListener();
}

bool HintHelper::onTouchBegan(Touch* touch, Event*) {
    convertTouch(touch);
    return true;
}

Sprite* HintHelper::getHand(int index) const {
    return inPool(index) ? hands[index] : nullptr;
}
Sprite* HintHelper::getArrow(int index) const {
    return inPool(index) ? arrows[index] : nullptr;
}

void HintHelper::resetSprite(Sprite* sprite) {
    sprite->stopAllActions();
    sprite->setVisible(false);
    sprite->setRotation(0);
    sprite->setScale(1.0f, 1.0f);
}

void HintHelper::hideSprite(Sprite* sprite, float delay) {
    if (delay == 0) {
        sprite->stopAllActions();
        sprite->setVisible(false);
        return;
    }
    // The pending hide is itself an action, so a later Show cancels it.
    sprite->runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([sprite] {
                                            sprite->stopAllActions();
                                            sprite->setVisible(false);
                                        })}));
}

void HintHelper::ShowHand(float delay, float rotation, int repeatCount, Vec2 point, int index) {
    if (!inPool(index))
        return;
    Sprite* hand = hands[index];
    if (hand->getNumberOfRunningActions() > 0)
        resetSprite(hand);
    hand->setRotation(rotation);
    auto* pulse = Sequence::create({EaseSineOut::create(ScaleTo::create(0.15f, 0.98f, 1.0f)),
                                    EaseSineOut::create(ScaleTo::create(0.15f, 1.0f, 1.0f)),
                                    DelayTime::create(0.1f)});
    hand->runAction(
        Sequence::create({DelayTime::create(delay), Place::create(point), Show::create(),
                          Repeat::create(pulse, repeats(repeatCount)), Hide::create()}));
}

void HintHelper::ShowHandOneDirectional(float delay, float rotation, int repeatCount,
                                        float duration, Vec2 from, Vec2 to, int index) {
    if (!inPool(index))
        return;
    Sprite* hand = hands[index];
    if (hand->getNumberOfRunningActions() > 0)
        resetSprite(hand);
    hand->setRotation(rotation);
    const float half = duration * 0.5f;
    auto* stroke = Sequence::create(
        {EaseSineOut::create(MoveTo::create(half, to)), DelayTime::create(0.1f), Hide::create(),
         EaseSineOut::create(MoveTo::create(0.1f, from)), Show::create()});
    hand->runAction(
        Sequence::create({DelayTime::create(delay), Place::create(from), Show::create(),
                          Repeat::create(stroke, repeats(repeatCount)), Hide::create()}));
}

void HintHelper::ShowHandTwoDirectional(float delay, float rotation, int repeatCount,
                                        float duration, Vec2 from, Vec2 to, int index) {
    if (!inPool(index))
        return;
    Sprite* hand = hands[index];
    if (hand->getNumberOfRunningActions() > 0)
        resetSprite(hand);
    hand->setRotation(rotation);
    const float half = duration * 0.5f;
    auto* stroke =
        Sequence::create({EaseSineOut::create(MoveTo::create(half, to)), DelayTime::create(0.1f),
                          EaseSineOut::create(MoveTo::create(half, from))});
    hand->runAction(
        Sequence::create({DelayTime::create(delay), Place::create(from), Show::create(),
                          Repeat::create(stroke, repeats(repeatCount)), Hide::create()}));
}

void HintHelper::HideHand(float delay, int index) {
    if (inPool(index))
        hideSprite(hands[index], delay);
}

void HintHelper::ResetHand(int index) {
    if (inPool(index))
        resetSprite(hands[index]);
}

void HintHelper::ShowArrow(float delay, float rotation, int repeatCount, Vec2 point, int index) {
    if (!inPool(index))
        return;
    Sprite* arrow = arrows[index];
    if (arrow->getNumberOfRunningActions() > 0)
        resetSprite(arrow);
    arrow->setRotation(rotation);
    auto* pulse = Sequence::create({EaseSineOut::create(ScaleTo::create(0.1f, 0.9f, 1.0f)),
                                    EaseSineOut::create(ScaleTo::create(0.1f, 1.0f, 1.0f)),
                                    DelayTime::create(0.1f)});
    arrow->runAction(
        Sequence::create({DelayTime::create(delay), Place::create(point), Show::create(),
                          Repeat::create(pulse, repeats(repeatCount)), Hide::create()}));
}

void HintHelper::HideArrow(float delay, int index) {
    if (inPool(index))
        hideSprite(arrows[index], delay);
}

void HintHelper::ResetArrow(int index) {
    if (inPool(index))
        resetSprite(arrows[index]);
}
