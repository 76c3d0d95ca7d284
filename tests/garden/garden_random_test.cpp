// Twenty thousand random touches over the garden and over its planting
// close-up, then the player that reads the state must still finish the
// garden: no touch sequence may leave it in a dead end.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/garden/garden_player.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class GardenRandomTest : public GameTest {};

unsigned seedFromEnvironment() {
    if (const char* s = std::getenv("GLINTVALE_RANDOM_SEED"))
        return static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    return 2024u;
}

TEST_F(GardenRandomTest, RandomTouchesNeverLeaveTheGardenInADeadEnd) {
    const unsigned seed = seedFromEnvironment();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set GLINTVALE_RANDOM_SEED to replay)");
    launch();
    garden_test::Player player(rt());
    player.enterGarden();
    ASSERT_EQ(screenName(), "FlowerView");

    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::uniform_int_distribution<int> kind(0, 99), moves(1, 60), pause(0, 30);
    // Mostly on what a child aims at, sometimes anywhere on the glass.
    auto point = [&]() -> Vec2 {
        std::vector<Sprite*> targets;
        if (FlowerView* g = player.garden()) {
            for (int i = 1; i <= FlowerView::kPots; ++i) targets.push_back(g->getPot(i));
            for (int i = 1; i <= FlowerView::kTrees; ++i) targets.push_back(g->getWasteTree(i));
            targets.push_back(g->getWiper());
            targets.push_back(g->getVacuum());
            targets.push_back(g->getDirtPatch(1));
            targets.push_back(g->getLeaf(4));
            targets.push_back(g->getDustbinPart(1));
        } else if (FlowerZoomView* z = player.closeUp()) {
            for (int i = 1; i <= FlowerZoomView::kTools; ++i) targets.push_back(z->getTool(i));
            targets.push_back(z->getPot());
        }
        if (!targets.empty() && kind(rng) < 70) {
            Sprite* s =
                targets[std::uniform_int_distribution<std::size_t>(0, targets.size() - 1)(rng)];
            const Rect box = s->getBoundingBox();
            if (box.getMinX() < 2000) {
                const Vec2 p = rt().toScreen({box.getMinX() + box.size.width * unit(rng),
                                              box.getMinY() + box.size.height * unit(rng)});
                return {std::clamp(p.x, 0.0f, 768.0f), std::clamp(p.y, 0.0f, 1024.0f)};
            }
        }
        return {768 * unit(rng), 1024 * unit(rng)};
    };

    // Five phases of 4,000 events, each started from a further point of the
    // garden (step 1, planting, a close-up at its watering, the mud, the
    // leaves), so the random touches reach every step of both screens.
    int events = 0;
    int visits = 1;
    int phase = -1;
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
    }
    RecordProperty("visits", visits);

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
