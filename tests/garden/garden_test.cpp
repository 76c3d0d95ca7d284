// The garden and its planting close-up, played the way a child plays them:
// taps and drags at real positions on the real art, on virtual time.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "state/game_state.h"
#include "tests/garden/garden_player.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using garden_test::Player;
using testing_support::GameTest;
using testing_support::HintSeen;
using testing_support::touchOn;

namespace {

// Where the game puts a tree, tool or bin that is out of play. It is far off the glass, so the
// position alone tells that the thing is gone.
constexpr Vec2 kParked{100000, 100000};

// Checks each axis by itself, so a failure tells whether x or y is off.
void expectNear(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 0.5);
    EXPECT_NEAR(a.y, b.y, 0.5);
}

// Counts direct children of the screen and does not look deeper. The cast gives null for a child
// that is no particle system, and the && then adds 0 without reading its file name.
std::size_t effectsNamed(Node* screen, const std::string& file) {
    std::size_t n = 0;
    for (const auto& child : screen->getChildren()) {
        auto* p = dynamic_cast<ParticleSystem*>(child.get());
        n += p && p->getFileName() == file;
    }
    return n;
}

class GardenPlaythroughTest : public GameTest {};

// Enters by the real menus and plays to room selection with the hint read before each drag. The
// hand points at the first unplanted pot, but the planting taps follow potOrder, so the mixed
// order 3, 1, 4, 2 shows that the pot tapped is the pot that opens.
TEST_F(GardenPlaythroughTest, FromTheMainScreenThroughFourPlantingsToRoomSelection) {
    launch();
    goToRoomSelection();
    tapSprite("Level_Flower_2.png");
    advance(1.1);
    ASSERT_EQ(screenName(), "FlowerView");
    EXPECT_FLOAT_EQ(rt().screen()->getScaleY(), 0.8f);
    frames(1);
    Player p(rt());
    p.potOrder = {3, 1, 4, 2};
    std::vector<int> visits;
    std::string log;
    // What each step needs, and each tool while it works, must lie on the
    // glass: looked at as each step begins and after every move.
    testing_support::GlassWatch glass;
    // The callback refers to glass and p, so both must outlive its use.
    p.watchMoves([&] { glass.lookDrawn(rt().screen(), screenName() + " mid-drag"); });
    for (int i = 0; i < 120 && screenName() != "Level_screen"; ++i) {
        // Looked at before the step is played, while the things it needs are still in place. Step
        // 0 in the label means that neither screen is running.
        glass.look(rt().screen(), screenName() + " step " +
                                      std::to_string(p.garden()    ? p.garden()->getStep()
                                                     : p.closeUp() ? p.closeUp()->getStep()
                                                                   : 0));
        // The finished garden is timed here and not left to playStep, whose single wait of 2.1 s
        // would hide a change that comes too early. About 0.7 s have passed since the last leaf,
        // so 1.1 s more makes 1.8 s, still in the garden, and another 0.3 s makes 2.1 s, past the
        // change.
        if (FlowerView* g = p.garden(); g && g->isFinished()) {
            EXPECT_EQ(effectsNamed(g, "ViewCompleted.plist"), 1u);
            EXPECT_EQ(g->getVacuum()->getPosition(), kParked);
            // The last leaf went about 0.7 s ago; room selection follows 2 s after it.
            advance(1.1);
            EXPECT_EQ(screenName(), "FlowerView");
            advance(0.3);
            break;
        }
        // Read before the step, because the tap may replace the garden. With the check after the
        // step it notes each pot once, when its close-up opens, and not again for the digging,
        // sowing and watering calls.
        const bool enteringCloseUp = p.garden() && p.garden()->getStep() == 2;
        std::optional<HintSeen> hint;
        log += p.playStep(true, &hint) + "; ";
        if (enteringCloseUp && p.closeUp())
            visits.push_back(WhichFlower);
    }
    EXPECT_EQ(screenName(), "Level_screen") << log;
    EXPECT_EQ(visits, (std::vector<int>{3, 1, 4, 2})) << log;
    EXPECT_TRUE(glass.clean()) << glass.report();
    // glass was declared after p and so is destroyed before it; the callback is taken out while
    // both still exist.
    p.watchMoves({});
}

TEST_F(GardenPlaythroughTest, TheHandShowsEachStepWhereTheFingerMustGo) {
    launch();
    Player p(rt());
    p.enterGarden();
    // Step 1: from the first tree to the bin; the tree rides 40 above the
    // finger, so its middle reaches the bin well before the hand's end.
    std::optional<HintSeen> hint = p.readHint();
    ASSERT_TRUE(hint);
    expectNear(hint->from, {252, 581});
    expectNear(hint->to, {687, 213});
    EXPECT_FLOAT_EQ(hint->rotation, 60);
    p.playUntil(2);
    // Step 2: a tap hint on the first unplanted pot, turned by 100.
    hint = p.readHint();
    ASSERT_TRUE(hint);
    // Equal ends mean that the hand stays in one place and asks for a tap, not a drag.
    EXPECT_EQ(hint->from, hint->to);
    expectNear(hint->from, {251, 342});
    EXPECT_FLOAT_EQ(hint->rotation, 100);
    // In the close-up the hand starts on the waiting tool and ends where the
    // finger brings the tool's working part over the planting point.
    p.playStep();
    FlowerZoomView* z = p.closeUp();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getPlantingPoint(), Vec2(395, 180));
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("close-up step " + std::to_string(step));
        ASSERT_EQ(z->getStep(), step);
        hint = p.readHint();
        ASSERT_TRUE(hint);
        expectNear(hint->from, z->hintStart(step));
        const toolkit::DragTool& tool = z->getDragTool(step);
        // hintStart is the game's own answer, so the hand is also checked against the tool's real
        // box.
        EXPECT_TRUE(tool.sprite()->getBoundingBox().containsPoint(hint->from)) << "on the tool";
        const Vec2 end = tool.fingerFor(z->getPlantingPoint());
        EXPECT_NEAR(hint->to.x, end.x, 0.5);
        EXPECT_NEAR(hint->to.y, end.y, 0.5);
        // Playing the step brings out the next tool. The watering is not played, because that
        // would finish the close-up and z would no longer be the running screen.
        if (step < 3)
            p.playStep();
    }
}

// The garden created with some pots already planted: the step it starts at,
// what it shows and which pot the hand points at.
class GardenStartTest : public GameTest {};

// Starts the garden from the planted flags alone. With no pot planted it begins at the trees, with
// one to three planted it begins at the planting, and with four it begins at the mud.
TEST_F(GardenStartTest, TheFlagsDecideTheStepAndWhatShows) {
    struct Case {
        std::vector<int> planted;
        int step;
        Vec2 hand;  // where the hint hand points first
    };
    // In step 2 the hand goes to the lowest unplanted pot: {1} gives pot 2 at (531, 350), {2, 3}
    // gives pot 1 at (251, 342), and {1, 2, 3} gives pot 4 at (444, 194).
    const Case cases[] = {
        {{}, 1, {252, 581}},        {{1}, 2, {531, 350}},          {{2, 3}, 2, {251, 342}},
        {{1, 2, 3}, 2, {444, 194}}, {{1, 2, 3, 4}, 3, {708, 354}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.planted));
        // A fresh game for each case: the flags are globals, and {2, 3} would fail if pot 1 were
        // still marked from the case before. Tearing down first keeps the calls paired with those
        // the test framework makes around the test.
        TearDown();
        SetUp();
        launch();
        advance(0.1);
        // Pots count from 1 and flags from 0. The flags must be set before the scene is created,
        // as it takes its step and pictures from them.
        for (int k : c.planted) isFlowerPortDone[k - 1] = true;
        Director::getInstance()->replaceScene(FlowerView::createScene());
        frames(2);
        auto* g = dynamic_cast<FlowerView*>(rt().screen());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->getStep(), c.step);
        for (int k = 1; k <= 4; ++k) {
            const bool done = std::find(c.planted.begin(), c.planted.end(), k) != c.planted.end();
            EXPECT_EQ(g->getPot(k)->getFileName(), done ? stringFormat("FV_ReadyPort%d.png", k)
                                                        : stringFormat("FV_FlowerPort%d.png", k));
            // Opacity doubles as a state in step 2: 254 is a pot that can be tapped and 253 a
            // planted one. The player finds its next pot by the 254, so a change here would also
            // stop the playthroughs.
            if (c.step == 2)
                EXPECT_EQ(g->getPot(k)->getOpacity(), done ? 253 : 254) << "pot " << k;
            else
                EXPECT_EQ(g->getPot(k)->getOpacity(), 255) << "pot " << k;
        }
        const bool treesGone = !c.planted.empty();
        EXPECT_EQ(g->getWasteTree(1)->getPosition() == kParked, treesGone);
        EXPECT_EQ(g->getDustbinPart(1)->getOpacity(), treesGone ? 0 : 255);
        const bool pot3 = std::find(c.planted.begin(), c.planted.end(), 3) != c.planted.end();
        EXPECT_EQ(g->getPot(3)->getPosition(), pot3 ? Vec2(153, 215) : Vec2(153, 195));
        EXPECT_EQ(g->getWiper()->getOpacity(), c.step == 3 ? 255 : 0);
        Player p(rt());
        const auto hint = p.readHint();
        ASSERT_TRUE(hint);
        expectNear(hint->from, c.hand);
    }
}

// One close-up per pot: its images, its growth and its flag.
class CloseUpTest : public GameTest {
  protected:
    // Opens the close-up of one pot without playing the garden. WhichFlower must be set before the
    // scene is created, since the close-up takes its pot from it. The new Player belongs to the
    // current runtime, so a loop may tear the game down and call this again. Null if the close-up
    // is not running, which callers must check.
    FlowerZoomView* open(int pot) {
        launch();
        advance(0.1);
        WhichFlower = pot;
        Director::getInstance()->replaceScene(FlowerZoomView::createScene());
        frames(2);
        player = std::make_unique<Player>(rt());
        return player->closeUp();
    }
    std::unique_ptr<Player> player;
};

TEST_F(CloseUpTest, EachPotGrowsItsOwnFlowerInFourStagesAndSetsOnlyItsFlag) {
    for (int pot = 1; pot <= 4; ++pot) {
        SCOPED_TRACE("pot " + std::to_string(pot));
        TearDown();
        SetUp();
        FlowerZoomView* z = open(pot);
        ASSERT_NE(z, nullptr);
        EXPECT_FLOAT_EQ(z->getTallScreenValue(), 130);
        EXPECT_EQ(z->getPot()->getFileName(), stringFormat("FZ_Port%d.png", pot));
        EXPECT_EQ(z->getPot()->getPosition(), Vec2(384, 95));
        EXPECT_EQ(z->getFlower()->getPosition(), Vec2(376, 165));
        // Scale 0 keeps the flower out of sight until the first stage.
        EXPECT_EQ(z->getFlower()->getScale(), 0);
        // Dig and sow by following the hand.
        player->playStep();
        EXPECT_EQ(z->getHole()->getFileName(), "FZ_Hole2.png");
        // The hole waits at a height of 202 and lies at 192 once dug.
        EXPECT_EQ(z->getHole()->getPosition(), Vec2(384, 192));
        player->playStep();
        ASSERT_EQ(z->getStep(), 3);
        // Water, move by move, watching the flower.
        const toolkit::DragTool& jug = z->getDragTool(3);
        const Vec2 grip = jug.fingerFor(z->getPlantingPoint());
        player->down(testing_support::centreOf(jug.sprite()));
        EXPECT_EQ(rt().audio().effectCount("Tap.mp3") > 0, true);
        EXPECT_TRUE(z->getJugWater()->isActive()) << "the water pours while the can is held";
        // Stops 200 right of and 200 above the grip, out of the pot's reach, so the counter is
        // still 0 and the loop below can match its moves to the count one for one.
        player->slide(testing_support::centreOf(jug.sprite()), {grip.x + 200, grip.y + 200}, 4);
        ASSERT_EQ(z->getWaterCounter(), 0) << "moves away from the pot do not count";
        player->move(grip);
        std::string seen;
        int lastSize = 0;
        // The move onto the grip was count 1, so the first pass only checks. Each later pass makes
        // one move, 5 to the left on even counts and 5 to the right on odd ones, which stays close
        // enough to the pot to count.
        for (int count = 1; count <= 40; ++count) {
            if (count > 1)
                player->move({grip.x + (count % 2 ? 5.0f : -5.0f), grip.y});
            ASSERT_EQ(z->getWaterCounter(), count);
            Sprite* f = z->getFlower();
            // One move short of the first stage: nothing may show yet.
            if (count == 9) {
                EXPECT_EQ(f->getScale(), 0);
            }
            // Stages come at exactly 10, 20, 30 and 40 counts. The height is compared with the
            // last stage's height, so a picture that failed to change would fail here too.
            for (int stage = 1; stage <= 4; ++stage) {
                if (count == stage * 10) {
                    EXPECT_EQ(f->getScale(), 1);
                    EXPECT_EQ(f->getFileName(), stringFormat("FZ_Flower%d_%d.png", pot, stage));
                    const int size = static_cast<int>(f->getContentSize().height);
                    EXPECT_GT(size, lastSize) << "each stage is bigger";
                    lastSize = size;
                }
            }
        }
        // The fortieth move finishes the pot while the finger is still down; the release plays no
        // part in it.
        EXPECT_TRUE(z->isFinished());
        EXPECT_EQ(z->getTool(3)->getPosition(), kParked);
        // Looks at ten flags, not just the four pots' own, so a write to a wrong index among them
        // is caught.
        for (int k = 0; k < 10; ++k) EXPECT_EQ(isFlowerPortDone[k], k == pot - 1) << k;
        player->up(grip);
        // The garden comes back 2 s after the last counted move: at 1.9 s the close-up must still
        // show, and at 2.1 s it must be gone.
        advance(1.9);
        EXPECT_EQ(screenName(), "FlowerZoomView");
        advance(0.2);
        ASSERT_EQ(screenName(), "FlowerView");
        ASSERT_NE(player->garden(), nullptr);
        EXPECT_EQ(player->garden()->getPot(pot)->getFileName(),
                  stringFormat("FV_ReadyPort%d.png", pot));
    }
}

// Takes each tool in turn, lets it go away from the pot, and follows its flight home before
// playing the step for real. The later tools are tapped while hidden, to show that they stay
// hidden until their step.
TEST_F(CloseUpTest, OnlyTheCurrentToolReactsAndAReleasedToolFliesHomeWithTouchOff) {
    FlowerZoomView* z = open(1);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getTool(2)->getOpacity(), 0);
    EXPECT_EQ(z->getTool(3)->getOpacity(), 0);
    // The hidden bag does not react where it waits (below the trowel).
    player->tap({625, 360});
    EXPECT_EQ(z->getTool(2)->getOpacity(), 0);

    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ASSERT_EQ(z->getStep(), step);
        Sprite* tool = z->getTool(step);
        const Vec2 home = z->getToolPoint(step);
        if (step == 2) {
            // Nor does the hidden can, where it waits beside the bag.
            player->tap({520, 600});
            EXPECT_EQ(z->getTool(3)->getOpacity(), 0);
        }
        // Dragged a little, away from the pot, and let go.
        player->dragTo(testing_support::centreOf(tool), {700, 900}, 5);
        // A held tool has opacity 254 and one at rest has 255, so the opacity tells which state it
        // is in.
        EXPECT_EQ(tool->getOpacity(), 254);
        advance(0.3);
        if (step == 3) {
            EXPECT_FLOAT_EQ(z->getTool(3)->getRotation(), -30) << "tipped to pour";
        }
        player->up({700, 900});
        EXPECT_FALSE(touchOn());
        if (step == 3) {
            EXPECT_FALSE(z->getJugWater()->isActive());
            EXPECT_FLOAT_EQ(tool->getRotation(), 0);
        }
        // Timed from the release: at 0.45 s the tool is still on its way, at 0.55 s it is home and
        // back at 255 but touch is still off, and at 0.65 s touch is on again.
        advance(0.45);
        EXPECT_NE(tool->getPosition(), home);
        advance(0.1);
        EXPECT_EQ(tool->getPosition(), home);
        EXPECT_EQ(tool->getOpacity(), 255);
        EXPECT_FALSE(touchOn());
        advance(0.1);
        EXPECT_TRUE(touchOn());
        EXPECT_EQ(z->getStep(), step);
        if (step < 3) {
            player->playStep();
        } else {
            // The count survives a release: watering goes on where it stopped.
            const Vec2 grip = z->getDragTool(3).fingerFor(z->getPlantingPoint());
            player->dragTo(testing_support::centreOf(tool), {grip.x + 200, grip.y}, 4);
            // Twelve moves, 4 to either side of the grip, make a count of exactly 12, because the
            // drag before them ended 200 away. That is past 10 and short of 20, so the flower
            // stays at stage 1 after the release.
            for (int i = 0; i < 12; ++i) player->move({grip.x + (i % 2 ? 4.0f : -4.0f), grip.y});
            player->up(grip);
            advance(0.7);
            EXPECT_EQ(z->getWaterCounter(), 12);
            EXPECT_EQ(z->getFlower()->getFileName(), "FZ_Flower1_1.png");
            EXPECT_EQ(z->getFlower()->getScale(), 1);
        }
    }
}

// A drag is cut off by the popup, and neither the moves nor the release made under it may reach
// the trowel. It must stay where it was, still held, and the pot must still be plantable
// afterwards.
TEST_F(CloseUpTest, ThePopupBlocksDragsAndReleases) {
    FlowerZoomView* z = open(2);
    ASSERT_NE(z, nullptr);
    Sprite* trowel = z->getTool(1);
    player->dragTo(testing_support::centreOf(trowel), {600, 700}, 3);
    const Vec2 at = trowel->getPosition();
    rt().back();
    frames(1);
    ASSERT_TRUE(z->getSettingPanel()->isPopupOpen());
    // Ends close to the planting point at (395, 180), so a move that got through would show in the
    // trowel's position, and a dig in the hole's opacity.
    player->slide({600, 700}, {395, 140}, 10);
    EXPECT_EQ(trowel->getPosition(), at) << "moves do nothing";
    player->up({395, 140});
    advance(0.7);
    EXPECT_EQ(trowel->getPosition(), at) << "the release does not send it home";
    EXPECT_EQ(trowel->getOpacity(), 254);
    EXPECT_EQ(z->getHole()->getOpacity(), 0);
    // Closing the popup: the player lets go and finishes the pot.
    player->plantPot();
    EXPECT_EQ(screenName(), "FlowerView");
    EXPECT_TRUE(isFlowerPortDone[1]);
}

class GardenTest : public GameTest {
  protected:
    // Each test starts in a fresh garden at the trees. The sounds made on the way in are cleared,
    // so that effect counts cover the test's own touches.
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<Player>(rt());
        player->enterGarden();
        ASSERT_EQ(screenName(), "FlowerView");
        rt().audio().clearEffects();
    }
    // Asks for the running garden each time and is null while a close-up shows. A pointer kept
    // from it must not be used once the screen has changed.
    FlowerView* g() const { return player->garden(); }
    std::unique_ptr<Player> player;
};

TEST_F(GardenTest, AThrownTreeSpinsIntoTheBinAndAReleasedOneWalksBackWithTouchOn) {
    FlowerView* r = g();
    Sprite* tree = r->getWasteTree(4);
    // Let go short of the bin: it goes back with touch left on.
    player->dragTo(r->getWasteTreePoint(4), {500, 300}, 5);
    EXPECT_EQ(r->getSelectedTree(), 4);
    EXPECT_EQ(tree->getLocalZOrder(), 10);
    player->up({500, 300});
    EXPECT_TRUE(touchOn());
    advance(0.55);
    EXPECT_EQ(tree->getPosition(), r->getWasteTreePoint(4));
    EXPECT_EQ(tree->getLocalZOrder(), 1);
    EXPECT_EQ(r->getSelectedTree(), 0);
    // Into the bin.
    player->dragTo(r->getWasteTreePoint(4), {687, 173}, 12);
    // The throw starts during the drag, as soon as the tree reaches the bin: it is already shrunk,
    // at 253 and with touch off before the finger lifts.
    EXPECT_EQ(tree->getOpacity(), 253);
    EXPECT_FLOAT_EQ(tree->getScale(), 0.4f);
    EXPECT_EQ(tree->getLocalZOrder(), 4) << "between the bin's back and front";
    EXPECT_FALSE(touchOn());
    player->up({687, 173});
    advance(0.45);
    EXPECT_EQ(tree->getOpacity(), 0);
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 1u);
    // Three trees are left, so the step must not change yet. The three calls below throw one each,
    // and the last of them brings step 2 and sends the bin away.
    EXPECT_EQ(r->getStep(), 1);
    advance(0.2);
    for (int i = 0; i < 3; ++i) player->playStep();
    EXPECT_EQ(r->getStep(), 2);
    EXPECT_EQ(r->getDustbinPart(1)->getPosition(), kParked);
}

TEST_F(GardenTest, WhileTreesRemainTheHandSlidesFromTheNextOneToTheBin) {
    FlowerView* r = g();
    const Sprite* hand = r->getHintHelper()->getHand(0);
    // Where the hand shows next, waiting a second at most: a new slide
    // shows at its start.
    const auto slideStart = [&]() -> std::optional<Vec2> {
        // If the hand is already showing, this returns where it is now, which may be halfway along
        // a slide. Call it while the hand is hidden; then the first frame it shows is the slide's
        // start.
        for (int f = 0; f < 60 && !hand->isVisible(); ++f) rt().frame();
        if (!hand->isVisible())
            return std::nullopt;
        return hand->getPosition();
    };
    // Tree 1 thrown: the hand comes back, from tree 2.
    player->dragTo(r->getWasteTreePoint(1), r->getBinDropPoint(), 12);
    player->up(r->getBinDropPoint());
    advance(0.4);
    std::optional<Vec2> start = slideStart();
    ASSERT_TRUE(start) << "no hand within a second of the throw";
    EXPECT_EQ(*start, r->getWasteTreePoint(2));
    advance(0.1);  // touch is back on after the throw
    // A wrong drag: tree 3 let go short of the bin hides the hand while it
    // is held, and it comes back once the tree is home.
    player->dragTo(r->getWasteTreePoint(3), {400, 300}, 5);
    EXPECT_FALSE(hand->isVisible());
    player->up({400, 300});
    advance(0.5);
    start = slideStart();
    ASSERT_TRUE(start) << "no hand within a second of the tree's return";
    // Still tree 2, the first one left, and not tree 3, which was just handled.
    EXPECT_EQ(*start, r->getWasteTreePoint(2));
    // Trees 2 and 3 thrown: the last one's turn.
    for (int t : {2, 3}) {
        player->dragTo(r->getWasteTreePoint(t), r->getBinDropPoint(), 12);
        player->up(r->getBinDropPoint());
        advance(0.7);
    }
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(r->getWasteTree(t)->getOpacity(), 0) << "tree " << t;
    // Lets a slide that is under way run out first, or slideStart would return a point in the
    // middle of it. At 60 frames a second, 200 frames are a little over three seconds.
    for (int f = 0; f < 200 && hand->isVisible(); ++f) rt().frame();  // the gap of a slide
    start = slideStart();
    ASSERT_TRUE(start);
    EXPECT_LT((*start - r->getWasteTreePoint(4)).length(), 1.0f);
}

TEST_F(GardenTest, PotsAndToolsReactOnlyInTheirStep) {
    FlowerView* r = g();
    // Step 1: a tap on a pot plants nothing.
    player->tapNode(r->getPot(1));
    EXPECT_EQ(screenName(), "FlowerView");
    player->playUntil(2);
    // A planted pot does nothing; an unplanted one opens its close-up.
    isFlowerPortDone[0] = true;
    // The flag was set by hand, so step 2 is started again for the pots to take it in.
    r->DisplayIndication(2);
    player->tapNode(r->getPot(1));
    EXPECT_EQ(screenName(), "FlowerView");
    // This tap replaces the garden, so r is not used after it.
    player->tapNode(r->getPot(4));
    EXPECT_EQ(screenName(), "FlowerZoomView");
    EXPECT_EQ(WhichFlower, 4);
}

TEST_F(GardenTest, AReleasedToolGoesHomeTouchableAndCanBeCaughtOnTheWay) {
    // With the four pots marked planted, a new garden starts at the mud and nothing has to be
    // played first.
    for (int k = 0; k < 4; ++k) isFlowerPortDone[k] = true;
    Director::getInstance()->replaceScene(FlowerView::createScene());
    frames(2);
    // Asked for after the change of scene, since the garden from SetUp is no longer the running
    // one.
    FlowerView* r = g();
    ASSERT_EQ(r->getStep(), 3);
    Sprite* mop = r->getWiper();
    player->dragTo(testing_support::centreOf(mop), {300, 700}, 6);
    EXPECT_EQ(mop->getPosition(), Vec2(300, 700)) << "the mop sits on the finger";
    player->up({300, 700});
    EXPECT_TRUE(touchOn());
    EXPECT_EQ(mop->getOpacity(), 255) << "touchable on its way home";
    advance(0.2);
    const Vec2 midway = mop->getPosition();
    player->dragTo(midway, {200, 600}, 4);
    // The flight home takes about 0.55 s and 0.2 s of it had passed, so a flight still running
    // would have pulled the mop away within this wait.
    advance(0.5);
    EXPECT_EQ(mop->getPosition(), Vec2(200, 600)) << "caught: the flight no longer pulls it";
    EXPECT_EQ(mop->getOpacity(), 254);
    player->up({200, 600});
    advance(0.55);
    EXPECT_EQ(mop->getPosition(), r->getWiperHome());
    // Mud fades by 10 per move under the mop head; the last patch brings the vacuum.
    Sprite* mud = r->getDirtPatch(1);
    const Vec2 grip = r->getWiperTool().fingerFor(mud->getPosition());
    player->dragTo(testing_support::centreOf(mop), grip, 10);
    // Read after the drag, because moves that end it over the mud may already have faded it. The
    // next move must then take off exactly 10.
    const int before = mud->getOpacity();
    player->move({grip.x + 3, grip.y});
    EXPECT_EQ(mud->getOpacity(), before - 10);
    player->up(grip);
    advance(0.6);
    player->playUntil(4);
    EXPECT_EQ(r->getStep(), 4);
    EXPECT_EQ(r->getVacuum()->getOpacity(), 255);
    EXPECT_EQ(mop->getPosition(), kParked);
}

TEST_F(GardenTest, ATreePickedUpWhileAnotherGoesBackStaysInTheFinger) {
    FlowerView* r = g();
    player->dragTo(r->getWasteTreePoint(1), {300, 400}, 5);
    player->up({300, 400});
    advance(0.1);
    // Tree 2 is taken while tree 1 is still on its way back.
    Sprite* second = r->getWasteTree(2);
    player->dragTo(r->getWasteTreePoint(2), {560, 500}, 4);
    EXPECT_EQ(r->getSelectedTree(), 2);
    // Tree 1 was let go at least 0.6 s ago by the end of this wait, so it has landed while tree 2
    // is in the finger.
    advance(0.5);
    EXPECT_EQ(r->getWasteTree(1)->getPosition(), r->getWasteTreePoint(1));
    EXPECT_EQ(r->getSelectedTree(), 2) << "tree 1's landing lets go of tree 2";
    player->move({500, 450});
    // The finger is at 450 and the tree rides 40 above it, so its middle is at 490.
    EXPECT_EQ(second->getPosition(), Vec2(500, 490)) << "tree 2 still rides above the finger";
    // And a tree caught on its own way back stops there.
    player->up({500, 450});
    advance(0.2);
    const Vec2 midway = second->getPosition();
    // The tree must still be on its way, or the catch below would prove nothing.
    ASSERT_NE(midway, r->getWasteTreePoint(2));
    player->dragTo(midway, {420, 520}, 3);
    advance(0.6);
    EXPECT_EQ(second->getPosition(), Vec2(420, 560));
    EXPECT_EQ(r->getSelectedTree(), 2);
}

TEST_F(GardenTest, APotNumberOutsideTheFourPlantsPotOne) {
    // 7 names no pot but would still fall on one of the ten flags, at index 6. The last check
    // shows that pot 1's flag is set and that one is not.
    WhichFlower = 7;
    Director::getInstance()->replaceScene(FlowerZoomView::createScene());
    frames(2);
    FlowerZoomView* z = player->closeUp();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getPot()->getFileName(), "FZ_Port1.png");
    player->plantPot();
    ASSERT_EQ(screenName(), "FlowerView");
    for (int k = 0; k < 10; ++k) EXPECT_EQ(isFlowerPortDone[k], k == 0) << k;
}

TEST_F(CloseUpTest, EveryHeightIsLoweredByTheTallScreenValue) {
    FlowerZoomView* z = open(1);
    ASSERT_NE(z, nullptr);
    // The heights in the table hold for a value of 130, so the test stops here if it is another.
    ASSERT_FLOAT_EQ(z->getTallScreenValue(), 130);
    struct Case {
        const Node* node;
        Vec2 at;
        const char* what;
    };
    const Case cases[] = {
        {z->getBackground(), {384, 512}, "background"},
        {z->getPot(), {384, 95}, "pot"},
        {z->getHole(), {384, 202}, "hole"},
        {z->getFlower(), {376, 165}, "flower"},
        {z->getTool(1), {541, 681}, "trowel"},
        {z->getTool(2), {625, 346}, "seed bag"},
        {z->getTool(3), {677, 607}, "watering can"},
        {z->getSeed(), {411, 322}, "seed"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.node->getPosition(), c.at) << c.what;
    EXPECT_EQ(z->getPlantingPoint(), Vec2(395, 180));
    for (int step = 1; step <= 3; ++step) {
        // Worked out from the tool's own box, so the check still holds if a tool's picture changes
        // size.
        const engine::Rect tool = z->getTool(step)->getBoundingBox();
        EXPECT_EQ(z->hintStart(step), Vec2(tool.getMidX(), tool.getMidY())) << "on tool " << step;
    }
}

TEST_F(GardenTest, ThePopupBlocksDragsAndReleases) {
    FlowerView* r = g();
    Sprite* tree = r->getWasteTree(2);
    player->dragTo(r->getWasteTreePoint(2), {560, 480}, 3);
    const Vec2 at = tree->getPosition();
    rt().back();
    frames(1);
    ASSERT_TRUE(r->getSettingPanel()->isPopupOpen());
    // Goes right to the bin, where a tree being dragged would be thrown.
    player->slide({560, 480}, {687, 173}, 10);
    EXPECT_EQ(tree->getPosition(), at) << "moves do nothing, not even a throw";
    player->up({687, 173});
    advance(0.7);
    EXPECT_EQ(tree->getPosition(), at) << "the release does not send it back";
    // The tree still counts as held. The player sees this once the popup is closed, and taps the
    // sky to let go before it goes on.
    EXPECT_EQ(r->getSelectedTree(), 2);
    // Closing the popup: the player lets go and the garden can be finished.
    EXPECT_TRUE(player->finishGarden());
}

TEST_F(GardenTest, ThePotHintEndsWellInsideThePotAndATapNearTheFingertipOpensIt) {
    for (const testing_support::TapOffset& o : testing_support::kTapOffsets) {
        SCOPED_TRACE(o.what);
        // True on the first pass, when the garden is still at the trees, and after each tap that
        // opened a close-up, when g() is null. Each offset is so tried on a garden with pot 1
        // still unplanted.
        if (!g() || g()->getStep() != 2) {
            player->enterGarden();
            player->playUntil(2);
        }
        ASSERT_NE(g(), nullptr);
        ASSERT_EQ(g()->getStep(), 2);
        const std::optional<HintSeen> hint =
            testing_support::watchHint(rt(), g()->getHintHelper());
        ASSERT_TRUE(hint.has_value());
        ASSERT_EQ(hint->from, hint->to) << "a pulsing hand";
        EXPECT_GE(testing_support::glassMargin(g()->getPot(1), hint->to),
                  testing_support::kTapHintMargin);
        // The offset is converted for this garden's layer before it is added, since the hint's
        // position is in the layer's own units.
        player->tap(hint->to + testing_support::layerOffset(g(), o.offset));
        EXPECT_EQ(screenName(), "FlowerZoomView") << "the tap did nothing";
        // Opening a close-up is not enough: a tap beside the fingertip must not land on a
        // neighbouring pot.
        EXPECT_EQ(WhichFlower, 1);
    }
}

}  // namespace
