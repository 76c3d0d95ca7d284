// Random play for the rooms' random-touch tests: back keys, taps and drags
// (now and then cancelled, or with the back key pressed in the middle),
// mostly aimed at the things a child aims at, sometimes anywhere on the
// glass. Seeded, so a failing run replays: GLINTVALE_RANDOM_SEED sets the
// seed.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace testing_support {

inline unsigned randomSeedFromEnvironment(unsigned fallback = 4242u) {
    if (const char* s = std::getenv("GLINTVALE_RANDOM_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return fallback;
}

class RandomTouches {
  public:
    RandomTouches(platform::HeadlessRuntime& rt, unsigned seed) : rt_(rt), rng_(seed) {}

    // One random event and a random pause after it (0 to 30 frames); 70 %
    // of the touches land somewhere on one of `aims` (those on screen).
    // Returns how many input events it sent.
    int next(const std::vector<engine::Sprite*>& aims) {
        const int k = kind_(rng_);
        int events = 0;
        if (k < 2) {
            rt_.back();
            events = 1;
        } else if (k < 35) {
            rt_.tap(point(aims));
            events = 2;
        } else {
            const engine::Vec2 from = point(aims);
            const engine::Vec2 to = point(aims);
            rt_.touchDown(from);
            rt_.frame();
            const int n = moves_(rng_);
            const bool backMidway = kind_(rng_) < 3;
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                rt_.touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
                rt_.frame();
                if (backMidway && i == n / 2)
                    rt_.back();
            }
            if (kind_(rng_) < 5)
                rt_.touchCancel(to);
            else
                rt_.touchUp(to);
            events = n + 2;
        }
        rt_.runFrames(static_cast<std::uint64_t>(pause_(rng_)));
        return events;
    }

  private:
    // A point on the glass (design units): on an aim or anywhere.
    engine::Vec2 point(const std::vector<engine::Sprite*>& aims) {
        if (!aims.empty() && kind_(rng_) < 70) {
            engine::Sprite* s =
                aims[std::uniform_int_distribution<std::size_t>(0, aims.size() - 1)(rng_)];
            const engine::Rect box = s->getBoundingBox();
            if (box.getMinX() < 2000) {
                const engine::Vec2 p =
                    rt_.toScreen({box.getMinX() + box.size.width * unit_(rng_),
                                  box.getMinY() + box.size.height * unit_(rng_)});
                return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
            }
        }
        return {768 * unit_(rng_), 1024 * unit_(rng_)};
    }

    platform::HeadlessRuntime& rt_;
    std::mt19937 rng_;
    std::uniform_real_distribution<float> unit_{0, 1};
    std::uniform_int_distribution<int> kind_{0, 99}, moves_{1, 60}, pause_{0, 30};
};

}  // namespace testing_support
