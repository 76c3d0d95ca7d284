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

using namespace engine;
using testing_support::GameTest;

namespace {

class BedroomRandomTest : public GameTest {};

unsigned seedFromEnvironment() {
    if (const char* s = std::getenv("GLINTVALE_RANDOM_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return 4242u;
}

TEST_F(BedroomRandomTest, RandomTouchesNeverLeaveTheRoomInADeadEnd) {
    const unsigned seed = seedFromEnvironment();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set GLINTVALE_RANDOM_SEED to replay)");
    launch();
    bedroom_test::Player player(rt());
    player.enterBedroom();
    ASSERT_EQ(screenName(), "BedRoomCleaning");

    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> kind(0, 99), moves(1, 60), pause(0, 30);
    // Mostly on the things a child aims at or the dirt, sometimes anywhere
    // on the glass (design units).
    auto point = [&]() -> Vec2 {
        BedRoomCleaning* r = player.room();
        if (r && kind(rng) < 70) {
            Sprite* targets[] = {r->getCloth(1),     r->getCloth(2),      r->getCloth(3),
                                 r->getLitter(1),    r->getLitter(2),     r->getDirtMover(),
                                 r->getWiper(),      r->getVacuum(),      r->getDustPatch(1),
                                 r->getDustPatch(3), r->getWaterStain(1), r->getDustSpot(2),
                                 r->getBasketPart(1)};
            Sprite* s = targets[std::uniform_int_distribution<int>(0, 12)(rng)];
            const Rect box = s->getBoundingBox();
            if (box.getMinX() < 2000) {
                const Vec2 p = rt().toScreen({box.getMinX() + box.size.width * unit(rng),
                                              box.getMinY() + box.size.height * unit(rng)});
                return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
            }
        }
        return {768 * unit(rng), 1024 * unit(rng)};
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
        const int k = kind(rng);
        if (k < 2) {
            rt().back();
            ++events;
        } else if (k < 35) {
            rt().tap(point());
            events += 2;
        } else {
            // A drag, released or (now and then) cancelled, sometimes with
            // the back key pressed in the middle.
            const Vec2 from = point();
            const Vec2 to = point();
            rt().touchDown(from);
            rt().frame();
            const int n = moves(rng);
            const bool backMidway = kind(rng) < 3;
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                rt().touchMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
                rt().frame();
                if (backMidway && i == n / 2)
                    rt().back();
            }
            if (kind(rng) < 5)
                rt().touchCancel(to);
            else
                rt().touchUp(to);
            events += n + 2;
        }
        rt().runFrames(static_cast<std::uint64_t>(pause(rng)));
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
