// Writes the input scripts the room image tests replay (a child going from
// the main screen into each room, and on through its first steps) and the
// whole-room scripts the browser tests replay.
// The scripts come from the same players the room tests use, so they
// follow the real art wherever it is drawn.
//
//   glintvale-room-scripts OUT_DIR
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>

#include "app/game_application.h"
#include "app/game_state.h"
#include "tests/bedroom/bedroom_player.h"
#include "tests/living/living_room_player.h"

namespace {

// Frames the screenshot waits from launch; a script must end well before.
constexpr std::uint64_t kStartFrames = 9 * 60;
constexpr std::uint64_t kMidwayFrames = 40 * 60;
constexpr std::uint64_t kFullFrames = 180 * 60;

bool write(const std::filesystem::path& file, const std::string& what,
           const std::function<void(platform::HeadlessRuntime&)>& play, std::uint64_t limit) {
    resetGameState();
    platform::HeadlessOptions o;
    o.assetDir = GLINTVALE_TEST_ASSET_DIR;
    platform::HeadlessRuntime rt(o);
    GameApplication app;
    rt.launch(app);
    rt.startRecording();
    play(rt);
    if (rt.frameNumber() + 60 > limit) {
        std::cerr << file << ": " << what << " takes " << rt.frameNumber() << " frames, more than "
                  << limit - 60 << "\n";
        return false;
    }
    std::ofstream out(file);
    out << "# " << what
        << "\n# Written by glintvale-room-scripts from the room players; do not edit.\n";
    for (const auto& e : rt.recorded().events) out << platform::formatInputEvent(e) << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-room-scripts OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    ok &= write(
        dir / "living_start.txt", "into the living room",
        [](platform::HeadlessRuntime& rt) { living_test::Player(rt).enterLivingRoom(); },
        kStartFrames);
    ok &= write(
        dir / "living_midway.txt", "the living room after its first six steps",
        [](platform::HeadlessRuntime& rt) {
            living_test::Player p(rt);
            p.enterLivingRoom();
            for (int i = 0; i < 6; ++i) p.playStep();
        },
        kMidwayFrames);
    ok &= write(
        dir / "bedroom_start.txt", "into the bedroom",
        [](platform::HeadlessRuntime& rt) { bedroom_test::Player(rt).enterBedroom(); },
        kStartFrames);
    ok &= write(
        dir / "bedroom_midway.txt", "the bedroom with its clothes put away and its dust cleaned",
        [](platform::HeadlessRuntime& rt) {
            bedroom_test::Player p(rt);
            p.enterBedroom();
            p.playUntil(3);
        },
        kMidwayFrames);
    // Whole rooms, from the main screen back to room selection: the browser
    // tests replay these in the web build.
    const auto finish = [](platform::HeadlessRuntime& rt, const std::function<void()>& step) {
        for (int i = 0; i < 60 && rt.screenName() != "Level_screen"; ++i) step();
        rt.advance(1.0);
    };
    ok &= write(
        dir / "living_full.txt", "the whole living room, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            living_test::Player p(rt);
            p.enterLivingRoom();
            finish(rt, [&] { p.playStep(); });
        },
        kFullFrames);
    ok &= write(
        dir / "bedroom_full.txt", "the whole bedroom, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            bedroom_test::Player p(rt);
            p.enterBedroom();
            finish(rt, [&] { p.playStep(false); });
        },
        kFullFrames);
    return ok ? 0 : 1;
}
