// Where a child's finger must be for a carried thing to do its work: a tool
// whose working part sits off the hand, or a piece that has to cover a drop
// spot. The rooms use the same working-area functions for the cleaning and
// for the hint, so the hand always ends where the gesture works.
#pragma once

#include "engine/base/types.h"
#include "engine/scene/node.h"

namespace living {

// `workingArea(held)` is the rectangle the thing works on while it is held
// at `held`; it only moves with `held`. The thing is held `ride` away from
// the finger. The result puts the middle of the working area on `target`.
template <typename WorkingArea>
engine::Vec2 fingerToReach(WorkingArea workingArea, engine::Vec2 target, engine::Vec2 ride = {}) {
    const engine::Rect atOrigin = workingArea(engine::Vec2{0, 0});
    return {target.x - atOrigin.getMidX() - ride.x, target.y - atOrigin.getMidY() - ride.y};
}

// A node's bounding box as it would be with its position at `position`.
inline engine::Rect boxAt(const engine::Node* node, engine::Vec2 position) {
    engine::Rect box = node->getBoundingBox();
    box.origin.x += position.x - node->getPositionX();
    box.origin.y += position.y - node->getPositionY();
    return box;
}

// The middle of a node's bounding box.
inline engine::Vec2 middleOf(const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return {box.getMidX(), box.getMidY()};
}

}  // namespace living
