// Writes the input script of a child finishing the living room from the
// main screen, played by the living room's test player (so the touches
// follow the real art), for the JVM host to replay.
//
//   glintvale-living-script FILE
#include <iostream>
#include <string>

#include "tests/living/living_room_player.h"
#include "tests/room_images/script_recorder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-living-script FILE\n";
        return 2;
    }
    std::string endedOn;
    const bool written = room_images::recordScript(
        argv[1], "a child finishing the living room from the main screen",
        [&](platform::HeadlessRuntime& rt) {
            living_test::Player player(rt);
            player.enterLivingRoom();
            for (int guard = 0; guard < 60 && player.room(); ++guard) player.playStep();
            rt.advance(3);
            endedOn = rt.screenName();
        },
        30 * 60 * 60);
    if (endedOn != "Level_screen") {
        std::cerr << "the player did not finish the living room: on " << endedOn << "\n";
        return 1;
    }
    return written ? 0 : 1;
}
