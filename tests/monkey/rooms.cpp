// The rooms the monkey knows: one line each, keyed by the screen's class
// name. A room's finisher is its test player (tests/<room>/<room>_player.h).
// A screen not listed here is left by the back key as soon as it shows.
#include "tests/bedroom/bedroom_player.h"
#include "tests/living/living_room_player.h"
#include "tests/monkey/monkey.h"

namespace monkey {

const std::vector<Room>& rooms() {
    static const std::vector<Room> known = {
        {"RoomCleaning",
         "Level_1.png",
         stepping<living_test::Player>("RoomCleaning", [](auto& p) { return p.playStep(); }),
         {}},
        {"BedRoomCleaning",
         "Level_4.png",
         stepping<bedroom_test::Player>("BedRoomCleaning",
                                        [](auto& p) { return p.playStep(false); }),
         {}},
    };
    return known;
}

}  // namespace monkey
