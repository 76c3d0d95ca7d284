// Twenty thousand random touches over the kitchen, and as many over the
// dish-washing close-up; then a player that reads the screen's state must
// still finish the kitchen: no touch sequence may leave it in a dead end.
// The seed is printed; GLINTVALE_RANDOM_SEED replays a run.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
#include "tests/support/random_touch.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class KitchenRandomTest : public GameTest {
  protected:
    // Random touches (tests/support/random_touch.h), mostly on `targets`.
    // Before each of `phases` equal parts, and whenever the
    // run has left the screen, `prepare` brings the game to that phase's
    // state; the run then goes on there.
    void randomTouches(unsigned seed, int total, int phases,
                       const std::function<void(int phase)>& prepare,
                       const std::function<std::vector<Sprite*>()>& targets) {
        std::mt19937 rng(seed);
        auto point = [&]() {
            const std::vector<Sprite*> aims = targets();
            return testing_support::randomAim(rt(), rng, aims);
        };
        int events = 0;
        int prepared = -1;
        while (events < total) {
            const int phase = events * phases / total;
            if (phase != prepared) {
                prepare(phase);
                prepared = phase;
            }
            events += testing_support::randomTouchEvent(rt(), rng, point);
            if (!player().inKitchen())
                prepared = -1;
        }
    }
    kitchen_test::Player& player() { return *player_; }
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player_ = std::make_unique<kitchen_test::Player>(rt());
    }
    // Finishes the kitchen from wherever the random run left it.
    void finish() {
        player().wait(1.0);
        if (!player().inKitchen())
            player().enterKitchen();
        ASSERT_TRUE(player().inKitchen());
        std::string log;
        EXPECT_TRUE(kitchen_test::finishKitchen(rt(), &log))
            << "the kitchen was not finished: " << log;
        EXPECT_EQ(screenName(), "Level_screen");
    }

  private:
    std::unique_ptr<kitchen_test::Player> player_;
};

TEST_F(KitchenRandomTest, RandomTouchesNeverLeaveTheKitchenInADeadEnd) {
    const unsigned seed = testing_support::randomSeed(4242u);
    SCOPED_TRACE(testing_support::seedNote(seed));
    std::printf("kitchen random touches, seed %u\n", seed);
    // Six phases, each starting at a later step, so the touches hit every
    // step: 1, 3, 6, 9 (back from the dishes), 10 and 12.
    const int phaseSteps[] = {1, 3, 6, 9, 10, 12};
    int furthest = 1;
    randomTouches(
        seed, 20000, 6,
        [&](int phase) {
            const int step = phaseSteps[phase];
            if (!player().room() || player().room()->getStep() > step)
                player().enterKitchen();
            player().playUntil(step);
            if (KitchenView* r = player().room())
                furthest = std::max(furthest, r->getStep());
        },
        [&]() -> std::vector<Sprite*> {
            KitchenView* r = player().room();
            if (!r)
                return {};
            return {r->getFridgeDoor(),   r->getFridgeItem(1), r->getFridgeItem(3),
                    r->getFridgeItem(4),  r->getDirtyPlate(1), r->getDirtyPlate(3),
                    r->getCleanPlate(),   r->getWasteFood(1),  r->getWasteFood(2),
                    r->getDustbinPart(1), r->getTowel(),       r->getWiper(),
                    r->getWallDust(),     r->getWaterDust(1),  r->getWaterDust(2)};
        });
    RecordProperty("furthest_step", furthest);
    finish();
}

TEST_F(KitchenRandomTest, RandomTouchesNeverLeaveTheDishesInADeadEnd) {
    const unsigned seed = testing_support::randomSeed(4242u);
    SCOPED_TRACE(testing_support::seedNote(seed));
    std::printf("dish-washing random touches, seed %u\n", seed);
    // Four phases: the tap off, the tap on, plates half scrubbed, washing
    // done with the tap still on.
    randomTouches(
        seed, 20000, 4,
        [&](int phase) {
            player().enterCloseUp();
            KitchenZoomView* z = player().zoom();
            if (!z)
                return;
            if (phase >= 1 && z->getTap(2)->getOpacity() == 255)
                player().playStep(false);
            if (phase >= 2 && z->getTap(2)->getOpacity() == 254 &&
                z->getBrush()->getOpacity() == 255) {
                const Vec2 at = z->scrubFinger();
                player().dragTo(kitchen_test::reachableCentre(z->getBrush()), at, 10);
                const int goal = phase == 2 ? 250 : 500;
                player().scrub(
                    at, [z, goal] { return z->getScrubCounter() >= goal; }, 2000);
                player().up(at);
                player().wait(0.7);
            }
        },
        [&]() -> std::vector<Sprite*> {
            KitchenZoomView* z = player().zoom();
            if (!z)
                return {};
            return {z->getTap(2), z->getBrush(), z->getDish(1), z->getDish(2), z->getDish(3)};
        });
    finish();
}

}  // namespace
