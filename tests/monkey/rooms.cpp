// The screens the monkey knows: one line each, keyed by the screen's class
// name, with its tile on room selection (none for a close-up), its
// finishing player (tests/<room>/<room>_player.h) and, for a close-up, the
// room it returns to. A screen not listed here is left by the back key as
// soon as it shows, and the monkey's tests fail until it is listed.
#include "tests/bathroom/bathroom_player.h"
#include "tests/bedroom/bedroom_player.h"
#include "tests/garden/garden_player.h"
#include "tests/kitchen/kitchen_player.h"
#include "tests/living/living_room_player.h"
#include "tests/monkey/monkey.h"

namespace monkey {

const std::vector<Room>& rooms() {
    static const std::vector<Room> known = {
        finishedBy<living_test::Player>("RoomCleaning", "Level_1.png"),
        finishedBy<bedroom_test::Player>("BedRoomCleaning", "Level_4.png"),
        finishedBy<garden_test::Player>("FlowerView", "Level_Flower_1.png"),
        finishedBy<garden_test::Player>("FlowerZoomView", "", "FlowerView"),
        finishedBy<kitchen_test::Player>("KitchenView", "Level_2.png"),
        finishedBy<kitchen_test::Player>("KitchenZoomView", "", "KitchenView"),
        finishedBy<bathroom_test::Player>("BathroomCleaning", "Level_3.png"),
        finishedBy<bathroom_test::Player>("BathRoom_BathTabView", "", "BathroomCleaning"),
        finishedBy<bathroom_test::Player>("BathRoom_ToiletView", "", "BathroomCleaning"),
        finishedBy<bathroom_test::Player>("BathRoom_WashbasinView", "", "BathroomCleaning"),
    };
    return known;
}

}  // namespace monkey
