// Twenty thousand random touches over the living room, then a player that
// reads the room's state must still finish it: no touch sequence may leave
// the room in a dead end.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rooms/living/room_cleaning.h"
#include "state/game_state.h"
#include "tests/living/living_room_player.h"
#include "tests/support/game_test.h"
#include "tests/support/random_touch.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// The engine's texture cache holds images only while a sprite shows them,
// so each visit would decode the big pictures again, and the television's
// flicker its two pictures every 0.2 s. Keeping one sprite of each alive
// keeps the run short; it changes nothing the room does.
class LivingRoomRandomTest : public GameTest {
  protected:
    void keepDecoded() {
        for (const char* file :
             {"RC_Bg.png", "Common_Transprent.png", "MainScreen_BG.png", "Level_BG.png",
              "RC_Tool3.png", "RC_Tool3_1.png", "RC_ACRemote.png", "RC_Wiper.png"}) {
            Sprite* s = Sprite::create(file);
            s->retain();
            kept.push_back(s);
        }
    }
    void TearDown() override {
        for (Sprite* s : kept) s->release();
        kept.clear();
        GameTest::TearDown();
    }
    std::vector<Sprite*> kept;
};

TEST_F(LivingRoomRandomTest, RandomTouchesNeverLeaveTheRoomInADeadEnd) {
    const unsigned seed = testing_support::randomSeed(20261223u);
    SCOPED_TRACE(testing_support::seedNote(seed));
    launch();
    keepDecoded();
    living_test::Player player(rt());
    player.enterLivingRoom();
    ASSERT_EQ(screenName(), "RoomCleaning");

    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, 768), y(0, 1024);
    std::uniform_int_distribution<int> kind(0, 99), moves(1, 40), pause(0, 20);
    // Mostly near the things a child aims at, sometimes anywhere; always on
    // the glass (design units).
    auto point = [&]() -> Vec2 {
        RoomCleaning* room = player.room();
        if (room && kind(rng) < 60) {
            Sprite* targets[] = {
                room->getTVRemote(),    room->getACRemote(),    room->getRoomObject(1),
                room->getRoomObject(2), room->getRoomObject(4), room->getRoomObject(5),
                room->getRoomObject(6), room->getRoomObject(7), room->getRoomObject(8),
                room->getRoomObject(9), room->getFloorPiece(2), room->getDirtMover(),
                room->getWiper(),       room->getVacuum()};
            Sprite* s = targets[std::uniform_int_distribution<int>(0, 13)(rng)];
            const Rect box = s->getBoundingBox();
            if (box.getMinX() < 2000) {
                const Vec2 p = rt().toScreen({box.getMinX() + box.size.width * (x(rng) / 768),
                                              box.getMinY() + box.size.height * (y(rng) / 1024)});
                return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
            }
        }
        return {x(rng), y(rng)};
    };

    int events = 0;
    int visits = 1;
    std::set<int> seen;
    while (events < 20000) {
        if (screenName() != "RoomCleaning") {
            player.enterLivingRoom();
            ASSERT_EQ(screenName(), "RoomCleaning") << "after " << events << " events";
            ++visits;
        }
        seen.insert(player.room()->getStep());
        const int k = kind(rng);
        if (k < 10) {
            // Now and then the child does the step properly, so the random
            // touches land in every step of the room, not only the first.
            player.playStep();
        } else if (k < 12) {
            rt().back();
            ++events;
        } else if (k < 40) {
            rt().tap(point());
            events += 2;
        } else {
            // A drag, released or (now and then) cancelled.
            Vec2 p = point();
            rt().touchDown(p);
            rt().frame();
            const int n = moves(rng);
            const Vec2 to = point();
            for (int i = 1; i <= n; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(n);
                rt().touchMove({p.x + (to.x - p.x) * t, p.y + (to.y - p.y) * t});
                rt().frame();
            }
            if (kind(rng) < 5) {
                rt().touchCancel(to);
            } else {
                rt().touchUp(to);
            }
            events += n + 2;
        }
        rt().runFrames(static_cast<std::uint64_t>(pause(rng)));
    }
    RecordProperty("visits", visits);
    for (int step = 1; step <= 12; ++step)
        EXPECT_TRUE(seen.count(step)) << "random touches never met step " << step;

    // Now finish the room from wherever the random run left it.
    player.wait(1.0);
    player.enterLivingRoom();
    ASSERT_EQ(screenName(), "RoomCleaning");
    std::string log;
    for (int i = 0; i < 60 && screenName() == "RoomCleaning"; ++i) {
        RoomCleaning* room = player.room();
        const std::string at =
            std::to_string(room->getStep()) + "." + std::to_string(room->getSubStep());
        log += at + " " + player.playStep() + "; ";
        if (screenName() == "RoomCleaning" && player.room()->getStep() == 12 &&
            player.room()->getRoomObject(1)->getOpacity() == 254) {
            player.wait(2.5);
        }
    }
    EXPECT_EQ(screenName(), "Level_screen") << "the room was not finished: " << log;
}

}  // namespace
