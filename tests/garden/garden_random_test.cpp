// Twenty thousand random touches over the garden and over its planting
// close-up, then the player that reads the state must still finish the
// garden: no touch sequence may leave it in a dead end.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/garden/garden_player.h"
#include "tests/support/game_test.h"
#include "tests/support/random_touch.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class GardenRandomTest : public GameTest {};

TEST_F(GardenRandomTest, RandomTouchesNeverLeaveTheGardenInADeadEnd) {
    const unsigned seed = testing_support::randomSeed(2024u);
    SCOPED_TRACE(testing_support::seedNote(seed));
    launch();
    garden_test::Player player(rt());
    player.enterGarden();
    ASSERT_EQ(screenName(), "FlowerView");

    std::mt19937 rng(seed);
    // Mostly on what a child aims at, sometimes anywhere on the glass.
    auto point = [&]() -> Vec2 {
        std::vector<Sprite*> targets;
        if (FlowerView* g = player.garden()) {
            for (int i = 1; i <= FlowerView::kPots; ++i) targets.push_back(g->getPot(i));
            for (int i = 1; i <= FlowerView::kTrees; ++i) targets.push_back(g->getWasteTree(i));
            for (Sprite* s : {g->getWiper(), g->getVacuum(), g->getDirtPatch(1), g->getLeaf(4),
                              g->getDustbinPart(1)})
                targets.push_back(s);
        } else if (FlowerZoomView* z = player.closeUp()) {
            for (int i = 1; i <= FlowerZoomView::kTools; ++i) targets.push_back(z->getTool(i));
            targets.push_back(z->getPot());
        }
        return testing_support::randomAim(rt(), rng, targets);
    };

    // Five phases of 4,000 events, each started from a further point of the
    // garden (step 1, planting, a close-up at its watering, the mud, the
    // leaves), so the random touches reach every step of both screens.
    int events = 0;
    int visits = 1;
    int phase = -1;
    int furthest = 1;
    int closeUps = 0;
    while (events < 20000) {
        const int want = events / 4000;
        if (!player.garden() && !player.closeUp()) {
            player.enterGarden();
            ASSERT_EQ(screenName(), "FlowerView") << "after " << events << " events";
            ++visits;
            phase = -1;
        }
        if (phase != want) {
            phase = want;
            if (want == 1 || want == 2)
                player.playUntil(2);
            if (want == 2) {
                player.playStep();  // into a close-up
                for (int i = 0; i < 4 && player.closeUp() && player.closeUp()->getStep() < 3; ++i)
                    player.playStep();
            }
            if (want >= 3)
                player.playUntil(want);
            if (!player.garden() && !player.closeUp())
                continue;
        }
        const bool wasCloseUp = player.closeUp() != nullptr;
        events += testing_support::randomTouchEvent(rt(), rng, point);
        if (FlowerView* g = player.garden())
            furthest = std::max(furthest, g->getStep());
        closeUps += !wasCloseUp && player.closeUp();
    }
    RecordProperty("visits", visits);
    RecordProperty("furthest_step", furthest);
    RecordProperty("close_ups_opened_by_random_taps", closeUps);
    EXPECT_EQ(furthest, 4) << "the random run never reached the leaves";

    // Now finish the garden from wherever the random run left it.
    player.wait(1.0);
    if (!player.garden() && !player.closeUp())
        player.enterGarden();
    ASSERT_TRUE(player.garden() || player.closeUp()) << screenName();
    std::string log;
    for (int i = 0; i < 150 && (player.garden() || player.closeUp()); ++i)
        log += player.playStep() + "; ";
    EXPECT_EQ(screenName(), "Level_screen") << "the garden was not finished: " << log;
}

}  // namespace
