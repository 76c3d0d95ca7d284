// Test fixtures that run the real game on the headless runtime with the
// real built content, on virtual time. Tests read like play:
//
//     launch();                       // main screen, 2 s until it listens
//     advance(2.5);
//     tapSprite("PlayBtn.png");
//     advance(1.1);
//     EXPECT_EQ(screenName(), "Level_screen");
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_application.h"
#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace testing_support {

// A fresh engine with no game: for engine-level tests.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // One frame of 1/60 s.
    void step(int frames = 1);
    engine::Scene* scene = nullptr;  // running, empty
    std::unique_ptr<platform::HeadlessRuntime> runtime;
};

// The whole game, launched the way the host launches it.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the runtime (options may be changed before) and launches;
    // a second launch starts afresh, as a new process.
    void launch();
    platform::HeadlessOptions options;
    std::filesystem::path tempDir;

    platform::HeadlessRuntime& rt() { return *runtime; }
    void advance(double seconds) { runtime->advance(seconds); }
    void frames(std::uint64_t n) { runtime->runFrames(n); }
    std::string screenName() const { return runtime->screenName(); }
    // How often the tap and the sparkle sounds have played: every screen
    // test counts them to see that a touch was or was not taken.
    std::size_t taps() const { return runtime->audio().effectCount("Tap.mp3"); }
    std::size_t sparkles() const {
        return runtime->audio().effectCount("particles_sparkle_small 2.mp3");
    }
    // The running screen as its class; throws (the test fails) if another
    // screen runs, so no test goes on with a null screen.
    template <class Screen>
    Screen& screenAs() const {
        auto* s = dynamic_cast<Screen*>(runtime->screen());
        if (!s)
            throw std::logic_error("the running screen is " + screenName());
        return *s;
    }
    engine::Sprite* sprite(const std::string& file) const;
    // Taps the middle of the (first) sprite showing `file`; fails the test
    // if there is none.
    void tapSprite(const std::string& file);
    // Taps a point given in the running screen's own layer coordinates.
    void tapLayerPoint(engine::Vec2 layerPoint);
    // Drags between two points of the screen's layer, in `moves` moves.
    void dragLayer(engine::Vec2 from, engine::Vec2 to, int moves);
    // From launch: waits for the main screen, taps play, waits for room
    // selection to accept touches (2 s).
    void goToRoomSelection();

    std::unique_ptr<platform::HeadlessRuntime> runtime;
    std::unique_ptr<GameApplication> app;
};

// Asset folder of the build under test.
std::filesystem::path assetDir();
// The whole file as text ("" if it cannot be read). Reads by size: GCC 12
// at -O3 sees a null dereference that cannot happen inside the stream
// iterators, and warnings are errors.
std::string readTextFile(const std::filesystem::path& file);
// A new empty folder under the system temp dir, removed by the fixture.
std::filesystem::path makeTempDir();
// Seeds first, first + 1, ... in place of the platform's random device
// (HeadlessOptions::randomSeeds): the grown-ups' check asks the same sums
// at every run of a test.
std::function<std::uint64_t()> fixedSeeds(std::uint64_t first = 1);
// A path outside input may name that is no file to read, made at `at`:
// "fifo" (no writer: a plain open for reading blocks for ever) or
// "link to /dev/zero" (a read that never ends).
void makeUnfitFile(const std::filesystem::path& at, std::string_view kind);
// Whether the event dispatcher passes touches on (a scene change holds them).
bool touchOn();
// The particle effects from `file` among `screen`'s children.
std::vector<engine::ParticleSystem*> effects(engine::Node* screen, const std::string& file);

}  // namespace testing_support
