/*
 * Drives the headless runtime with touches drawn from the caller's generator. randomTouchEvent
 * picks the kind of event and asks its callback for each point, for which randomAim can serve. The
 * order of the draws is part of a replay: adding or moving one changes what a seed plays.
 */
#include "tests/support/random_touch.h"

#include <algorithm>
#include <cstdlib>

using engine::Vec2;

namespace testing_support {

Vec2 randomAim(platform::HeadlessRuntime& rt, std::mt19937& rng,
               std::span<engine::Sprite* const> targets) {
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> kind(0, 99);
    if (!targets.empty() && kind(rng) < 70) {
        const int last = static_cast<int>(targets.size()) - 1;
        const engine::Sprite* s = targets[std::uniform_int_distribution<int>(0, last)(rng)];
        // A parked pick is not drawn again; it falls through to a point anywhere on the glass.
        const engine::Rect box = s->getBoundingBox();
        // Parked objects are far off the glass.
        if (box.getMinX() < 2000) {
            const Vec2 p = rt.toScreen({box.getMinX() + box.size.width * unit(rng),
                                        box.getMinY() + box.size.height * unit(rng)});
            // A sprite may hang over an edge, so the point is pulled back onto the glass.
            return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
        }
    }
    return {768 * unit(rng), 1024 * unit(rng)};
}

int randomTouchEvent(platform::HeadlessRuntime& rt, std::mt19937& rng,
                     const std::function<Vec2()>& point) {
    std::uniform_int_distribution<int> kind(0, 99), moves(1, 60), pause(0, 30);
    int events = 0;
    const int k = kind(rng);
    if (k < 2) {
        rt.back();
        events = 1;
    } else if (k < 35) {
        rt.tap(point());
        events = 2;
    } else {
        const Vec2 from = point();
        const Vec2 to = point();
        rt.touchDown(from);
        rt.frame();
        const int n = moves(rng);
        const bool backMidway = kind(rng) < 3;
        // The last step has t = 1, so the finger is at `to` before it is released or cancelled
        // there.
        for (int i = 1; i <= n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n);
            rt.touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
            rt.frame();
            // With a single move n / 2 is 0, which i never equals, so no back key is sent.
            if (backMidway && i == n / 2)
                rt.back();
        }
        if (kind(rng) < 5)
            rt.touchCancel(to);
        else
            rt.touchUp(to);
        // Down, n moves and the end: 10 moves make 12. A back key midway is not counted.
        events = n + 2;
    }
    rt.runFrames(static_cast<std::uint64_t>(pause(rng)));
    return events;
}

unsigned randomSeed(unsigned fallback) {
    // Text that is no number reads as seed 0, not as the fallback.
    if (const char* s = std::getenv("GLINTVALE_RANDOM_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return fallback;
}

std::string seedNote(unsigned seed) {
    return "seed " + std::to_string(seed) + " (set GLINTVALE_RANDOM_SEED to replay)";
}

}  // namespace testing_support
