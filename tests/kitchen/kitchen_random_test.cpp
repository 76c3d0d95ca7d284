#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
