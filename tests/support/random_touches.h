// A child's random touches on whatever screen runs, for the rooms' random
// tests and game-wide monkeys: taps, drags released or cancelled, the back
// key now and then (also in the middle of a drag), and pauses, all from one
// seeded generator so a failing run replays from its seed.
#pragma once

#include <functional>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace testing_support {

// The seed in GLINTVALE_RANDOM_SEED, or `fallback`.
unsigned randomSeed(unsigned fallback);

class RandomTouches {
  public:
    RandomTouches(platform::HeadlessRuntime& rt, unsigned seed) : rt_(rt), rng_(seed) {}

    // A point a random child would touch, in design units of the glass:
    // mostly (70 %) somewhere on one of `targets` that is on screen,
    // otherwise anywhere.
    engine::Vec2 aim(const std::vector<engine::Sprite*>& targets);
    // One random gesture with its pause after, aimed by `aim`; returns the
    // number of input events it made.
    int gesture(const std::function<engine::Vec2()>& aim);

  private:
    platform::HeadlessRuntime& rt_;
    std::mt19937 rng_;
    std::uniform_real_distribution<float> unit_{0, 1};
    std::uniform_int_distribution<int> percent_{0, 99}, moves_{1, 60}, pause_{0, 30};
};

}  // namespace testing_support
