// Dish washing, played the way a child plays it.
#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
