/*
 * Moves a sprite through a drag and works out which other sprites it reaches on the way. The
 * sprite's opacity is the only record of the drag's state: a pick-up needs idle, following and
 * releasing need held, and landing makes it idle again. Cleaning and laying share one path, from
 * the relative square to the working area to a test per sprite, and the hint's finger point is
 * computed from the same square, so hint and cleaning agree.
 */
#include "toolkit/drag_tool.h"

#include <utility>

#include "engine/actions/action.h"
#include "toolkit/effects.h"
#include "toolkit/hint_helper.h"
#include "toolkit/screen_frame.h"

using namespace engine;

namespace toolkit {

// With an amount from 1 to 5 the first branch cannot reach 0 (6 - 5 = 1), so each sprite reports
// Cleared once. At 3 a move, 255 drops to 6 after 83 moves, to 3 on the 84th and is cleared on the
// 85th.
Fade fadeDirt(Sprite* dirt, int amount) {
    const int opacity = dirt->getOpacity();
    if (opacity >= 6) {
        dirt->setOpacity(static_cast<std::uint8_t>(opacity > amount ? opacity - amount : 0));
        return Fade::Faded;
    }
    if (opacity == 0)
        return Fade::AlreadyClean;
    dirt->setOpacity(0);
    return Fade::Cleared;
}

// An empty span gives true, so scrub() and lay() with nothing to work on report that they are
// finished.
bool allAt(std::span<Sprite* const> sprites, std::uint8_t value) {
    for (const Sprite* s : sprites)
        if (s->getOpacity() != value)
            return false;
    return true;
}

// The sprite is neither moved to home nor shown here. Only a plain pointer is kept, so the sprite
// must outlive its use by the tool.
DragTool::DragTool(Sprite* sprite, Vec2 home) : sprite_(sprite) {
    options_.home = home;
}
DragTool& DragTool::rideOffset(Vec2 offset) {
    options_.rideOffset = offset;
    return *this;
}
// Leaving out reach sets it back to Overlap, even if an earlier call chose Centre.
DragTool& DragTool::workingSquare(Rect square, Reach reach) {
    options_.workingSquare = square;
    options_.reach = reach;
    return *this;
}
DragTool& DragTool::zOrders(int dragZ, int restZ) {
    options_.dragZ = dragZ;
    options_.restZ = restZ;
    return *this;
}
DragTool& DragTool::holdTouch(float seconds) {
    options_.holdTouchSeconds = seconds;
    return *this;
}
DragTool& DragTool::silentPickUp() {
    options_.tapSound = false;
    return *this;
}
DragTool& DragTool::catchableInFlight() {
    options_.catchableInFlight = true;
    return *this;
}
DragTool& DragTool::onPickUp(std::function<void(Sprite*)> fn) {
    options_.onPickUp = std::move(fn);
    return *this;
}
DragTool& DragTool::onRelease(std::function<void(Sprite*)> fn) {
    options_.onRelease = std::move(fn);
    return *this;
}
DragTool& DragTool::onLanded(std::function<void(Sprite*)> fn) {
    options_.onLanded = std::move(fn);
    return *this;
}

// Without a sprite all three state checks are false, so a default-constructed tool turns down
// pick-up, follow and release.
bool DragTool::isIdle() const {
    return sprite_ && sprite_->getOpacity() == kIdle;
}
bool DragTool::isHeld() const {
    return sprite_ && sprite_->getOpacity() == kHeld;
}
bool DragTool::isDone() const {
    return sprite_ && sprite_->getOpacity() == kDone;
}

void DragTool::show() {
    if (sprite_)
        sprite_->setOpacity(kIdle);
}

bool DragTool::pickUp(Vec2 touch, HintHelper* hints) {
    // A narrow object (a cup) is taken a little beside its picture too.
    if (!isIdle() || !touchArea(sprite_).containsPoint(touch))
        return false;
    if (options_.tapSound)
        TapSound();
    if (hints)
        hints->HideHand(0, 0);
    // A flight left running would keep pulling the tool from the finger, and its landing would
    // make it idle in mid-drag.
    if (options_.catchableInFlight)
        sprite_->stopAllActions();
    // Held before the callback runs, so onPickUp already sees the new state.
    sprite_->setOpacity(kHeld);
    if (options_.onPickUp)
        options_.onPickUp(sprite_);
    return true;
}

bool DragTool::follow(Vec2 touch) {
    if (!isHeld())
        return false;
    ride(touch);
    return true;
}

void DragTool::ride(Vec2 touch) {
    if (!sprite_)
        return;
    if (options_.dragZ >= 0)
        sprite_->setLocalZOrder(options_.dragZ);
    sprite_->setPosition(touch + options_.rideOffset);
}

Rect DragTool::relativeSquare() const {
    if (options_.workingSquare.size.width > 0 && options_.workingSquare.size.height > 0)
        return options_.workingSquare;
    if (!sprite_)
        return {};
    const Rect box = sprite_->getBoundingBox();
    const Vec2 at = sprite_->getPosition();
    // Taking the position off leaves the box relative to the anchor point: a box from (250, 360)
    // on a tool at (300, 400) starts at (-50, -40). workingArea() adds the position back.
    return {box.getMinX() - at.x, box.getMinY() - at.y, box.size.width, box.size.height};
}

Rect DragTool::workingArea() const {
    Rect square = relativeSquare();
    if (sprite_)
        square.origin = square.origin + sprite_->getPosition();
    return square;
}

// Both sides are compared in parent coordinates, so the dirt and the tool need the same parent or
// parents that share coordinates.
bool DragTool::touches(const Node* dirt) const {
    const Rect area = workingArea();
    if (options_.reach == Reach::Centre)
        return area.containsPoint(dirt->getPosition());
    return dirt->getBoundingBox().intersectsRect(area);
}

void DragTool::forEachTouched(std::span<Sprite* const> dirts,
                              const std::function<void(int)>& fn) const {
    for (std::size_t i = 0; i < dirts.size(); ++i)
        if (dirts[i] && touches(dirts[i]))
            fn(static_cast<int>(i));
}

// Undoes ride() and the square's offset. With square {0, -50, 50, 50}, rideOffset {0, 40} and
// target (500, 600), the finger belongs at (475, 585): the tool then rides at (475, 625) and its
// square is centred on the target.
Vec2 DragTool::fingerFor(Vec2 target) const {
    const Rect square = relativeSquare();
    return target - Vec2{square.getMidX(), square.getMidY()} - options_.rideOffset;
}

bool DragTool::scrub(std::span<Sprite* const> dirts, int amount,
                     const std::function<void(Sprite*)>& onCleared) const {
    forEachTouched(dirts, [&](int i) {
        if (fadeDirt(dirts[i], amount) == Fade::Cleared && onCleared)
            onCleared(dirts[i]);
    });
    // Looks at all the dirt, not just what this move reached.
    return allAt(dirts, 0);
}

bool DragTool::lay(std::span<Sprite* const> coats) const {
    forEachTouched(coats, [&](int i) {
        if (coats[i]->getOpacity() == 0)
            coats[i]->setOpacity(255);
    });
    return allAt(coats, 255);
}

bool DragTool::showHint(HintHelper* hints, std::span<Sprite* const> dirts,
                        const std::function<bool(const Sprite*)>& needsWork) {
    // Comes before the search, so the tool becomes touchable even when nothing needs work and no
    // hand appears.
    show();
    for (Sprite* dirt : dirts) {
        if (!needsWork(dirt))
            continue;
        if (hints)
            hints->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, options_.home,
                                          fingerFor(dirt->getPosition()), 0);
        return true;
    }
    return false;
}

bool DragTool::release(ScreenFrame* screen, std::function<void()> afterLanding) {
    if (!isHeld())
        return false;
    flyHome(screen, std::move(afterLanding));
    return true;
}

void DragTool::flyHome(ScreenFrame* screen, std::function<void()> afterLanding) {
    if (!sprite_)
        return;
    if (screen)
        screen->HoldTouchOFF(options_.holdTouchSeconds);
    // Stopped before onRelease, so an action which that callback starts on the sprite keeps
    // running during the flight.
    sprite_->stopAllActions();
    if (options_.onRelease)
        options_.onRelease(sprite_);
    if (options_.catchableInFlight)
        sprite_->setOpacity(kIdle);
    // The landing captures copies instead of this, so the DragTool may be reassigned or destroyed
    // during the flight. Stopping the sprite's actions before it lands, as settle() and finish()
    // do, drops onLanded and afterLanding too.
    Sprite* tool = sprite_;
    const int restZ = options_.restZ;
    auto onLanded = options_.onLanded;
    sprite_->runAction(Sequence::create(
        {MoveTo::create(options_.flightSeconds, options_.home),
         CallFunc::create([tool, restZ, onLanded, afterLanding = std::move(afterLanding)] {
             // The rest state is set first, so either callback can still change it, for instance
             // to hide the tool.
             tool->setLocalZOrder(restZ);
             tool->setOpacity(kIdle);
             if (onLanded)
                 onLanded(tool);
             if (afterLanding)
                 afterLanding();
         })}));
}

void DragTool::settle(Vec2 at) {
    if (!sprite_)
        return;
    // An unfinished flight would otherwise carry the object off again and turn done back into
    // idle.
    sprite_->stopAllActions();
    sprite_->setOpacity(kDone);
    sprite_->setLocalZOrder(options_.restZ);
    sprite_->setPosition(at);
}

void DragTool::finish() {
    if (!sprite_)
        return;
    sprite_->stopAllActions();
    sprite_->setOpacity(kDone);
    park(sprite_);
}

}  // namespace toolkit
