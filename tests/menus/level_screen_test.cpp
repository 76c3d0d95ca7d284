#include "app/game_state.h"
#include "tests/support/game_test.h"

using testing_support::GameTest;

namespace {

TEST(LevelScreenPlaceholder, Builds) { SUCCEED(); }

}  // namespace
