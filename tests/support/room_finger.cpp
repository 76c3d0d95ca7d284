/*
 * Plays a finger on the running screen: points in layer coordinates are turned into screen points,
 * checked against the design area and sent to the runtime, with a frame run after each. down, move
 * and up do the sending; taps, drags, rubs and hints are built from them and so share the check
 * and its count of refused touches. The free functions work out from nodes' boxes where to touch.
 */
#include "tests/support/room_finger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/room_entry.h"
#include "toolkit/hint_helper.h"

using engine::Vec2;

namespace testing_support {

Vec2 centreOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

namespace {
constexpr engine::Rect kDesignArea{0, 0, 768, 1024};

// The glass in a node's parent's coordinates: the design area as the
// screen's layer (squashed, say) shows it.
engine::Rect glassAround(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    if (!parent)
        return kDesignArea;
    // A bounding box is in the parent's coordinates, so the glass is converted into them before
    // the two are compared. min and abs keep the rectangle's size positive when the layer mirrors
    // an axis.
    const Vec2 a = parent->convertToNodeSpace({kDesignArea.getMinX(), kDesignArea.getMinY()});
    const Vec2 b = parent->convertToNodeSpace({kDesignArea.getMaxX(), kDesignArea.getMaxY()});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
}  // namespace

bool onScreen(const engine::Node* node) {
    return node->getBoundingBox().intersectsRect(glassAround(node));
}

Vec2 reachableCentre(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    const engine::Rect glass = glassAround(node);
    // With the glass from x 0 to 768, a box from -60 to 40 can be reached from 0 to 40, which
    // gives 20. The node must overlap the glass: a box from -60 to -20 gives -10, a point that
    // check refuses.
    const float minX = std::max(box.getMinX(), glass.getMinX());
    const float maxX = std::min(box.getMaxX(), glass.getMaxX());
    const float minY = std::max(box.getMinY(), glass.getMinY());
    const float maxY = std::min(box.getMaxY(), glass.getMaxY());
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

Vec2 fingerCentring(engine::Rect square, Vec2 dirt, Vec2 ride) {
    // The square's middle lies at finger + ride + its own middle, solved here for the finger. A
    // square {0, -50, 50, 50} has its middle at (25, -25); with ride (0, 40) and dirt (400, 300)
    // the finger goes to (375, 285).
    return {dirt.x - square.getMidX() - ride.x, dirt.y - square.getMidY() - ride.y};
}

bool RoomFinger::onGlass(Vec2 p) const {
    return kDesignArea.containsPoint(rt_.toScreen(p));
}

bool RoomFinger::check(Vec2 p) {
    if (onGlass(p))
        return true;
    ++refused_;
    const Vec2 s = rt_.toScreen(p);
    ADD_FAILURE() << "a finger cannot touch (" << p.x << ", " << p.y << "), at (" << s.x << ", "
                  << s.y << ") on the screen: off the glass";
    return false;
}

void RoomFinger::down(Vec2 p) {
    if (check(p))
        rt_.touchDown(rt_.toScreen(p));
    // The frame runs for a refused touch too, so a refusal does not shift the timing of what
    // follows.
    rt_.frame();
}
void RoomFinger::move(Vec2 p) {
    if (check(p))
        rt_.touchMove(rt_.toScreen(p));
    rt_.frame();
    if (watcher_)
        watcher_();
}
void RoomFinger::up(Vec2 p) {
    if (check(p))
        rt_.touchUp(rt_.toScreen(p));
    rt_.frame();
}
void RoomFinger::tap(Vec2 p) {
    down(p);
    up(p);
}
void RoomFinger::tapNode(const engine::Node* node) {
    tap(reachableCentre(node));
}
void RoomFinger::dragTo(Vec2 from, Vec2 to, int moves) {
    down(from);
    slide(from, to, moves);
}
void RoomFinger::slide(Vec2 from, Vec2 to, int moves) {
    for (int i = 1; i <= moves; ++i) {
        // Counting from 1 leaves out the start, where the finger already is, and puts the last
        // move on `to`.
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
}
int RoomFinger::rub(Vec2 at, const std::function<bool()>& done, int limit, float reach) {
    int moves = 0;
    // done() is asked before each move, so no move is made if it already holds.
    while (moves < limit && !done()) {
        move({at.x + (moves % 2 == 0 ? -reach : reach), at.y});
        ++moves;
    }
    return moves;
}

std::optional<Hint> RoomFinger::readHint(const HintHelper* hints) {
    return watchHint(rt_, hints);
}

void RoomFinger::followHint(const Hint& hint, const std::function<bool()>& done, int rubLimit) {
    dragTo(hint.from, hint.to, 20);
    rub(hint.to, done, rubLimit);
    up(hint.to);
}

void RoomFinger::goToRoom(const char* tile, const std::function<bool()>& arrived) {
    enterRoom(rt_, tile, arrived);
}

}  // namespace testing_support
