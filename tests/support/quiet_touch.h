// Touching the parts of a room that must not react: a point on a sprite
// that lies on nothing that may react, and what every sprite looked like
// before the touches, to show that none of them moved or changed.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/engine.h"

namespace testing_support {

// A point on `s`'s hit box, on the glass of a room layer squashed to 0.8
// about y = 512 (layer y from -128 to 1152), that lies on none of `all` for
// which `reacts` holds; null if there is none on a grid of 7 x 7 points.
std::optional<engine::Vec2> quietPointOn(const engine::Sprite* s,
                                         const std::vector<engine::Sprite*>& all,
                                         const std::function<bool(engine::Sprite*)>& reacts);

// Where each of some sprites stands and how opaque it is, taken when made.
class SpriteStates {
  public:
    explicit SpriteStates(const std::vector<engine::Sprite*>& sprites);
    // A test failure for each sprite that moved or changed its opacity since.
    void expectUnchanged() const;

  private:
    struct Seen {
        engine::Sprite* sprite;
        engine::Vec2 position;
        int opacity;
    };
    std::vector<Seen> seen_;
};

}  // namespace testing_support
