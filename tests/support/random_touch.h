// A restless child for the random-touch tests: seeded random taps, drags
// (released, now and then cancelled, sometimes with the back key pressed
// midway) and back-key presses, mostly aimed at what the screen offers.
#pragma once

#include <functional>
#include <random>
#include <span>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace testing_support {

// A point on the glass (view coordinates): seven times in ten inside the
// hit box of one of `targets` still on screen, otherwise anywhere.
engine::Vec2 randomAim(platform::HeadlessRuntime& rt, std::mt19937& rng,
                       std::span<engine::Sprite* const> targets);

// One random event at points from `point`, then a pause of up to half a
// second; returns how many input events it made.
int randomTouchEvent(platform::HeadlessRuntime& rt, std::mt19937& rng,
                     const std::function<engine::Vec2()>& point);

// The seed of a random run: GLINTVALE_RANDOM_SEED when set, else `fallback`.
unsigned randomSeed(unsigned fallback);
// What a failure of a run with `seed` says about it: the seed, and how to
// replay it.
std::string seedNote(unsigned seed);

}  // namespace testing_support
