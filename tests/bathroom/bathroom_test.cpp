// The bathroom played the way a child plays it: on the headless runtime,
// with the real built art, by taps and drags at real positions. The hub
// and its three close-ups, in more than one order, and the behaviours that
// matter: fading per move, foam, release paths, the litter throw, order
// locks, the leave-room popup, and finishing with the finger still down.
#include <functional>
#include <string>
#include <vector>

#include "engine/events/event_dispatcher.h"
#include "menus/setting_panel.h"
#include "state/game_state.h"
#include "tests/bathroom/bathroom_player.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using bathroom_test::Hint;
using bathroom_test::Player;
using testing_support::GameTest;
using toolkit::DragTool;

namespace {

// Objects that are finished with are recognised below by standing exactly at this point: a cleaned
// corner's overlay, binned litter, the emptied dustbin parts and the brush after its last dirt.
// The tests compare positions, so parking an object somewhere else breaks them even if the child
// could not see the difference.
constexpr Vec2 kParked = toolkit::kParked;

// Each test gets its own launched runtime and Player and begins on the bathroom hub. Input goes
// through the Player or straight through rt(), and results are read from the live screen objects,
// the global done flags and the counters for sounds and sparkles.
class BathroomTest : public GameTest {
  protected:
    // The order matters: launch() has to come before rt() is handed to the Player, and the Player
    // has to exist before it can walk to the hub. A failed ASSERT here makes googletest skip the
    // test body, so the tests may take the hub for granted.
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<Player>(rt());
        player->enterBathroom();
        ASSERT_EQ(screenName(), "BathroomCleaning");
    }
    void TearDown() override {
        // The Player was built on the runtime, so it goes before the base class takes down what it
        // set up.
        player.reset();
        GameTest::TearDown();
    }
    // Into close-up n from the hub, its listener registered.
    void open(int n) {
        // A failed ASSERT leaves this helper but not the test that called it. That is why many
        // tests check the step or the screen name again after opening a close-up.
        ASSERT_TRUE(player->openCloseUp(n)) << "close-up " << n;
        rt().frame();
    }
    // From a close-up, out through the leave-room popup and back in: a
    // fresh hub, every corner dirty again.
    void backToHub() {
        // Does nothing when the hub is already showing, which is the case on the first pass of the
        // loops that call it. A hub reached by finishing a close-up is therefore kept as it is,
        // with its done corners; the flags are reset only by going out through room selection.
        if (player->hub())
            return;
        player->leaveRoom();
        player->enterBathroom();
        ASSERT_NE(player->hub(), nullptr);
    }
    // Reads the switch of the whole event dispatcher, not of one object. The release tests use it
    // to see the time during which an object flies home and no touch is accepted.
    bool touchLive() const { return Director::getInstance()->getEventDispatcher()->isEnabled(); }
    // The current screen must be a RoomFrame with a hint helper. On a close-up, hand 0 is the one
    // that shows the step's hint; the hub uses hands 0 to 2, one for each corner.
    Sprite* hand() const {
        auto* room = dynamic_cast<toolkit::RoomFrame*>(runtime->screen());
        return room->getHintHelper()->getHand(0);
    }
    std::unique_ptr<Player> player;
};

// --- the hub -------------------------------------------------------------

TEST_F(BathroomTest, TheHubShowsThreeDirtyCornersAndEachOpensItsCloseUp) {
    // This pointer is good for the checks before the loop below. Opening a close-up replaces the
    // hub, and each pass ends on a newly made one.
    BathroomCleaning* hub = player->hub();
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(hub->getOverlay(n)->getPosition(), BathroomCleaning::overlayPlace(n)) << n;
    EXPECT_EQ(BathroomCleaning::overlayPlace(1), Vec2(105, 333));
    EXPECT_EQ(BathroomCleaning::overlayPlace(2), Vec2(494, 412));
    EXPECT_EQ(BathroomCleaning::overlayPlace(3), Vec2(703, 166));
    ASSERT_NE(hub->getHintHelper(), nullptr) << "a hand pulses on each dirty corner";

    // Indexed by corner number less one, so corner 1 is the washbasin, 2 the toilet and 3 the tub.
    const char* screens[] = {"BathRoom_WashbasinView", "BathRoom_ToiletView",
                             "BathRoom_BathTabView"};
    for (int n = 1; n <= 3; ++n) {
        // Counted afresh on each pass, because the taps that lead back through the popup and room
        // selection may sound too. The difference then covers just the one tap on the overlay.
        const std::size_t before = taps();
        open(n);
        EXPECT_EQ(screenName(), screens[n - 1]);
        EXPECT_EQ(taps(), before + 1) << "the overlay tap sounds";
        // Back to a new hub through the leave-room popup and room selection.
        player->tapNode(
            player->washbasin() ? player->washbasin()->getSettingPanel()->getSettingsButton()
            : player->toilet()  ? player->toilet()->getSettingPanel()->getSettingsButton()
                                : player->bathtub()->getSettingPanel()->getSettingsButton());
        ASSERT_NE(rt().findSprite("Popup_YES.png"), nullptr);
        rt().tap(rt().findSprite("Popup_YES.png"));
        rt().frame();
        player->enterBathroom();
        ASSERT_EQ(screenName(), "BathroomCleaning");
    }
}

TEST_F(BathroomTest, AHandPulsesOnEachDirtyCornerAndStaysAfterAWrongTouch) {
    // One hand per corner still to clean, on what the glass shows of it,
    // within a second of the hub; a tap on the clean floor leaves them.
    for (bool oneDone : {false, true}) {
        SCOPED_TRACE(oneDone ? "washbasin done" : "all dirty");
        if (oneDone) {
            open(bathroom_test::kWashbasin);
            player->finishCloseUp();
            ASSERT_EQ(screenName(), "BathroomCleaning");
        }
        // Fetched again in each round: after the washbasin is finished a different hub is showing,
        // with its own hint helper.
        BathroomCleaning* hub = player->hub();
        const HintHelper* hints = hub->getHintHelper();
        ASSERT_NE(hints, nullptr);
        advance(0.3);
        // The first pass looks at the hands as the hub shows them, the second looks again after
        // the tap on the floor that ends the first. A hint that vanished at a wrong touch would
        // fail in the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            for (int n = 1; n <= 3; ++n) {
                const Sprite* hand = hints->getHand(n - 1);
                // Corner 1 is the washbasin. In the second round n = 1 gives false, so its hand
                // must be hidden and its position is not looked at, while corners 2 and 3 still
                // give true.
                const bool dirty = !(oneDone && n == 1);
                EXPECT_EQ(hand->isVisible(), dirty) << "corner " << n;
                if (!dirty)
                    continue;
                EXPECT_EQ(hand->getPosition(), hub->cornerHint(n));
                EXPECT_GE(testing_support::glassMargin(hub->getOverlay(n), hand->getPosition()),
                          testing_support::kTapHintMargin)
                    << "corner " << n;
            }
            player->tap({384, 80});  // the floor below the bath mat
            advance(0.5);
            EXPECT_EQ(screenName(), "BathroomCleaning");
        }
    }
}

TEST_F(BathroomTest, AFinishedCornerShowsCleanAndCannotBeTouched) {
    open(bathroom_test::kWashbasin);
    player->finishCloseUp();
    ASSERT_EQ(screenName(), "BathroomCleaning");
    EXPECT_TRUE(isWashBasinDone);
    BathroomCleaning* hub = player->hub();
    EXPECT_EQ(hub->getOverlay(1)->getPosition(), kParked);
    // Taps where the overlay used to be, since the overlay itself is parked by now. Opening the
    // toilet afterwards shows that the hub still takes touches and that just the finished corner
    // is dead.
    player->tap(BathroomCleaning::overlayPlace(1));
    rt().frame();
    EXPECT_EQ(screenName(), "BathroomCleaning") << "the clean washbasin opens nothing";
    open(bathroom_test::kToilet);
    EXPECT_EQ(screenName(), "BathRoom_ToiletView");
}

TEST_F(BathroomTest, WithThePopupOpenAnOverlayOpensNothing) {
    BathroomCleaning* hub = player->hub();
    player->tapNode(hub->getSettingPanel()->getSettingsButton());
    ASSERT_TRUE(hub->getSettingPanel()->isPopupOpen());
    player->tap(BathroomCleaning::overlayPlace(2));
    // The extra frame gives a screen change time to happen. Without it the check could pass merely
    // because it looked too early.
    rt().frame();
    EXPECT_EQ(screenName(), "BathroomCleaning");
}

TEST_F(BathroomTest, AHubWithAllThreeDoneCelebratesAndReturnsToRoomSelectionAfterTwoSeconds) {
    // Setting the flags by hand saves playing three close-ups. It has to happen before
    // createScene(), because the hub being made is the one that must find all three corners done.
    isWashBasinDone = isToiletCleaningDone = isBathTabDone = true;
    Director::getInstance()->replaceScene(BathroomCleaning::createScene());
    // Taken before the frame that brings the new hub up, so the two seconds are counted from its
    // making. At 60 frames a second they end on made + 120.
    const std::uint64_t made = rt().frameNumber();
    rt().frame();
    BathroomCleaning* hub = player->hub();
    ASSERT_NE(hub, nullptr);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(hub->getOverlay(n)->getPosition(), kParked);
    bool confetti = false;
    // The file name, place and z-order must all match on one and the same particle system. Results
    // are or-ed together, so another particle system among the children does not undo a match.
    for (const auto& child : hub->getChildren())
        if (auto* p = dynamic_cast<ParticleSystem*>(child.get()))
            confetti |= p->getFileName() == "ViewCompleted.plist" &&
                        p->getPosition() == Vec2(384, 1024) && p->getLocalZOrder() == 100;
    EXPECT_TRUE(confetti);
    // Touches on the bathroom do nothing meanwhile; exactly 2 s after the
    // hub was made, room selection replaces it.
    for (int n = 1; n <= 3; ++n) player->tap(BathroomCleaning::overlayPlace(n));
    while (rt().frameNumber() < made + 119) frames(1);
    // This is frame made + 119, one short of two seconds. Waiting for an absolute frame number
    // instead of a fixed count keeps this exact however many frames the three taps above used up.
    EXPECT_EQ(screenName(), "BathroomCleaning");
    frames(1);
    EXPECT_EQ(screenName(), "Level_screen");
}

TEST_F(BathroomTest, RoomSelectionMakesEveryCornerDirtyAgain) {
    open(bathroom_test::kWashbasin);
    player->finishCloseUp();
    ASSERT_TRUE(isWashBasinDone);
    player->tapNode(player->hub()->getSettingPanel()->getSettingsButton());
    rt().tap(rt().findSprite("Popup_YES.png"));
    rt().frame();
    ASSERT_EQ(screenName(), "Level_screen");
    // Checked before going back in, which shows that the flags are already cleared on arrival at
    // room selection and not by the next hub.
    EXPECT_FALSE(isWashBasinDone);
    player->enterBathroom();
    EXPECT_EQ(player->hub()->getOverlay(1)->getPosition(), BathroomCleaning::overlayPlace(1));
}

TEST_F(BathroomTest, TheHubsCornersDoNotOverlapSoATapOpensTheCornerItIsOn) {
    BathroomCleaning* hub = player->hub();
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 3; ++b)
            EXPECT_FALSE(
                hub->getOverlay(a)->getBoundingBox().intersectsRect(
                    hub->getOverlay(b)->getBoundingBox()))
                << "overlays " << a << " and " << b << " share a strip";
    // The tub's top-left corner opens the tub.
    const Rect tub = hub->getOverlay(3)->getBoundingBox();
    // Eight units in from the left and down from the top, as y grows upwards. A tap this close to
    // the corner shows that the overlay's box takes the touch out to its edges, not just near its
    // middle.
    player->tap({tub.getMinX() + 8, tub.getMaxY() - 8});
    EXPECT_EQ(screenName(), "BathRoom_BathTabView");
}

// --- whole playthroughs --------------------------------------------------

TEST_F(BathroomTest, TheWholeBathroomFollowingEveryHintInThreeOrders) {
    // Across the three orders each corner comes first once, second once and last once, so each
    // close-up is played with none, one and two of the others already done.
    const std::vector<std::vector<int>> orders = {{3, 2, 1}, {1, 3, 2}, {2, 1, 3}};
    for (const auto& order : orders) {
        SCOPED_TRACE("order " + std::to_string(order[0]) + std::to_string(order[1]) +
                     std::to_string(order[2]));
        // The first order starts on the hub the fixture entered, the later ones from room
        // selection, where the celebration left off. The call has to end on a hub with three dirty
        // corners in both cases.
        player->enterBathroom();
        ASSERT_EQ(screenName(), "BathroomCleaning");
        std::vector<int> done;
        // What each step needs, and each tool while it works, must lie on
        // the glass: looked at as each step begins and after every move.
        testing_support::GlassWatch glass;
        glass.look(rt().screen(), "the hub");
        player->watchMoves([&] { glass.lookDrawn(rt().screen(), screenName() + " mid-drag"); });
        for (int n : order) {
            open(n);
            std::string log;
            // The limit of 40 turns a step that cannot be finished into a failure instead of an
            // endless loop. The log then tells which steps were played before it got stuck.
            for (int i = 0; i < 40 && !player->hub(); ++i) {
                glass.look(rt().screen(),
                           screenName() + " step " + std::to_string(player->step()));
                std::optional<Hint> hint;
                log += player->playStep(/*followHint=*/true, &hint) + "; ";
            }
            ASSERT_NE(player->hub(), nullptr) << "close-up " << n << " unfinished: " << log;
            done.push_back(n);
            // All three overlays are checked after each close-up, not just the latest. In the
            // order 3, 2, 1 the first check wants overlay 3 gone and 1 and 2 still showing, the
            // second wants 2 and 3 gone, and the third wants none left.
            for (int m = 1; m <= 3; ++m) {
                const bool finished = std::find(done.begin(), done.end(), m) != done.end();
                EXPECT_EQ(bathroom_test::onScreen(player->hub()->getOverlay(m)), !finished)
                    << "overlay " << m << " after " << log;
            }
        }
        EXPECT_TRUE(glass.clean()) << glass.report();
        // The callback holds a reference to glass, which ends with this pass of the loop. It must
        // be taken off before then, or the next move would call into an object that no longer
        // exists.
        player->watchMoves({});
        // The hub celebrates and room selection follows 2 s later.
        EXPECT_EQ(screenName(), "BathroomCleaning");
        EXPECT_EQ(rt().findSprite("BR_MainDirt1.png")->getPosition(), kParked);
        // A little over the two seconds of the celebration, so the change to room selection is
        // sure to be over. That visit also clears the flags, which lets the next order start
        // dirty.
        advance(2.1);
        EXPECT_EQ(screenName(), "Level_screen");
        EXPECT_FALSE(isBathTabDone || isToiletCleaningDone || isWashBasinDone);
    }
}

TEST_F(BathroomTest, EveryToolHintEndsWhereTheFingerPutsTheWorkingPartOnTheDirt) {
    struct Case {
        int closeUp;
        int step;
        const char* tool;
    };
    const Case cases[] = {{3, 5, "spray"}, {3, 6, "towel"}, {3, 7, "brush"}, {2, 2, "spray"},
                          {2, 3, "towel"}, {2, 4, "brush"}, {1, 7, "brush"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " in close-up " + std::to_string(c.closeUp));
        backToHub();
        open(c.closeUp);
        player->playUntil(c.step);
        ASSERT_EQ(player->step(), c.step);
        const std::optional<Hint> hint = player->readHint();
        ASSERT_TRUE(hint.has_value());
        const DragTool* tool = nullptr;
        std::vector<Sprite*> dirts;
        if (auto* b = player->bathtub()) {
            // Steps 5, 6 and 7 of the tub belong to spray, towel and brush. The first two work on
            // the ten patches of tub dirt, the brush on four dirt spots of its own, hence the
            // different limits of the loop below.
            tool = c.step == 5 ? &b->getSpray() : c.step == 6 ? &b->getTowel() : &b->getBrush();
            for (int i = 1; i <= (c.step == 7 ? 4 : 10); ++i)
                dirts.push_back(c.step == 7 ? b->getDirtSpot(i) : b->getTubDirt(i));
        } else if (auto* t = player->toilet()) {
            // The same pattern as the tub with other numbers: steps 2 and 3 use spray and towel on
            // five stains, step 4 uses the brush on four spots.
            tool = c.step == 2 ? &t->getSpray() : c.step == 3 ? &t->getTowel() : &t->getBrush();
            for (int i = 1; i <= (c.step == 4 ? 4 : 5); ++i)
                dirts.push_back(c.step == 4 ? t->getDirtSpot(i) : t->getStain(i));
        } else {
            auto* w = player->washbasin();
            tool = &w->getBrush();
            dirts = {w->getDirtMark(2)};  // both dirty: the hand points at mark 2
        }
        EXPECT_LT((hint->from - tool->home()).length(), 6.0f) << "the hand starts at the tool";
        // The hand ends off the dirt, where the finger must be; there, the
        // held tool's working square reaches the dirt it points at.
        Sprite* target = dirts.front();
        EXPECT_NE(hint->to, target->getPosition());
        // fingerFor() answers where the finger must be for the held tool's working part to lie on
        // a given point. The hand has to end there, give or take one unit, and not on the dirt
        // itself.
        EXPECT_LT((tool->fingerFor(target->getPosition()) - hint->to).length(), 1.0f);
        // The drag leaves the finger down, so touches() is asked while the tool is held at the
        // hand's end. After the release, 0.7 s is longer than the flight home and the touch lock
        // that goes with it.
        player->dragTo(hint->from, hint->to, 10);
        EXPECT_TRUE(tool->touches(target));
        player->up(hint->to);
        player->wait(0.7);
    }
}

// --- where the hands point ----------------------------------------------

TEST_F(BathroomTest, EveryTapHintEndsWellInsideItsTargetAndATapNearTheFingertipWorks) {
    struct Case {
        int closeUp;
        int step;
        const char* what;
    };
    const Case cases[] = {{3, 1, "the shower button"},
                          {3, 4, "the tub's water"},
                          {1, 1, "the tap"},
                          {1, 6, "the basin's water"}};
    for (const Case& c : cases) {
        for (const testing_support::TapOffset& o : testing_support::kTapOffsets) {
            SCOPED_TRACE(std::string(c.what) + ", " + o.what);
            // A tap that works moves the step on, so each offset needs the close-up opened and
            // played to the step again.
            backToHub();
            open(c.closeUp);
            player->playUntil(c.step);
            ASSERT_EQ(player->step(), c.step);
            const std::optional<Hint> hint = testing_support::watchHint(
                rt(), dynamic_cast<toolkit::RoomFrame*>(rt().screen())->getHintHelper());
            ASSERT_TRUE(hint.has_value());
            ASSERT_EQ(hint->from, hint->to) << "a pulsing hand";
            // Where the step's touch is tested, on the glass.
            Node* screen = rt().screen();
            float margin = 0;
            // The margin is measured against what the step's touch is tested on: the sprite of the
            // button or the water where there is one, and a fixed rectangle on the screen for the
            // washbasin's tap.
            if (auto* b = player->bathtub()) {
                margin = testing_support::glassMargin(
                    c.step == 1 ? b->getShowerButton() : b->getTubWater(), hint->to);
            } else if (c.step == 1) {
                margin = testing_support::glassMargin(screen, BathRoom_WashbasinView::kTapRect,
                                                      hint->to);
            } else {
                margin = testing_support::glassMargin(player->washbasin()->getBasinWater(),
                                                      hint->to);
            }
            EXPECT_GE(margin, testing_support::kTapHintMargin);
            player->tap(hint->to + testing_support::layerOffset(screen, o.offset));
            player->wait(0.1);
            // The offset tap must advance the step by exactly one. A miss leaves the number
            // unchanged, and a tap that counted twice would fail here as well.
            EXPECT_EQ(player->step(), c.step + 1) << "the tap did nothing";
        }
    }
}

TEST_F(BathroomTest, EveryObjectLandsInItsPlaceWhenTheFingerStopsShortOfTheHandsEnd) {
    struct Case {
        int closeUp;
        int step;
        const char* what;
    };
    const Case cases[] = {{3, 2, "the boat"}, {3, 3, "the duck"},       {1, 2, "the mug"},
                          {1, 3, "the soap"}, {1, 4, "the toothbrush"}, {1, 5, "the toothpaste"}};
    // How far short of the hand's end the finger stops, along its slide.
    const float shortBy[] = {0, 20, 40};
    for (const Case& c : cases) {
        for (const float by : shortBy) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(static_cast<int>(by)) +
                         " short");
            backToHub();
            open(c.closeUp);
            player->playUntil(c.step);
            ASSERT_EQ(player->step(), c.step);
            const std::optional<Hint> hint = player->readHint();
            ASSERT_TRUE(hint.has_value());
            const Vec2 path = hint->to - hint->from;
            // Steps back from the hand's end along its own path. With a path from (0, 0) to (0,
            // 200) and 20 short, the factor is 20 / 200 = 0.1 and the finger stops at (0, 180).
            // With 0 it stops right at the end.
            const Vec2 stop = hint->to - path * (by / path.length());
            player->dragTo(hint->from, stop, 20);
            player->up(stop);
            // Long enough for either outcome to settle. An object that missed has flown home by
            // then and the step is unchanged; one that landed has moved the step on.
            player->wait(0.7);
            EXPECT_EQ(player->step(), c.step + 1) << "it flew back home";
        }
    }
}

TEST_F(BathroomTest, TheSprayHintShowsTheDirtItsMistIsFor) {
    // The hand ends off the dirt, where the finger holds the bottle; an
    // arrow pulses down onto the dirt the mist will land on there.
    for (int closeUp : {3, 2}) {
        SCOPED_TRACE("close-up " + std::to_string(closeUp));
        backToHub();
        open(closeUp);
        player->playUntil(closeUp == 3 ? 5 : 2);
        auto* room = dynamic_cast<toolkit::RoomFrame*>(rt().screen());
        const DragTool& spray =
            player->bathtub() ? player->bathtub()->getSpray() : player->toilet()->getSpray();
        // The coat is what the mist lays over the grime: foam in the tub, a water drop in the
        // toilet. The arrow is measured against the coat's box, with its tip at the middle of the
        // top edge.
        Sprite* coat = player->bathtub() ? player->bathtub()->getFoam(1)
                                         : player->toilet()->getWaterDrop(1);
        const std::optional<Hint> hint = player->readHint();
        ASSERT_TRUE(hint.has_value());
        Sprite* arrow = room->getHintHelper()->getArrow(0);
        EXPECT_TRUE(arrow->isVisible()) << "nothing shows where the mist lands";
        const Rect box = coat->getBoundingBox();
        EXPECT_NEAR(arrow->getPositionX(), box.getMidX(), 1);
        EXPECT_NEAR(arrow->getPositionY(), box.getMaxY(), 1) << "its tip on the dirt";
        // The dirt it marks is the one the mist reaches at the hand's end.
        player->dragTo(hint->from, hint->to, 10);
        EXPECT_TRUE(spray.touches(coat));
        EXPECT_EQ(coat->getOpacity(), 255);
        EXPECT_FALSE(arrow->isVisible()) << "picked up, the arrow goes";
        player->up(hint->to);
        player->wait(0.7);
    }
}

// --- fading per move -----------------------------------------------------

// Holds the tool with its working square on `dirt` and rubs; returns the
// move on which `cleared` first holds (0 if never in 120 moves).
int movesUntil(Player& p, const DragTool& tool, const Sprite* dirt,
               const std::function<bool()>& cleared) {
    // Rubs by moving the finger 4 units to either side of the grip, first right, then left, so
    // successive rubs are 8 apart and each is a real move. The finger is still down on return,
    // whether or not the dirt cleared, so the caller must lift it.
    const Vec2 grip = tool.fingerFor(dirt->getPosition());
    p.down(bathroom_test::reachableCentre(tool.sprite()));
    for (int i = 1; i <= 120; ++i) {
        p.move({grip.x + (i % 2 == 0 ? -4.0f : 4.0f), grip.y});
        // Counting moves means something only while each of them rubs the dirt, so a slip is
        // reported. The loop goes on after the report, because ADD_FAILURE does not end the
        // function.
        if (!tool.touches(dirt))
            ADD_FAILURE() << "the working square left the dirt";
        if (cleared())
            return i;
    }
    return 0;
}

TEST_F(BathroomTest, EachDirtClearsOnItsEightyFifthRubAndBurstsOnce) {
    struct Case {
        int closeUp;
        int step;
        int dirt;
    };
    // Dirts whose working square touches nothing else at its finger point.
    const Case cases[] = {{3, 6, 1}, {3, 7, 2}, {2, 3, 1}, {2, 4, 1}, {1, 7, 1}, {1, 7, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("close-up " + std::to_string(c.closeUp) + " step " + std::to_string(c.step) +
                     " dirt " + std::to_string(c.dirt));
        backToHub();
        open(c.closeUp);
        player->playUntil(c.step);
        ASSERT_EQ(player->step(), c.step);
        const DragTool* tool = nullptr;
        Sprite* dirt = nullptr;
        Sprite* partner = nullptr;  // the grime under a foam or water drop
        if (auto* b = player->bathtub()) {
            tool = c.step == 6 ? &b->getTowel() : &b->getBrush();
            dirt = c.step == 6 ? b->getFoam(c.dirt) : b->getDirtSpot(c.dirt);
            partner = c.step == 6 ? b->getTubDirt(c.dirt) : nullptr;
        } else if (auto* t = player->toilet()) {
            tool = c.step == 3 ? &t->getTowel() : &t->getBrush();
            dirt = c.step == 3 ? t->getWaterDrop(c.dirt) : t->getDirtSpot(c.dirt);
            partner = c.step == 3 ? t->getStain(c.dirt) : nullptr;
        } else {
            tool = &player->washbasin()->getBrush();
            dirt = player->washbasin()->getDirtMark(c.dirt);
        }
        const std::size_t before = sparkles();
        std::vector<int> seen;
        // Called after each move, so seen[0] is the opacity after the first rub and seen[83] after
        // the 84th.
        const int clearedOn = movesUntil(*player, *tool, dirt, [&] {
            if (partner) {
                EXPECT_EQ(partner->getOpacity(), dirt->getOpacity()) << "they fall together";
            }
            seen.push_back(dirt->getOpacity());
            return dirt->getOpacity() == 0;
        });
        EXPECT_EQ(clearedOn, 85);
        // Must stay an ASSERT: with fewer entries the next line would read past the end of the
        // vector.
        ASSERT_GE(seen.size(), 84u);
        // Each rub takes 3 from the opacity. 255 - 84 * 3 leaves 3, and the 85th rub brings it to
        // 0. Any other fade per move changes both this number and the 85 above.
        EXPECT_EQ(seen[83], 3) << "84 moves bring it to 3";
        // The brush's dirt bursts once as it clears; the towel's does not.
        EXPECT_EQ(sparkles() - before, partner ? 0u : 1u);
        player->up(tool->fingerFor(dirt->getPosition()));
        player->wait(0.7);
    }
}

TEST_F(BathroomTest, FoamIsLaidAtOnceWhereTheMistLandsAndOnlyThere) {
    open(bathroom_test::kBathtub);
    player->playUntil(5);
    BathRoom_BathTabView* tub = player->bathtub();
    const DragTool& spray = tub->getSpray();
    EXPECT_EQ(spray.sprite()->getOpacity(), 255);
    player->down(spray.home());
    EXPECT_TRUE(spray.isHeld());
    EXPECT_TRUE(tub->getSprayParticles()->isActive());
    player->move(spray.fingerFor(tub->getTubDirt(1)->getPosition()));
    EXPECT_EQ(tub->getFoam(1)->getOpacity(), 255) << "at once, on the first move";
    // Laying foam leaves the grime beneath at full opacity. The two fade together later, under the
    // towel.
    EXPECT_EQ(tub->getTubDirt(1)->getOpacity(), 255);
    // Counts the foams already laid. One move to patch 1 may reach neighbouring patches too, so
    // the check asks for fewer than ten and not for exactly one.
    int foamed = 0;
    for (int i = 1; i <= 10; ++i) foamed += tub->getFoam(i)->getOpacity() == 255;
    EXPECT_LT(foamed, 10);
    // The bottle pumps while it sprays.
    player->wait(0.25);
    EXPECT_EQ(spray.sprite()->getFileName(), "BT_Spray2.png");

    // The toilet's bottle stands mirrored: its mist lands to the left.
    backToHub();
    open(bathroom_test::kToilet);
    player->playUntil(2);
    BathRoom_ToiletView* toilet = player->toilet();
    const DragTool& mirrored = toilet->getSpray();
    EXPECT_EQ(mirrored.sprite()->getScaleX(), -1);
    // The working area has to follow the flip. If it ignored the scale of -1 it would still lie to
    // the right of the bottle, and fingerFor() would send the finger to the wrong side.
    const Rect area = mirrored.workingArea();
    EXPECT_LT(area.getMaxX(), mirrored.sprite()->getPositionX()) << "left of the nozzle";
    player->down(mirrored.home());
    player->move(mirrored.fingerFor(toilet->getStain(1)->getPosition()));
    EXPECT_EQ(toilet->getWaterDrop(1)->getOpacity(), 255);
}

TEST_F(BathroomTest, NoDirtHidesBehindTheShowerButton) {
    open(bathroom_test::kBathtub);
    BathRoom_BathTabView* tub = player->bathtub();
    Sprite* button = tub->getShowerButton();
    for (int i = 1; i <= 10; ++i) {
        // Patches whose box does not meet the button's cannot be hidden by it, so their z-order is
        // of no interest.
        if (!tub->getTubDirt(i)->getBoundingBox().intersectsRect(button->getBoundingBox()))
            continue;
        SCOPED_TRACE("patch " + std::to_string(i));
        // Drawn after the button: a higher z-order, or the same one and
        // added later.
        EXPECT_GT(tub->getTubDirt(i)->getLocalZOrder(), button->getLocalZOrder());
        EXPECT_GT(tub->getFoam(i)->getLocalZOrder(), button->getLocalZOrder());
    }
}

// --- release paths -------------------------------------------------------

TEST_F(BathroomTest, AReleasedObjectFliesHomeInHalfASecondWithTouchOffThenHintsAgain) {
    struct Case {
        int closeUp;
        int step;
        const char* restImage;
    };
    const Case cases[] = {{3, 2, "BT_Toy1.png"},  {3, 3, "BT_Toy2.png"},  {3, 5, "BT_Spray1.png"},
                          {3, 6, "KC_Towel.png"}, {3, 7, "BT_Brush.png"}, {2, 2, "BT_Spray1.png"},
                          {2, 3, "KC_Towel.png"}, {2, 4, "BT_Brush.png"}, {1, 2, "BW_Tool1.png"},
                          {1, 5, "BW_Tool4.png"}, {1, 7, "BT_Brush.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("close-up " + std::to_string(c.closeUp) + " step " + std::to_string(c.step));
        backToHub();
        open(c.closeUp);
        player->playUntil(c.step);
        ASSERT_EQ(player->step(), c.step);
        const DragTool* tool = nullptr;
        if (auto* b = player->bathtub())
            tool = c.step <= 3   ? &b->getToyTool(c.step - 1)
                   : c.step == 5 ? &b->getSpray()
                   : c.step == 6 ? &b->getTowel()
                                 : &b->getBrush();
        else if (auto* t = player->toilet())
            tool = c.step == 2 ? &t->getSpray() : c.step == 3 ? &t->getTowel() : &t->getBrush();
        else
            tool = c.step == 7 ? &player->washbasin()->getBrush()
                               : &player->washbasin()->getItemTool(c.step - 1);
        // The indexes above run one behind the step: steps 2 and 3 of the tub are toys 1 and 2,
        // and steps 2 to 5 of the washbasin are items 1 to 4. Step 7 there is the brush, which is
        // not among the items.
        Sprite* object = tool->sprite();
        const Vec2 home = tool->home();
        // Picked up and dragged to a bare bit of wall, away from its target.
        player->down(bathroom_test::reachableCentre(object));
        ASSERT_TRUE(tool->isHeld());
        player->slide(bathroom_test::reachableCentre(object), {560, 1000}, 6);
        // A held object is lifted to z-order 10, above its rest value of 1, and must drop back to
        // 1 once it is home.
        EXPECT_EQ(object->getLocalZOrder(), 10);
        EXPECT_EQ(object->getPosition(), Vec2(560, 1040)) << "it rides 40 above the finger";
        player->up({560, 1000});
        EXPECT_FALSE(touchLive());
        // 28 frames are about 0.47 s, so the object is still on its way; two more make 0.5 s and
        // it must be exactly home. Touch is back within the following two frames, so nothing can
        // be picked up during the flight.
        frames(28);
        EXPECT_NE(object->getPosition(), home);
        EXPECT_FALSE(touchLive());
        frames(2);
        EXPECT_EQ(object->getPosition(), home);
        EXPECT_EQ(object->getOpacity(), 255);
        EXPECT_EQ(object->getLocalZOrder(), 1);
        EXPECT_EQ(object->getFileName(), c.restImage);
        if (player->bathtub() && c.step == 5) {
            EXPECT_FALSE(player->bathtub()->getSprayParticles()->isActive());
        }
        frames(2);
        EXPECT_TRUE(touchLive());
        frames(15);
        EXPECT_TRUE(hand()->isVisible()) << "the step's hint shows again";
        EXPECT_EQ(player->step(), c.step);
    }
}

TEST_F(BathroomTest, APlacedToyKeepsItsPickedUpPictureAndStaysPut) {
    open(bathroom_test::kBathtub);
    player->playUntil(3);
    BathRoom_BathTabView* tub = player->bathtub();
    Sprite* duck = tub->getToy(1);
    EXPECT_EQ(duck->getPosition(), tub->getToyDrop(1));
    // The value is exact: a placed toy that went back to 255, or kept fading, would fail.
    EXPECT_EQ(duck->getOpacity(), 253);
    EXPECT_EQ(duck->getFileName(), "BT_Toy1_1.png");
    player->dragTo(tub->getToyDrop(1), {300, 300}, 5);
    player->up({300, 300});
    EXPECT_EQ(duck->getPosition(), tub->getToyDrop(1));
    // A release that sent the duck flying would have switched touch off, so live touch shows that
    // the drag never took hold of it.
    EXPECT_TRUE(touchLive());
}

// --- the toilet's litter -------------------------------------------------

TEST_F(BathroomTest, LitterThrownIntoTheBinFallsInAndTheSprayComesAfterTheSecond) {
    open(bathroom_test::kToilet);
    BathRoom_ToiletView* toilet = player->toilet();
    EXPECT_EQ(toilet->getBinDropPoint(), Vec2(687, 213));
    EXPECT_EQ(toilet->getDustbinPart(1)->getOpacity(), 255);
    const Vec2 bin = toilet->getBinDropPoint();

    // Released short of the bin: home in 0.5 s, touch off for 0.55 s.
    Sprite* first = toilet->getLitter(1);
    player->dragTo(toilet->getLitterStart(1), {300, 300}, 6);
    player->up({300, 300});
    EXPECT_FALSE(touchLive());
    frames(30);
    EXPECT_EQ(first->getPosition(), toilet->getLitterStart(1));
    EXPECT_EQ(toilet->getSelectedLitter(), 0);
    EXPECT_FALSE(touchLive());
    // 33 frames in all, which is 0.55 s. The lock outlasts the flight of 30 frames, and touch is
    // still off when the piece has just landed.
    frames(3);
    EXPECT_TRUE(touchLive());

    // Thrown: between the bin's back and front, gone 0.4 s later.
    player->dragTo(toilet->getLitterStart(1), bin - Vec2{0, 40}, 20);
    EXPECT_EQ(first->getLocalZOrder(), 4);
    // The bin takes the piece during the drag, before the finger lifts. Touch is already off here
    // and the release below changes nothing.
    EXPECT_FALSE(touchLive());
    player->up(bin - Vec2{0, 40});
    frames(23);
    EXPECT_EQ(first->getOpacity(), 0);
    EXPECT_EQ(first->getPosition(), kParked);
    EXPECT_EQ(toilet->getSelectedLitter(), 0);
    // The step counter waits for both pieces. After the first it is still 1, with nothing
    // selected, and the hint turns to the second.
    EXPECT_EQ(player->step(), 1);
    frames(15);
    EXPECT_TRUE(touchLive());
    // The hand now points from the other piece to the bin.
    const std::optional<Hint> hint = player->readHint();
    ASSERT_TRUE(hint.has_value());
    EXPECT_LT((hint->from - toilet->getLitterStart(2)).length(), 6.0f);
    EXPECT_EQ(hint->to, bin);

    player->dragTo(toilet->getLitterStart(2), bin - Vec2{0, 40}, 20);
    player->up(bin - Vec2{0, 40});
    player->wait(0.7);
    EXPECT_EQ(player->step(), 2);
    EXPECT_EQ(toilet->getDustbinPart(1)->getPosition(), kParked);
    EXPECT_EQ(toilet->getDustbinPart(2)->getPosition(), kParked);
    EXPECT_EQ(toilet->getSpray().sprite()->getOpacity(), 255);
}

// --- order locks ---------------------------------------------------------

TEST_F(BathroomTest, OnlyTheCurrentStepsObjectReacts) {
    open(bathroom_test::kBathtub);
    BathRoom_BathTabView* tub = player->bathtub();
    // Step 1 belongs to the shower button. The tests try the water and the second toy out of turn
    // first, then the button, to show that the wrong touches did not use up the step.
    player->tap(bathroom_test::reachableCentre(tub->getTubWater()));
    EXPECT_EQ(tub->getTubWater()->getOpacity(), 255) << "the water waits for step 4";
    player->dragTo(tub->getToyStart(2), tub->getToyDrop(2) - Vec2{0, 40}, 10);
    player->up(tub->getToyDrop(2) - Vec2{0, 40});
    EXPECT_EQ(tub->getToy(2)->getPosition(), tub->getToyStart(2));
    player->tapNode(tub->getShowerButton());
    EXPECT_EQ(player->step(), 2);
    EXPECT_FALSE(tub->getShowerWater()->isActive());
    // An ignored touch must be silent as well, so the sound counter has to stay the same along
    // with the step.
    const std::size_t before = taps();
    player->tapNode(tub->getShowerButton());
    EXPECT_EQ(taps(), before) << "a second tap on the button does nothing";
    EXPECT_EQ(player->step(), 2);
    // In step 2 the second toy still does not move.
    player->dragTo(tub->getToyStart(2), tub->getToyDrop(2) - Vec2{0, 40}, 10);
    player->up(tub->getToyDrop(2) - Vec2{0, 40});
    EXPECT_EQ(tub->getToy(2)->getPosition(), tub->getToyStart(2));
    EXPECT_EQ(player->step(), 2);

    backToHub();
    open(bathroom_test::kWashbasin);
    BathRoom_WashbasinView* basin = player->washbasin();
    player->tap(bathroom_test::reachableCentre(basin->getBasinWater()));
    EXPECT_EQ(basin->getBasinWater()->getPosition(), Vec2(254, 481));
    // This point lies on the tap. The first touch shuts the water off and moves to step 2; the
    // same touch repeated below must leave the step alone.
    player->tap({266, 800});
    EXPECT_EQ(player->step(), 2);
    EXPECT_FALSE(basin->getRunningWater()->isActive());
    player->tap({266, 800});
    EXPECT_EQ(player->step(), 2);
    player->dragTo(basin->getItemStart(2), basin->getItemPlace(2) - Vec2{0, 40}, 10);
    player->up(basin->getItemPlace(2) - Vec2{0, 40});
    // Step 2 is the turn of item 1, so item 2 must not react. The wait lets any movement come to
    // an end before the position is compared with the start.
    frames(40);
    EXPECT_EQ(basin->getItem(2)->getPosition(), basin->getItemStart(2));
    EXPECT_EQ(player->step(), 2);
}

TEST_F(BathroomTest, TheToothbrushGoesIntoTheCupAndTheBrushHintPointsAtMarkTwoFirst) {
    open(bathroom_test::kWashbasin);
    player->playUntil(5);
    BathRoom_WashbasinView* basin = player->washbasin();
    EXPECT_EQ(basin->getItem(1)->getPosition(), kParked);
    EXPECT_EQ(basin->getItem(3)->getPosition(), basin->getItemPlace(3));
    EXPECT_EQ(basin->getItem(3)->getFileName(), "BW_FinalTool3.png");
    EXPECT_EQ(basin->getItem(2)->getFileName(), "BW_FinalTool2.png");
    player->playUntil(7);
    const DragTool& brush = basin->getBrush();
    std::optional<Hint> hint = player->readHint();
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->to, brush.fingerFor(basin->getDirtMark(2)->getPosition()));
    // Clean mark 2: the hand moves to mark 1.
    const Vec2 grip = brush.fingerFor(basin->getDirtMark(2)->getPosition());
    // Starts from the brush's home because that is where it can be picked up. The 85 moves that
    // follow are exactly what a mark needs at 3 per rub, and mark 1 stays dirty, so the step does
    // not finish.
    player->down(brush.home());
    for (int i = 0; i < 85; ++i) player->move({grip.x + (i % 2 ? 4.0f : -4.0f), grip.y});
    ASSERT_EQ(basin->getDirtMark(2)->getOpacity(), 0);
    player->up(grip);
    player->wait(0.7);
    hint = player->readHint();
    ASSERT_TRUE(hint.has_value());
    EXPECT_EQ(hint->to, brush.fingerFor(basin->getDirtMark(1)->getPosition()));
}

// --- the popup and finishing ---------------------------------------------

TEST_F(BathroomTest, WithThePopupOpenDragsAndReleasesDoNothing) {
    for (int closeUp : {3, 2, 1}) {
        SCOPED_TRACE("close-up " + std::to_string(closeUp));
        backToHub();
        open(closeUp);
        const int toolStep = closeUp == 3 ? 7 : closeUp == 2 ? 4 : 7;
        player->playUntil(toolStep);
        auto* room = dynamic_cast<toolkit::RoomFrame*>(rt().screen());
        const DragTool& brush = player->bathtub()  ? player->bathtub()->getBrush()
                                : player->toilet() ? player->toilet()->getBrush()
                                                   : player->washbasin()->getBrush();
        player->down(brush.home());
        ASSERT_TRUE(brush.isHeld());
        player->move({300, 300});
        // The popup does not move the brush, it freezes it. The same position must hold after a
        // move, after the release and after 40 more frames, with the brush still counted as held
        // although no finger is down.
        const Vec2 held = brush.sprite()->getPosition();
        rt().back();  // the leave-room popup opens mid-drag
        rt().frame();
        ASSERT_TRUE(room->getSettingPanel()->isPopupOpen());
        player->move({500, 500});
        EXPECT_EQ(brush.sprite()->getPosition(), held) << "the drag does nothing";
        player->up({500, 500});
        EXPECT_TRUE(touchLive()) << "the release does not send it home";
        frames(40);
        EXPECT_EQ(brush.sprite()->getPosition(), held);
        EXPECT_TRUE(brush.isHeld());
        // Closed again, the next touch lets it go home: no dead end.
        player->tapNode(room->getSettingPanel()->getNoButton());
        player->tap({560, 1100});
        // Two frames more than the half second the flight takes.
        frames(32);
        EXPECT_EQ(brush.sprite()->getPosition(), brush.home());
    }
}

TEST_F(BathroomTest, TheMoveThatClearsTheLastDirtFinishesWithTheFingerStillDown) {
    struct Case {
        int closeUp;
        int lastStep;
        const char* screen;
        bool* flag;
    };
    const Case cases[] = {{3, 7, "BathRoom_BathTabView", &isBathTabDone},
                          {2, 4, "BathRoom_ToiletView", &isToiletCleaningDone},
                          {1, 7, "BathRoom_WashbasinView", &isWashBasinDone}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // There is no backToHub() here because each case must end on the hub by itself. The done
        // flags pile up from case to case, which works since each case opens a corner not yet
        // finished.
        ASSERT_NE(player->hub(), nullptr);
        open(c.closeUp);
        player->playUntil(c.lastStep);
        ASSERT_EQ(player->step(), c.lastStep);
        const DragTool* brush = nullptr;
        std::vector<Sprite*> dirts;
        if (auto* b = player->bathtub()) {
            brush = &b->getBrush();
            for (int i = 4; i >= 1; --i) dirts.push_back(b->getDirtSpot(i));
        } else if (auto* t = player->toilet()) {
            brush = &t->getBrush();
            for (int i = 4; i >= 1; --i) dirts.push_back(t->getDirtSpot(i));
        } else {
            brush = &player->washbasin()->getBrush();
            dirts = {player->washbasin()->getDirtMark(2), player->washbasin()->getDirtMark(1)};
        }
        // One drag, the finger never lifted, from dirt to dirt.
        player->down(brush->home());
        // Follows the finger from one dirt to the next, so each slide starts where the last rub
        // left off and the finger is not lifted in between.
        Vec2 at = brush->home();
        for (Sprite* dirt : dirts) {
            const Vec2 grip = brush->fingerFor(dirt->getPosition());
            player->slide(at, grip, 5);
            // Stops at the rub that clears the dirt; 90 leaves room above the 85 needed. Stopping
            // there matters for the last dirt, because the frame number read after the loop must
            // be that of the finishing move.
            for (int i = 0; i < 90 && dirt->getOpacity() != 0; ++i)
                player->move({grip.x + (i % 2 ? 4.0f : -4.0f), grip.y});
            at = grip;
        }
        const std::uint64_t finishedOn = rt().frameNumber();
        EXPECT_TRUE(*c.flag);
        EXPECT_EQ(brush->sprite()->getOpacity(), 253);
        EXPECT_EQ(brush->sprite()->getPosition(), kParked);
        EXPECT_EQ(player->step(), c.lastStep) << "the step counter stays";
        player->up(at);
        EXPECT_TRUE(touchLive()) << "the later release does nothing";
        // The move's own frame counts as the first of the 2 s.
        while (rt().frameNumber() < finishedOn + 118) frames(1);
        EXPECT_EQ(screenName(), c.screen);
        // If the last dirt cleared on frame 1000, the close-up still shows on 1118 and the hub on
        // 1119. Frames 1000 to 1119 are 120, which is 2 s.
        frames(1);
        EXPECT_EQ(screenName(), "BathroomCleaning");
        rt().frame();
    }
    // All three corners are done by now, so this hub is celebrating. The check comes well before
    // its two seconds are over; later the name would be that of room selection.
    EXPECT_EQ(screenName(), "BathroomCleaning");
}

TEST_F(BathroomTest, EveryBathroomScreenWearsTheRoomFrame) {
    // Squashed to 0.8, tall-screen value 70, the settings panel on top;
    // every one carries the hint overlay (the hub's hands pulse on its corners).
    for (int closeUp : {0, 1, 2, 3}) {
        // 0 stands for the hub the loop is already on; the other numbers open a close-up, which is
        // left again at the end of the pass.
        if (closeUp != 0)
            open(closeUp);
        auto* room = dynamic_cast<toolkit::RoomFrame*>(rt().screen());
        ASSERT_NE(room, nullptr);
        SCOPED_TRACE(room->typeName());
        EXPECT_FLOAT_EQ(room->getScaleY(), 0.8f);
        EXPECT_FLOAT_EQ(room->getTallScreenValue(), 70);
        // Above the hint overlay's 100, so the settings panel and its popup are drawn over the
        // pulsing hands.
        EXPECT_EQ(room->getSettingPanel()->getLocalZOrder(), 1000);
        ASSERT_NE(room->getHintHelper(), nullptr);
        EXPECT_EQ(room->getHintHelper()->getLocalZOrder(), 100);
        if (closeUp != 0) {
            player->leaveRoom();
            player->enterBathroom();
        }
    }
}

}  // namespace
