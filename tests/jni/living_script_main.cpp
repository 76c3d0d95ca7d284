// Writes the input script of a child finishing the living room from the
// main screen, played by the living room's test player (so the touches
// follow the real art), for the JVM host to replay.
//
//   glintvale-living-script FILE
#include <fstream>
#include <iostream>

#include "app/game_application.h"
#include "app/game_state.h"
#include "tests/living/living_room_player.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-living-script FILE\n";
        return 2;
    }
    resetGameState();
    platform::HeadlessOptions o;
    o.assetDir = GLINTVALE_TEST_ASSET_DIR;
    platform::HeadlessRuntime rt(o);
    GameApplication app;
    rt.launch(app);
    rt.startRecording();
    living_test::Player player(rt);
    player.enterLivingRoom();
    for (int guard = 0; guard < 60 && player.room(); ++guard) player.playStep();
    rt.advance(3);
    if (rt.screenName() != "Level_screen") {
        std::cerr << "the player did not finish the living room: on " << rt.screenName() << "\n";
        return 1;
    }
    std::ofstream out(argv[1]);
    out << "# A child finishing the living room from the main screen.\n"
        << "# Written by glintvale-living-script from the living room's test player.\n";
    for (const auto& e : rt.recorded().events) out << platform::formatInputEvent(e) << "\n";
    return out ? 0 : 1;
}
