// Twenty thousand random touches over the bedroom, then a player that reads
// the room's state must still finish it: no touch sequence may leave the
// room in a dead end.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "rooms/living/bedroom_cleaning.h"
#include "tests/bedroom/bedroom_player.h"
#include "tests/support/game_test.h"
#include "tests/support/random_touch.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class BedroomRandomTest : public GameTest {};

TEST_F(BedroomRandomTest, RandomTouchesNeverLeaveTheRoomInADeadEnd) {
    const unsigned seed = testing_support::randomSeed(4242u);
    SCOPED_TRACE(testing_support::seedNote(seed));
    launch();
    bedroom_test::Player player(rt());
    player.enterBedroom();
    ASSERT_EQ(screenName(), "BedRoomCleaning");

    std::mt19937 rng(seed);
    // Mostly on the things a child aims at or the dirt, sometimes anywhere
    // on the glass (design units).
    auto point = [&]() -> Vec2 {
        BedRoomCleaning* r = player.room();
        if (!r)
            return testing_support::randomAim(rt(), rng, {});
        Sprite* targets[] = {r->getCloth(1),     r->getCloth(2),      r->getCloth(3),
                             r->getLitter(1),    r->getLitter(2),     r->getDirtMover(),
                             r->getWiper(),      r->getVacuum(),      r->getDustPatch(1),
                             r->getDustPatch(3), r->getWaterStain(1), r->getDustSpot(2),
                             r->getBasketPart(1)};
        return testing_support::randomAim(rt(), rng, targets);
    };

    // Five phases of 4,000 events; before each, and after every return to
    // the room, the player brings the room to that phase's step, so the
    // random touches hit every step, not just the first.
    int events = 0;
    int visits = 1;
    int furthest = 1;
    int phaseStep = 0;
    while (events < 20000) {
        const int step = 1 + events / 4000;
        if (screenName() != "BedRoomCleaning") {
            player.enterBedroom();
            ASSERT_EQ(screenName(), "BedRoomCleaning") << "after " << events << " events";
            ++visits;
            phaseStep = 0;
        }
        if (phaseStep != step) {
            player.playUntil(step);
            phaseStep = step;
            if (screenName() != "BedRoomCleaning")
                continue;
        }
        events += testing_support::randomTouchEvent(rt(), rng, point);
        if (BedRoomCleaning* r = player.room())
            furthest = std::max(furthest, r->getStep());
    }
    RecordProperty("visits", visits);
    RecordProperty("furthest_step", furthest);

    // Now finish the room from wherever the random run left it.
    player.wait(1.0);
    player.enterBedroom();
    ASSERT_EQ(screenName(), "BedRoomCleaning");
    std::string log;
    for (int i = 0; i < 60 && screenName() == "BedRoomCleaning"; ++i) {
        const std::string at = std::to_string(player.room()->getStep());
        log += at + " " + player.playStep(false) + "; ";
    }
    EXPECT_EQ(screenName(), "Level_screen") << "the room was not finished: " << log;
}

}  // namespace
