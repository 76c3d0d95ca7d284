// A child's palm resting on the bottom of the screen does not block play:
// the finger that then drags a toy in the bathtub close-up does the step.
#include "tests/bathroom/bathroom_player.h"
#include "tests/support/game_test.h"

using namespace engine;
using bathroom_test::Player;
using testing_support::GameTest;

namespace {

class PalmTest : public GameTest {};

TEST_F(PalmTest, AFingerDragsAToyHomeWhileAPalmRestsOnTheBottomEdge) {
    launch();
    Player player(rt());
    player.enterBathroom();
    ASSERT_TRUE(player.openCloseUp(bathroom_test::kBathtub));
    rt().frame();
    BathRoom_BathTabView* tub = player.bathtub();
    ASSERT_NE(tub, nullptr);
    player.tapNode(tub->getShowerButton());
    player.wait(0.2);
    ASSERT_EQ(tub->getStep(), 2);

    // The palm lands first, low on the glass, and stays there.
    const Vec2 palm{420, 30};
    rt().touchDown(palm, 0);
    rt().frame();
    // Then a finger picks up the first toy and carries it to its place.
    const Vec2 grab = bathroom_test::reachableCentre(tub->getToy(1));
    const Vec2 to = tub->getToyDrop(1) - Vec2{0, 40};
    rt().touchDown(rt().toScreen(grab), 1);
    rt().frame();
    constexpr int kMoves = 20;
    for (int i = 1; i <= kMoves; ++i) {
        const float t = static_cast<float>(i) / kMoves;
        rt().touchMove(rt().toScreen(grab + (to - grab) * t), 1);
        rt().frame();
    }
    rt().touchUp(rt().toScreen(to), 1);
    rt().frame();
    player.wait(0.7);
    EXPECT_EQ(tub->getToy(1)->getPosition(), tub->getToyDrop(1));
    EXPECT_EQ(tub->getStep(), 3);

    // The palm lifts: nothing happens, and the next step plays as always.
    rt().touchUp(palm, 0);
    rt().frame();
    EXPECT_FALSE(rt().isTouching());
    EXPECT_EQ(tub->getStep(), 3);
    player.playStep();
    EXPECT_EQ(tub->getStep(), 4);
}

}  // namespace
