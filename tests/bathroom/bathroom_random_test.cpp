// Twenty thousand random touches over each bathroom screen, then a player
// that reads the screens' state must still finish the whole bathroom: no
// touch sequence may leave it in a dead end. The seed is printed; set
// GLINTVALE_RANDOM_SEED to replay a failing run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bathroom/bathroom_player.h"
#include "tests/support/game_test.h"
#include "tests/support/random_touch.h"

using namespace engine;
using bathroom_test::Player;
using testing_support::GameTest;

namespace {

// The engine's texture cache holds images only while a sprite shows them,
// so each visit would decode every picture of the screen again, and the
// spray's pump its two pictures every 0.2 s. Keeping one sprite of each
// image of the menus and the bathroom alive keeps the run short; it
// changes nothing the screens do.
class BathroomRandomTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        for (const char* list :
             {"assets/art/menus/images.txt", "assets/art/shared/images.txt",
              "assets/art/rooms/bathroom/images.txt", "assets/art/rooms/living/images.txt"}) {
            std::ifstream in(std::filesystem::path(GLINTVALE_SOURCE_DIR) / list);
            std::string name;
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                if (!(words >> name) || name[0] == '#')
                    continue;
                Sprite* s = Sprite::create(name);
                s->retain();
                kept.push_back(s);
            }
        }
    }
    void TearDown() override {
        for (Sprite* s : kept) s->release();
        kept.clear();
        GameTest::TearDown();
    }

    // 20,000 events on the screen `target` ("BathroomCleaning" or a
    // close-up's class), then the bathroom must still be finishable.
    void run(const std::string& target, int closeUp, int steps) {
        const unsigned seed = testing_support::randomSeed(90210u);
        SCOPED_TRACE(testing_support::seedNote(seed));
        RecordProperty("seed", static_cast<int>(seed));
        std::printf("random %s\n", testing_support::seedNote(seed).c_str());
        Player player(rt());
        std::mt19937 touches(seed);
        std::mt19937 rng(seed ^ 0x9e3779b9u);
        std::uniform_int_distribution<int> kind(0, 99);
        auto aim = [&] {
            const std::vector<Sprite*> targets = player.targets();
            return testing_support::randomAim(rt(), touches, targets);
        };
        // Back to the screen under test, the way a child gets there. At the
        // hub's test a close-up the random touches opened is now and then
        // finished, so the hub is met with one, two and three corners done;
        // otherwise the child leaves it through the settings panel.
        auto arrive = [&] {
            for (int i = 0; i < 6 && screenName() != target; ++i) {
                if (!player.inBathroom()) {
                    player.enterBathroom();
                } else if (closeUp == 0 && !player.hub()) {
                    if (kind(rng) < 12) {
                        player.finishCloseUp();
                    } else {
                        player.leaveRoom();
                        player.enterBathroom();
                    }
                } else if (player.hub()) {
                    if (!player.openCloseUp(closeUp))
                        player.playStep();
                } else {
                    player.finishCloseUp();
                }
                rt().frame();
            }
        };

        int events = 0;
        int visits = 0;
        int phaseStep = 0;
        std::set<int> seen;
        while (events < 20000) {
            const int phase = steps > 0 ? 1 + events * steps / 20000 : 0;
            if (screenName() != target) {
                arrive();
                ASSERT_EQ(screenName(), target) << "after " << events << " events";
                ++visits;
                phaseStep = 0;
            }
            if (steps > 0 && phaseStep != phase) {
                player.playUntil(phase);
                phaseStep = phase;
                if (screenName() != target)
                    continue;
            }
            seen.insert(player.step());
            events += testing_support::randomTouchEvent(rt(), touches, aim);
        }
        RecordProperty("visits", visits);
        for (int s = 1; s <= steps; ++s)
            EXPECT_TRUE(seen.count(s)) << "random touches never met step " << s;

        // Now finish the whole bathroom from wherever the run left it.
        player.wait(1.0);
        std::string log;
        EXPECT_TRUE(player.finishBathroom(&log)) << "the bathroom was not finished: " << log;
    }
    std::vector<Sprite*> kept;
};

TEST_F(BathroomRandomTest, RandomTouchesOnTheHubNeverLeaveADeadEnd) {
    run("BathroomCleaning", 0, 0);
}
TEST_F(BathroomRandomTest, RandomTouchesOnTheBathtubNeverLeaveADeadEnd) {
    run("BathRoom_BathTabView", bathroom_test::kBathtub, 7);
}
TEST_F(BathroomRandomTest, RandomTouchesOnTheToiletNeverLeaveADeadEnd) {
    run("BathRoom_ToiletView", bathroom_test::kToilet, 4);
}
TEST_F(BathroomRandomTest, RandomTouchesOnTheWashbasinNeverLeaveADeadEnd) {
    run("BathRoom_WashbasinView", bathroom_test::kWashbasin, 7);
}

}  // namespace
