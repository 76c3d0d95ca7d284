/*
 * Creates all hands and arrows once, hidden, and afterwards only runs or stops actions on them. A
 * Show call checks its index, builds one cycle of movement and gives it to runHint, which adds the
 * waiting, placing, showing, repeating and hiding around it. Whether a sprite is busy is read from
 * its running actions, not from a flag, so hints and delayed hides replace each other through that
 * one list.
 */
#include "toolkit/hint_helper.h"

#include <algorithm>

#include "engine/actions/action.h"

using namespace engine;

namespace {
// Screens pass tens of thousands of repeats; a negative count means none.
unsigned repeats(int count) {
    // The clamp comes before the cast, because -1 cast directly would turn into 4294967295
    // repeats.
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
        // Anchored at the middle of its left edge: that edge stays on the hinted point while the
        // hand squeezes or turns. The arrows below are anchored at the right edge for the same
        // effect on their side.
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
    // Touches and keys are both registered, but this class does not override onKeyReleased, so a
    // key release ends in the empty base method.
    registerTouchListener();
    registerKeyListener();
}

bool HintHelper::onTouchBegan(Touch* touch, Event*) {
    // The touch is claimed, yet the listener does not swallow it, so the room below still receives
    // it.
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
    // A hint stopped halfway can leave the sprite squeezed or turned, so scale and rotation are
    // put back as well. The position stays, since the next runHint places the sprite anyway.
    sprite->stopAllActions();
    sprite->setVisible(false);
    sprite->setRotation(0);
    sprite->setScale(1.0f, 1.0f);
}

void HintHelper::hideSprite(Sprite* sprite, float delay) {
    // Zero hides within this call, without waiting for the action system to advance.
    if (delay == 0) {
        sprite->stopAllActions();
        sprite->setVisible(false);
        return;
    }
    // The pending hide is itself an action, so a later Show cancels it.
    sprite->runAction(Sequence::create({DelayTime::create(delay), CallFunc::create([sprite] {
                                            // The hint is stopped before hiding; left running, a
                                            // one-way stroke would show the hand again at the end
                                            // of its cycle.
                                            sprite->stopAllActions();
                                            sprite->setVisible(false);
                                        })}));
}

// Every Show starts the same way: a busy sprite is reset first, then it is
// turned, and one sequence runs on it — wait, place, show, the repeated
// cycle, hide.
void HintHelper::runHint(Sprite* sprite, float delay, float rotation, Vec2 start,
                         FiniteTimeAction* cycle, int repeatCount) {
    if (sprite->getNumberOfRunningActions() > 0)
        resetSprite(sprite);
    sprite->setRotation(rotation);
    // Place comes before Show so that the sprite does not appear for a moment where the last hint
    // left it. The final Hide ends the hint by itself once the repeats are done.
    sprite->runAction(
        Sequence::create({DelayTime::create(delay), Place::create(start), Show::create(),
                          Repeat::create(cycle, repeats(repeatCount)), Hide::create()}));
}

// A horizontal squeeze and back, then a rest.
namespace {
FiniteTimeAction* pulse(float squeeze, float seconds) {
    // The scales are absolute, so repeats do not add up to a drift. A hand pulse lasts 0.15 + 0.15
    // + 0.1 = 0.4 s, so five repeats take 2 s; an arrow pulse lasts 0.3 s.
    return Sequence::create({EaseSineOut::create(ScaleTo::create(seconds, squeeze, 1.0f)),
                             EaseSineOut::create(ScaleTo::create(seconds, 1.0f, 1.0f)),
                             DelayTime::create(0.1f)});
}
}  // namespace

void HintHelper::ShowHand(float delay, float rotation, int repeatCount, Vec2 point, int index) {
    if (inPool(index))
        runHint(hands[index], delay, rotation, point, pulse(0.98f, 0.15f), repeatCount);
}

void HintHelper::ShowHandOneDirectional(float delay, float rotation, int repeatCount,
                                        float duration, Vec2 from, Vec2 to, int index) {
    if (!inPool(index))
        return;
    // Half of duration is spent on the visible slide. With duration 1 a cycle is 0.5 s sliding,
    // 0.1 s resting and 0.1 s returning, 0.7 s in all.
    const float half = duration * 0.5f;
    // The hand returns to the start while hidden, so the child sees movement in one direction
    // only. The closing Show makes it visible for the next repeat.
    auto* stroke = Sequence::create(
        {EaseSineOut::create(MoveTo::create(half, to)), DelayTime::create(0.1f), Hide::create(),
         EaseSineOut::create(MoveTo::create(0.1f, from)), Show::create()});
    runHint(hands[index], delay, rotation, from, stroke, repeatCount);
}

void HintHelper::ShowHandTwoDirectional(float delay, float rotation, int repeatCount,
                                        float duration, Vec2 from, Vec2 to, int index) {
    if (!inPool(index))
        return;
    const float half = duration * 0.5f;
    // The stroke ends where it began, so the next repeat continues without a jump. With duration 1
    // a cycle takes 0.5 + 0.1 + 0.5 = 1.1 s.
    auto* stroke =
        Sequence::create({EaseSineOut::create(MoveTo::create(half, to)), DelayTime::create(0.1f),
                          EaseSineOut::create(MoveTo::create(half, from))});
    runHint(hands[index], delay, rotation, from, stroke, repeatCount);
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
    if (inPool(index))
        runHint(arrows[index], delay, rotation, point, pulse(0.9f, 0.1f), repeatCount);
}

void HintHelper::HideArrow(float delay, int index) {
    if (inPool(index))
        hideSprite(arrows[index], delay);
}

void HintHelper::ResetArrow(int index) {
    if (inPool(index))
        resetSprite(arrows[index]);
}
