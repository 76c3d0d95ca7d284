/*
 * Searches a sprite's box for a spot clear of reacting sprites, and compares sprites with a
 * snapshot taken earlier.
 */
#include "tests/support/quiet_touch.h"

#include <gtest/gtest.h>

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace testing_support {

std::optional<Vec2> quietPointOn(const Sprite* s, const std::vector<Sprite*>& all,
                                 const std::function<bool(Sprite*)>& reacts) {
    const Rect box = s->getBoundingBox();
    // Steps of an eighth leave out the edges: a box 80 wide is tried at 10 to 70.
    for (int gy = 1; gy < 8; ++gy) {
        for (int gx = 1; gx < 8; ++gx) {
            const Vec2 q{box.getMinX() + box.size.width * static_cast<float>(gx) / 8,
                         box.getMinY() + box.size.height * static_cast<float>(gy) / 8};
            // With the squash, layer y -128 and 1152 land on glass y 0 and 1024.
            if (q.y < -128 || q.y > 1152 || q.x < 0 || q.x > 768)
                continue;
            bool onLive = false;
            // If `s` is itself in `all` and reacts, no point qualifies.
            for (Sprite* other : all)
                onLive |= reacts(other) && other->getBoundingBox().containsPoint(q);
            if (!onLive)
                return q;
        }
    }
    return std::nullopt;
}

// Keeps raw pointers, so the sprites must outlive this object.
SpriteStates::SpriteStates(const std::vector<Sprite*>& sprites) {
    for (Sprite* s : sprites) seen_.push_back({s, s->getPosition(), s->getOpacity()});
}

void SpriteStates::expectUnchanged() const {
    for (const Seen& s : seen_) {
        EXPECT_EQ(s.sprite->getPosition(), s.position) << s.sprite->getFileName();
        EXPECT_EQ(s.sprite->getOpacity(), s.opacity) << s.sprite->getFileName();
    }
}

}  // namespace testing_support
