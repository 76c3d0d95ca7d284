// Reads the hint hand the way a child sees it: waits for the gap between
// two slides, then watches one whole slide to learn where it starts and
// where it ends (a tap hint stays put, so both are the same point).
#pragma once

#include <optional>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

class HintHelper;

namespace testing_support {

struct HintSeen {
    engine::Vec2 from;
    engine::Vec2 to;
    float rotation = 0;
};

// Watches hand 0 of `hints` for at most about 5 s of frames; null if no
// hand shows.
std::optional<HintSeen> watchHint(platform::HeadlessRuntime& rt, const HintHelper* hints);

}  // namespace testing_support
