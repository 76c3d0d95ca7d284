// The garden and its planting close-up, played the way a child plays them:
// taps and drags at real positions on the real art, on virtual time.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "tests/garden/garden_player.h"
#include "tests/support/game_test.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using garden_test::Player;
using testing_support::GameTest;
using testing_support::HintSeen;

namespace {

constexpr Vec2 kParked{100000, 100000};

class GardenPlaythroughTest : public GameTest {};

TEST_F(GardenPlaythroughTest, FromTheMainScreenThroughFourPlantingsToRoomSelection) {
    launch();
    goToRoomSelection();
    tapSprite("Level_Flower_2.png");
    advance(1.1);
    ASSERT_EQ(screenName(), "FlowerView");
    frames(1);
    Player p(rt());
    p.potOrder = {3, 1, 4, 2};
    std::string log;
    for (int i = 0; i < 120 && screenName() != "Level_screen"; ++i) log += p.playStep(true) + "; ";
    EXPECT_EQ(screenName(), "Level_screen") << log;
    std::cout << log << "\n";
}

}  // namespace
