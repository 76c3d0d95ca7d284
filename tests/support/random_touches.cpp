/*
 * Plays random gestures on the runtime, with the generator and its distributions held as members,
 * so each call carries on from the draws before it. gesture asks its callback for points, and aim
 * can supply them from a list of sprites.
 */
#include "tests/support/random_touches.h"

#include <algorithm>
#include <cstdlib>

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace testing_support {

unsigned randomSeed(unsigned fallback) {
    if (const char* s = std::getenv("GLINTVALE_RANDOM_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return fallback;
}

Vec2 RandomTouches::aim(const std::vector<Sprite*>& targets) {
    if (!targets.empty() && percent_(rng_) < 70) {
        Sprite* s =
            targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(rng_)];
        const Rect box = s->getBoundingBox();
        // Sprites far to the right count as out of play; the touch then goes anywhere on the
        // glass.
        if (box.getMinX() < 2000) {
            const Vec2 p = rt_.toScreen({box.getMinX() + box.size.width * unit_(rng_),
                                         box.getMinY() + box.size.height * unit_(rng_)});
            return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
        }
    }
    return {768 * unit_(rng_), 1024 * unit_(rng_)};
}

int RandomTouches::gesture(const std::function<Vec2()>& aim) {
    int events = 0;
    // Below 2 is the back key, 2 to 34 a tap, the rest a drag.
    const int k = percent_(rng_);
    if (k < 2) {
        rt_.back();
        events = 1;
    } else if (k < 35) {
        rt_.tap(aim());
        events = 2;
    } else {
        // A drag, released or now and then cancelled, sometimes with the
        // back key pressed in the middle.
        const Vec2 from = aim();
        // Both ends are drawn before the finger goes down, so frames run during the drag do not
        // change its target.
        const Vec2 to = aim();
        rt_.touchDown(from);
        rt_.frame();
        const int n = moves_(rng_);
        const bool backMidway = percent_(rng_) < 3;
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            rt_.touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            rt_.frame();
            if (backMidway && i == n / 2)
                rt_.back();
        }
        if (percent_(rng_) < 5)
            rt_.touchCancel(to);
        else
            rt_.touchUp(to);
        // A back key pressed during the drag is left out of this count.
        events = n + 2;
    }
    // Frames run after the gesture too, so the game moves on before the next one.
    rt_.runFrames(static_cast<std::uint64_t>(pause_(rng_)));
    return events;
}

}  // namespace testing_support
