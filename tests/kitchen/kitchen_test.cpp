// The kitchen, played the way a child plays it: taps and drags at real
// positions on the real art, on virtual time.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "rooms/kitchen/kitchen_view.h"
#include "state/game_state.h"
#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "tests/support/quiet_touch.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using kitchen_test::Hint;
using kitchen_test::Player;
using kitchen_test::reachableCentre;
using testing_support::effects;
using testing_support::GameTest;
using testing_support::touchOn;

namespace {

// The exact position the tests expect for things taken out of play, such as used fridge items, a
// finished towel or the mop at the end. It lies far beyond the glass, so a parked sprite can't be
// reached by a touch.
constexpr Vec2 kParked{100000, 100000};
// High on the wall, away from every target: a drag that ends here puts
// nothing away and cleans nothing.
constexpr Vec2 kAway{300, 1090};

// Starts without a set-up of its own: the test launches the game and walks through room selection
// itself, unlike KitchenTest, which begins inside the kitchen.
class KitchenPlaythroughTest : public GameTest {};

// Drives one unbroken run and checks each hint against fixed coordinates before trusting the
// result, so a hand that points elsewhere fails even if the player could still finish the step.
TEST_F(KitchenPlaythroughTest, AChildFollowingTheHandFromTheMainScreenFinishesTheKitchen) {
    launch();
    goToRoomSelection();
    tapSprite("Level_2.png");
    // Stops just short of the one-second delay; the further 0.2 s below crosses it, so a room that
    // opens too early and one that opens too late both fail.
    advance(0.9);
    EXPECT_EQ(screenName(), "Level_screen") << "the room opens one second after the tap";
    advance(0.2);
    ASSERT_EQ(screenName(), "KitchenView");
    EXPECT_FLOAT_EQ(rt().screen()->getScaleY(), 0.8f);
    frames(1);
    Player p(rt());

    // Each row: the screen and step it is at, the hand it shows (a tap when
    // from == to), then the child does what the hand shows.
    struct Row {
        const char* screen;
        int step;
        Vec2 from, to;
        const char* what;
    };
    const Row plan[] = {
        {"KitchenView", 1, {180, 655}, {180, 655}, "tap the fridge door open"},
        {"KitchenView", 2, {343, 568}, {105, 641}, "milk onto the top shelf"},
        {"KitchenView", 3, {373, 564}, {189, 642}, "juice beside it"},
        {"KitchenView", 4, {619, 431}, {99, 410}, "cheese onto the bottom shelf"},
        {"KitchenView", 5, {518, 561}, {139, 528}, "lettuce onto the middle shelf"},
        {"KitchenView", 6, {490, 82}, {588, 517}, "plate from the floor into the sink"},
        {"KitchenView", 7, {452, 424}, {566, 517}, "plate from the table into the sink"},
        {"KitchenView", 8, {314, 230}, {541, 518}, "the last plate into the sink"},
        {"KitchenView", 8, {600, 554}, {600, 554}, "tap the plates in the sink"},
        {"KitchenZoomView", 0, {390, 715}, {390, 715}, "turn the tap on"},
        {"KitchenZoomView", 0, {97, 732}, {389, 368}, "take the brush and scrub"},
        {"KitchenZoomView", 0, {390, 715}, {390, 715}, "turn the tap off"},
        {"KitchenView", 9, {560, 562}, {421, 766}, "the clean plate onto the shelf"},
        {"KitchenView", 10, {533, 464}, {687, 120}, "apple core into the dustbin"},
        {"KitchenView", 10, {70, 179}, {687, 120}, "fish bones into the dustbin"},
        {"KitchenView", 11, {111, 141}, {159, 834}, "towel over the wall"},
        {"KitchenView", 12, {160, 325}, {691, 157}, "mop the puddle by the bin"},
        {"KitchenView", 12, {160, 325}, {244, 203}, "mop the puddle by the fridge"},
    };
    // What each step needs, and each tool while it works, must lie on the
    // glass: looked at as each step begins and after every move.
    testing_support::GlassWatch glass;
    // The callback keeps a reference to glass, which is declared after the player and so is
    // destroyed before it. It is cleared again once the plan has been played.
    p.watchMoves([&] { glass.lookDrawn(rt().screen(), screenName() + " mid-drag"); });
    for (const Row& row : plan) {
        SCOPED_TRACE(row.what);
        glass.look(rt().screen(), std::string(row.what) + ", as it begins");
        ASSERT_EQ(screenName(), row.screen);
        // In the close-up there is no kitchen room and room() gives null, so the 0 in the step
        // column of those rows is a filler that is not compared.
        if (KitchenView* r = p.room()) {
            ASSERT_EQ(r->getStep(), row.step);
        }
        std::optional<Hint> hint;
        // Reads the hand into hint and then carries out what it shows. The returned text goes into
        // the trace, so a failure names the action as well as the row.
        const std::string did = p.playStep(true, &hint);
        ASSERT_TRUE(hint) << "no hand shown";
        EXPECT_NEAR(hint->from.x, row.from.x, 1);
        EXPECT_NEAR(hint->from.y, row.from.y, 1);
        EXPECT_NEAR(hint->to.x, row.to.x, 1);
        EXPECT_NEAR(hint->to.y, row.to.y, 1);
        EXPECT_FLOAT_EQ(hint->rotation, 60);
        // Both ends lie on what the glass shows: a finger can follow.
        for (Vec2 end : {hint->from, hint->to}) {
            // The visible area in design coordinates runs from x 0 to 768 and y -128 to 1152. The
            // dustbin target {687, 120} lies inside; a hint at y 1200 would be out of a finger's
            // reach.
            EXPECT_TRUE(Rect(0, -128, 768, 1280).containsPoint(end)) << end.x << ", " << end.y;
        }
        SCOPED_TRACE(did);
        if (std::string(row.what) == "tap the plates in the sink") {
            EXPECT_EQ(screenName(), "KitchenZoomView");
            EXPECT_FALSE(isKitchenZoomDone);
        }
        // Turning the tap off leaves the close-up for a newly built kitchen. The flag set by the
        // dishes is what lets that new room begin at step 9 instead of step 1.
        if (std::string(row.what) == "turn the tap off") {
            EXPECT_TRUE(isKitchenZoomDone);
            ASSERT_EQ(screenName(), "KitchenView") << "back in a new kitchen";
            EXPECT_EQ(p.room()->getStep(), 9);
        }
    }

    // Problems seen during the run are gathered and reported together here, so one bad frame does
    // not hide the later ones.
    EXPECT_TRUE(glass.clean()) << glass.report();
    p.watchMoves({});
    KitchenView* r = p.room();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isFinished());
    // The mop must have left play by the time the room is finished; the completion effect below is
    // counted to show that the finish ran once.
    EXPECT_EQ(r->getWiper()->getPosition(), kParked);
    const auto completed = effects(r, "ViewCompleted.plist");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]->getPosition(), Vec2(384, 1024));
    EXPECT_EQ(completed[0]->getLocalZOrder(), 100);
    // The last rub was about 0.72 s ago; room selection follows 2 s after it.
    advance(1.1);
    EXPECT_EQ(screenName(), "KitchenView");
    // Together with the time since the last rub this makes about 0.72 + 1.1 + 0.3 = 2.12 s, just
    // past the two-second delay; the check before it was made at about 1.82 s.
    advance(0.3);
    EXPECT_EQ(screenName(), "Level_screen");
    EXPECT_FALSE(isKitchenZoomDone) << "room selection starts every room afresh";
}

// Where a drag must end for a carried object to sit on its place: it rides
// 40 above the finger (the clean plate 60).
Vec2 fingerFor(int step, Vec2 target) {
    // The clean plate's place is {421, 826}, so in step 9 the finger must end at {421, 766}, the
    // same point the hand shows in the playthrough's plan.
    return {target.x, target.y - (step == 9 ? 60.0f : 40.0f)};
}

// Puts each test inside a fresh kitchen and maps step numbers to the objects they use, so tests
// can loop over steps. A step number is the key throughout: inPlay gives its object, homeOf where
// that object returns to, and held whether it has been picked up.
class KitchenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<Player>(rt());
        player->enterKitchen();
        ASSERT_EQ(screenName(), "KitchenView");
        // Drops the sounds made while launching and entering, so what a test counts later comes
        // from its own touches.
        rt().audio().clearEffects();
    }
    // Asks the player each time because the room does not last: coming back from the dishes builds
    // a new KitchenView. A pointer fetched before playUntil crosses from step 8 to 9 must not be
    // used afterwards. The result is null while another screen is up.
    KitchenView* room() const { return player->room(); }
    Sprite* hand() const { return room()->getHintHelper()->getHand(0); }

    // The object a step works with: the fridge door, the item or plate to
    // carry, the first waste food still lying, the towel or the mop.
    Sprite* inPlay(int step) const {
        // Steps 2 to 5 carry fridge items 1 to 4 and steps 6 to 8 carry dirty plates 1 to 3, hence
        // the offsets: step 4 gives item 3, step 7 gives plate 2.
        KitchenView* r = room();
        if (step == 1)
            return r->getFridgeDoor();
        if (step >= 2 && step <= 5)
            return r->getFridgeItem(step - 1);
        if (step >= 6 && step <= 8)
            return r->getDirtyPlate(step - 5);
        if (step == 9)
            return r->getCleanPlate();
        // A piece that has dropped into the bin has opacity 0, so the choice moves on to piece 2.
        // During its fall piece 1 has opacity 253 and is passed over as well.
        if (step == 10)
            return r->getWasteFood(r->getWasteFood(1)->getOpacity() == 255 ? 1 : 2);
        return step == 11 ? r->getTowel() : r->getWiper();
    }
    // Meant for steps 2 to 12. The fridge door is not carried and has no home; step 1 would fall
    // through to the mop's.
    Vec2 homeOf(int step) const {
        KitchenView* r = room();
        if (step >= 2 && step <= 5)
            return r->getFridgeItemHome(step - 1);
        if (step >= 6 && step <= 8)
            return r->getDirtyPlateHome(step - 5);
        if (step == 9)
            return r->getCleanPlateHome();
        // Goes by the selected piece, not by opacity as inPlay does. With nothing selected it
        // gives piece 1, so for piece 2 it has to be asked while that piece is held.
        if (step == 10)
            return r->getWasteFoodHome(r->getSelectedWasteFood() == 2 ? 2 : 1);
        return step == 11 ? r->getTowelHome() : r->getWiperHome();
    }
    // The room keeps an object's state in its opacity: 255 at rest, 254 picked up, 253 put in its
    // place. Waste food stays at 255 when picked up, so for step 10 the selected piece's number is
    // asked instead.
    bool held(int step) const {
        if (step == 10)
            return room()->getSelectedWasteFood() != 0;
        return inPlay(step)->getOpacity() == 254;
    }
    // Every object a child could touch in the kitchen.
    std::vector<Sprite*> everything() const {
        KitchenView* r = room();
        std::vector<Sprite*> all = {r->getFridgeDoor(), r->getCleanPlate(), r->getTowel(),
                                    r->getWiper()};
        for (int i = 1; i <= 4; ++i) all.push_back(r->getFridgeItem(i));
        for (int i = 1; i <= 3; ++i) all.push_back(r->getDirtyPlate(i));
        for (int i = 1; i <= 2; ++i) all.push_back(r->getWasteFood(i));
        return all;
    }

    std::unique_ptr<Player> player;
};

// The step number lags behind the placing here: it stays 5 until the door has shut. The touches
// made in that gap check that neither the old step nor the next one answers.
TEST_F(KitchenTest, TheFourthItemClosesTheFridgeHalfASecondLaterAndOnlyThenThePlatesBegin) {
    player->playUntil(5);
    KitchenView* r = room();
    ASSERT_EQ(r->getStep(), 5);
    EXPECT_EQ(r->getFridgeDoor()->getOpacity(), 0) << "open since step 1";
    const Vec2 finger = fingerFor(5, r->getFridgePlace(4));
    // dragTo leaves the finger down, so the checks that follow show that the item snaps into place
    // during the move and does not wait for the release.
    player->dragTo(reachableCentre(r->getFridgeItem(4)), finger, 20);
    Sprite* item = r->getFridgeItem(4);
    EXPECT_EQ(item->getOpacity(), 253);
    EXPECT_EQ(item->getPosition(), r->getFridgePlace(4));
    EXPECT_EQ(item->getLocalZOrder(), 1) << "behind the door (z-order 2)";
    // Moving on over the placed item puts it in no second time: no second
    // burst, no second closing of the door.
    const auto placedSparkles = sparkles();
    player->slide(finger, {finger.x + 10, finger.y}, 5);
    EXPECT_EQ(sparkles(), placedSparkles);
    player->up(finger);
    EXPECT_EQ(r->getStep(), 5);

    // Nothing reacts while the door waits: not the placed item, not a plate.
    const auto tapsBefore = taps();
    // Both touches, on the placed item and on the first plate, are covered by the one comparison
    // of taps below, since either would add a tap sound if it were accepted.
    player->tap(r->getFridgePlace(4));
    player->dragTo(reachableCentre(r->getDirtyPlate(1)), kAway, 5);
    player->up(kAway);
    EXPECT_EQ(taps(), tapsBefore);
    EXPECT_EQ(r->getDirtyPlate(1)->getPosition(), r->getDirtyPlateHome(1));
    EXPECT_FALSE(hand()->isVisible()) << "no plate hint before the door closes";

    // The slide, tap and drag above have already used up part of the half second, so 0.3 s more is
    // enough for the door to shut.
    player->wait(0.3);
    EXPECT_EQ(r->getFridgeDoor()->getOpacity(), 255);
    EXPECT_EQ(r->getStep(), 6);
    // Waits well past the delay again, so that a second closing left over from moving across the
    // placed item would have time to show.
    player->wait(1.0);
    EXPECT_EQ(r->getStep(), 6) << "the door closed once";
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->from.x, 490, 1);
    EXPECT_NEAR(hint->from.y, 82, 1);
}

// The steps run in rising order on one game, because playUntil continues from wherever the kitchen
// stands. Each round ends with the object at rest, ready for the next.
TEST_F(KitchenTest, OnlyTheObjectOfTheStepReacts) {
    for (int step : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        SCOPED_TRACE("step " + std::to_string(step));
        player->playUntil(step);
        KitchenView* r = room();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->getStep(), step);
        Sprite* live = inPlay(step);
        auto reacts = [&](Sprite* s) {
            // In step 10 either piece may be picked up first, so both count as reacting while they
            // still lie there, although inPlay names just one of them.
            if (step == 10)
                return (s == r->getWasteFood(1) || s == r->getWasteFood(2)) &&
                       s->getOpacity() == 255;
            return s == live;
        };
        const std::vector<Sprite*> all = everything();
        // Records the sprites before the wrong touches; expectUnchanged then catches a sprite that
        // changed without making a tap sound.
        const testing_support::SpriteStates before(all);

        for (Sprite* s : all) {
            if (reacts(s) || !kitchen_test::onScreen(s))
                continue;
            // A point on it that lies on nothing that may react.
            const std::optional<Vec2> probe = testing_support::quietPointOn(s, all, reacts);
            // An object covered by reacting ones has no point to probe without touching them too,
            // so it is skipped for this step.
            if (!probe)
                continue;
            const auto tapsBefore = taps();
            // A short drag rather than a tap: an object picked up by mistake would follow the
            // finger and show up in the recorded states.
            player->dragTo(*probe, {probe->x + 30, probe->y + 30}, 3);
            player->up({probe->x + 30, probe->y + 30});
            EXPECT_EQ(taps(), tapsBefore) << s->getFileName() << " reacted";
            EXPECT_EQ(r->getSelectedWasteFood(), 0) << s->getFileName();
            // Letting go of a held object turns touch off while it flies home. A release with
            // nothing held must not do that, or a stray tap would block the room.
            EXPECT_TRUE(touchOn()) << s->getFileName() << ": a release with nothing held";
        }
        before.expectUnchanged();
        EXPECT_EQ(r->getStep(), step);
        // And the object of the step does react.
        const auto tapsBefore = taps();
        player->tap(reachableCentre(live));
        EXPECT_EQ(taps(), tapsBefore + 1) << live->getFileName();
        // From step 2 on, the tap picks the object up and drops it at once; 0.7 s outlasts the
        // flight home and the 0.55 s touch hold. In step 1 it gives the door time to open.
        player->wait(0.7);
        if (step == 1) {
            const auto again = taps();
            player->tap(reachableCentre(live));
            EXPECT_EQ(taps(), again) << "the open door does not react again";
            EXPECT_EQ(r->getStep(), 2);
        }
    }
}

TEST_F(KitchenTest, LetGoBeforeItsPlaceAnObjectFliesHomeAndRestsAtItsZOrder) {
    // The rides value is the height of the object above the finger: milk held at {300, 1090}
    // stands at {300, 1130}, while the mop, with 0, sits on the finger. restZ is the z-order it
    // must return to from the 10 it has while carried.
    struct Case {
        int step;
        int restZ;
        float rides;
        const char* what;
    };
    const Case cases[] = {
        {2, 3, 40, "milk"},    {3, 3, 40, "juice"},       {4, 4, 40, "cheese"},
        {5, 4, 40, "lettuce"}, {6, 4, 40, "plate 1"},     {7, 4, 40, "plate 2"},
        {8, 4, 40, "plate 3"}, {9, 5, 60, "clean plate"}, {10, 4, 40, "apple core"},
        {11, 5, 40, "towel"},  {12, 5, 0, "mop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->playUntil(c.step);
        KitchenView* r = room();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->getStep(), c.step);
        Sprite* object = inPlay(c.step);
        const auto tapsBefore = taps();
        // Away from its place: the clean plate's shelf lies on the way up.
        const Vec2 away = c.step == 9 ? Vec2{700, 250} : kAway;
        player->dragTo(reachableCentre(object), away, 10);
        // One tap sound for the whole drag, however many moves it takes: it belongs to the
        // pick-up.
        EXPECT_EQ(taps(), tapsBefore + 1);
        EXPECT_TRUE(held(c.step));
        EXPECT_FALSE(hand()->isVisible()) << "picking up hides the hint";
        EXPECT_NEAR(object->getPosition().x, away.x, 0.01);
        EXPECT_NEAR(object->getPosition().y, away.y + c.rides, 0.01);
        EXPECT_EQ(object->getLocalZOrder(), 10);
        // Read while the object is still held, since for waste food the answer depends on which
        // piece is selected.
        const Vec2 home = homeOf(c.step);

        player->up(away);
        EXPECT_FALSE(touchOn()) << "no touch while it flies home";
        EXPECT_EQ(object->getOpacity(), c.step >= 11 ? 254 : 255)
            << "carried things are touchable again at once, tools once home";
        // The times bracket the flight: at 0.4 s the object is still moving, at 0.5 s it is home
        // but touch is still off, and at 0.55 s touch is back.
        player->wait(0.4);
        EXPECT_NE(object->getPosition(), home) << "still on its way";
        player->wait(0.1);
        EXPECT_EQ(object->getPosition(), home);
        EXPECT_EQ(object->getLocalZOrder(), c.restZ);
        EXPECT_FALSE(touchOn()) << "touch is held off for 0.55 s";
        player->wait(0.05);
        EXPECT_TRUE(touchOn());
        EXPECT_FALSE(held(c.step));
        EXPECT_EQ(object->getOpacity(), 255);
        EXPECT_EQ(r->getStep(), c.step);
        const auto hint = player->readHint();
        ASSERT_TRUE(hint) << "the step's hint is shown again";
        EXPECT_TRUE(object->getBoundingBox().containsPoint(hint->from))
            << "the hand starts on the object";
    }
}

TEST_F(KitchenTest, TheLeaveRoomPopupBlocksDragsAndReleases) {
    // One step for each kind of carried object: fridge item, dirty plate, clean plate, waste food,
    // towel and mop.
    for (int step : {2, 6, 9, 10, 11, 12}) {
        SCOPED_TRACE("step " + std::to_string(step));
        player->playUntil(step);
        KitchenView* r = room();
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->getStep(), step);
        Sprite* object = inPlay(step);
        const Vec2 home = homeOf(step);
        const Vec2 grab = reachableCentre(object);
        player->down(grab);
        ASSERT_TRUE(held(step));
        // The object is already held when the popup opens, which is the hard case: the room still
        // has something to let go of, but the release will be kept from it.
        rt().back();
        frames(1);
        ASSERT_TRUE(r->getSettingPanel()->isPopupOpen());
        // Taken after the popup is open, so the comparison covers just the moves made under it.
        const Vec2 at = object->getPosition();
        player->slide(grab, kAway, 6);
        EXPECT_EQ(object->getPosition(), at) << "the popup holds the drag";
        player->up(kAway);
        EXPECT_TRUE(touchOn()) << "the release did not reach the room";
        // A release that got through would have started the flight home, which would show up as a
        // running action on the object.
        EXPECT_EQ(object->getNumberOfRunningActions(), 0u) << "nothing flies home";
        EXPECT_TRUE(held(step));

        // No closes it; that tap reaches the room as an ordinary touch and
        // its release lets go of what was held.
        player->tapNode(r->getSettingPanel()->getNoButton());
        EXPECT_FALSE(r->getSettingPanel()->isPopupOpen());
        // Outlasts the half-second flight and the 0.55 s hold, so position, state and touch can be
        // checked at rest.
        player->wait(0.6);
        EXPECT_EQ(object->getPosition(), home);
        EXPECT_FALSE(held(step));
        EXPECT_TRUE(touchOn());
    }
}

// The last plate goes through one more state than the others: 253 when it lies in the sink and 252
// once tapped. That last value is what tells a first tap from a second.
TEST_F(KitchenTest, TheThirdPlateWaitsInTheSinkForATapThatOpensTheDishesOnce) {
    player->playUntil(8);
    KitchenView* r = room();
    ASSERT_EQ(r->getStep(), 8);
    Sprite* plate = r->getDirtyPlate(3);
    const Vec2 finger = fingerFor(8, r->getSinkPlace(3));
    player->dragTo(reachableCentre(plate), finger, 20);
    const auto placedSparkles = sparkles();
    player->slide(finger, {finger.x - 10, finger.y}, 5);
    EXPECT_EQ(sparkles(), placedSparkles) << "a placed plate is not placed again";
    player->up(finger);
    EXPECT_EQ(plate->getOpacity(), 253);
    EXPECT_EQ(plate->getPosition(), r->getSinkPlace(3));
    EXPECT_EQ(r->getStep(), 8) << "the step stays until the tap";
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(r->getDirtyPlate(i)->getLocalZOrder(), 1) << "under the sink's rim";
    }
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->from, hint->to) << "a tap hint";
    EXPECT_NEAR(hint->to.x, 600, 1);
    EXPECT_NEAR(hint->to.y, 554, 1);
    EXPECT_TRUE(plate->getBoundingBox().containsPoint(hint->to)) << "the hand is on the plate";

    const auto tapsBefore = taps();
    player->tap(hint->to);
    EXPECT_EQ(plate->getOpacity(), 252);
    EXPECT_EQ(taps(), tapsBefore + 1);
    // The second tap falls inside the delay before the close-up opens. The screen must still
    // change about half a second after the first tap, so a second tap that restarted the delay
    // would fail the checks below.
    player->wait(0.2);
    player->tap(hint->to);
    EXPECT_EQ(taps(), tapsBefore + 1) << "a second tap does nothing";
    player->wait(0.2);
    EXPECT_EQ(screenName(), "KitchenView");
    player->wait(0.1);
    EXPECT_EQ(screenName(), "KitchenZoomView");
    EXPECT_FALSE(isKitchenZoomDone);
}

TEST_F(KitchenTest, BackFromTheDishesTheKitchenGoesOnWithTheCleanPlate) {
    player->playUntil(9);
    // Fetched after playUntil, because the room that was left for the dishes has been replaced by
    // this one.
    KitchenView* r = room();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(isKitchenZoomDone);
    EXPECT_EQ(r->getStep(), 9);
    EXPECT_EQ(r->getFridgeDoor()->getOpacity(), 255) << "the fridge is closed";
    // The new room starts in the middle of the work: things used in steps 1 to 8 are out of play
    // from the beginning rather than lying at their homes.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(r->getFridgeItem(i)->getPosition(), kParked);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(r->getDirtyPlate(i)->getPosition(), kParked);
    EXPECT_EQ(r->getCleanPlate()->getPosition(), Vec2(560, 562));
    EXPECT_EQ(r->getCleanPlate()->getOpacity(), 255);
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->from.x, 560, 1);
    EXPECT_NEAR(hint->from.y, 562, 1);

    // The plate shrinks onto the shelf and stays in front.
    const Vec2 finger = fingerFor(9, r->getCleanPlatePlace());
    player->dragTo(hint->from, finger, 20);
    Sprite* plate = r->getCleanPlate();
    EXPECT_EQ(plate->getOpacity(), 253);
    EXPECT_EQ(plate->getPosition(), Vec2(421, 826));
    EXPECT_FLOAT_EQ(plate->getScale(), 0.8f);
    // Fridge items and dirty plates drop to z-order 1 when placed, but the clean plate keeps the
    // 10 it had while carried.
    EXPECT_EQ(plate->getLocalZOrder(), 10);
    player->up(finger);
    // The step moves on with the placing, without a tap or a wait, and the two dustbin parts
    // become visible with it.
    EXPECT_EQ(r->getStep(), 10);
    EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), 255);
    EXPECT_EQ(r->getDustbinPart(2)->getOpacity(), 255);
}

TEST_F(KitchenTest, WasteFoodFallsSpinningBetweenTheBinPartsAndTheBinGoesAfterTheSecond) {
    player->playUntil(10);
    KitchenView* r = room();
    ASSERT_EQ(r->getStep(), 10);
    // The parts leave z-order 11 free between them for the falling piece, so it drops in front of
    // one part and behind the other.
    EXPECT_EQ(r->getDustbinPart(1)->getLocalZOrder(), 10);
    EXPECT_EQ(r->getDustbinPart(2)->getLocalZOrder(), 12);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("piece " + std::to_string(n));
        Sprite* piece = r->getWasteFood(n);
        const Vec2 from = reachableCentre(piece);
        const Vec2 mouth{687, 120};
        Vec2 finger = from;
        player->down(from);
        EXPECT_EQ(r->getSelectedWasteFood(), n);
        EXPECT_EQ(piece->getOpacity(), 255) << "a selected piece keeps its opacity";
        // The room catches the piece somewhere along the way and turns touch off, which ends the
        // loop before all the moves are made. The last point is kept in finger so that the release
        // happens where the finger really is.
        for (int i = 1; i <= 20 && touchOn(); ++i) {
            const float t = static_cast<float>(i) / 20;
            finger = {from.x + (mouth.x - from.x) * t, from.y + (mouth.y - from.y) * t};
            player->move(finger);
        }
        EXPECT_FALSE(touchOn()) << "nothing may touch it while it falls";
        EXPECT_EQ(piece->getOpacity(), 253);
        EXPECT_EQ(piece->getLocalZOrder(), 11);
        player->up(finger);
        player->wait(0.3);
        // At 0.3 s the piece has reached the bottom of its fall but is still visible. By 0.4 s it
        // has vanished with a burst and the selection is cleared, and by 0.6 s touch is back.
        EXPECT_EQ(piece->getPosition(), Vec2(687, 110));
        EXPECT_EQ(piece->getOpacity(), 253);
        const auto sparklesBefore = sparkles();
        player->wait(0.1);
        EXPECT_EQ(piece->getOpacity(), 0);
        EXPECT_EQ(sparkles(), sparklesBefore + 1);
        EXPECT_EQ(r->getSelectedWasteFood(), 0);
        player->wait(0.2);
        EXPECT_TRUE(touchOn());
        EXPECT_EQ(r->getStep(), n == 1 ? 10 : 11);
        // The bin has to stay for the second piece, so it disappears when step 10 ends and not
        // after the first piece.
        const std::uint8_t bin = n == 1 ? 255 : 0;
        EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), bin);
        EXPECT_EQ(r->getDustbinPart(2)->getOpacity(), bin);
        if (n == 1) {
            const auto hint = player->readHint();
            ASSERT_TRUE(hint);
            EXPECT_NEAR(hint->from.x, 70, 1) << "now from the second piece";
            EXPECT_NEAR(hint->from.y, 179, 1);
        }
    }
    EXPECT_EQ(r->getTowel()->getOpacity(), 255);
}

TEST_F(KitchenTest, DirtFadesThreePerMoveUnderTheTowelAndTheMopsHead) {
    struct Case {
        int step;
        int dust;  // 0: the wall; 1, 2: the puddles
        const char* what;
    };
    // Puddle 2 comes first so that puddle 1 is the last dirt in the room. Both belong to step 12,
    // so the second playUntil(12) finds the kitchen already there.
    const Case cases[] = {{11, 0, "wall dust under the towel"},
                          {12, 2, "puddle 2 under the mop's head"},
                          {12, 1, "puddle 1, the last dirt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->playUntil(c.step);
        KitchenView* r = room();
        ASSERT_EQ(r->getStep(), c.step);
        Sprite* dirt = c.dust == 0 ? r->getWallDust() : r->getWaterDust(c.dust);
        const Vec2 finger = c.step == 11 ? r->towelFingerFor(dirt->getPosition())
                                         : r->wiperFingerFor(dirt->getPosition());
        Sprite* tool = inPlay(c.step);
        player->down(reachableCentre(tool));
        if (c.step == 12) {
            // The mop's picture over the puddle does nothing: only its head
            // wipes, 80 to 150 left of and below the finger.
            const Vec2 onImage{dirt->getPosition().x - 40, dirt->getPosition().y - 40};
            player->move(onImage);
            // Shows that the pictures do overlap, so the unchanged opacity below means something.
            // If the overlap counted, the six moves would have taken 18 off and left 237.
            ASSERT_TRUE(tool->getBoundingBox().intersectsRect(dirt->getBoundingBox()));
            for (int k = 0; k < 5; ++k) player->move(onImage);
            EXPECT_EQ(dirt->getOpacity(), 255);
        }
        const auto before = sparkles();
        for (int k = 1; k <= 85; ++k) {
            // The finger swings 6 to either side so that each call is a real movement while the
            // tool stays over the dirt.
            player->move({finger.x + (k % 2 ? -6.0f : 6.0f), finger.y});
            if (c.step == 11 && k == 85)
                break;
            // Opacity starts at 255 and each move takes 3: 252 after the first, 3 after the 84th,
            // and 0 after the 85th, since 85 * 3 = 255.
            const int expected = k < 85 ? 255 - 3 * k : 0;
            ASSERT_EQ(dirt->getOpacity(), expected) << "after move " << k;
        }
        EXPECT_EQ(dirt->getOpacity(), 0);
        const bool last = c.dust == 1;
        // One burst as it clears (and the room-completed effect's, last).
        EXPECT_EQ(sparkles(), before + (last ? 2 : 1));
        if (c.step == 11) {
            EXPECT_EQ(r->getStep(), 12) << "the towel's step ends at once";
            EXPECT_EQ(tool->getPosition(), kParked);
            EXPECT_EQ(tool->getOpacity(), 253);
        }
        if (last) {
            EXPECT_TRUE(r->isFinished()) << "the move that clears the last puddle finishes";
            EXPECT_EQ(tool->getPosition(), kParked);
            for (int k = 0; k < 5; ++k) player->move(finger);
            EXPECT_EQ(effects(r, "ViewCompleted.plist").size(), 1u) << "finished once";
        }
        player->up(finger);
        // The towel is parked when its step ends and the mop when the room is finished, so a
        // release then has nothing to send home and touch stays on. After puddle 2 the mop is
        // still held and its flight turns touch off.
        EXPECT_EQ(touchOn(), c.step == 11 || last)
            << "a release after the step ended does nothing; the mop, still needed, flies home";
        player->wait(0.7);
    }
}

// finishKitchen is given the runtime but not the test's player, so it has to work out from the
// game itself what is open, held or moving.
TEST_F(KitchenTest, TheFinishingPlayerFinishesFromAwkwardStates) {
    // Each row leaves the kitchen or its close-up in a state a random child
    // could leave it in; the player must still finish the kitchen.
    struct Row {
        const char* what;
        std::function<void(Player&)> leave;
    };
    const Row rows[] = {
        {"the popup open over a held fridge item",
         [this](Player& p) {
             p.playUntil(3);
             p.down(reachableCentre(p.room()->getFridgeItem(2)));
             p.slide(reachableCentre(p.room()->getFridgeItem(2)), {500, 900}, 4);
             rt().back();
             rt().frame();
             // This release comes while the popup is open and does not reach the room, so the item
             // stays held with no finger on the glass.
             p.up({500, 900});
         }},
        {"the close-up with the brush held under the popup",
         [this](Player& p) {
             p.enterCloseUp();
             p.playStep(false);  // the tap on
             KitchenZoomView* z = p.zoom();
             p.down(reachableCentre(z->getBrush()));
             rt().back();
             rt().frame();
             p.up({400, 400});
         }},
        {"a piece of waste food in the air",
         [this](Player& p) {
             p.playUntil(10);
             KitchenView* r = p.room();
             // No release and no wait follow, so the finishing player takes over while the piece
             // is still falling and touch is off.
             p.dragTo(reachableCentre(r->getWasteFood(1)), {687, 120}, 20);
         }},
        {"the mop held, the finger still down",
         [this](Player& p) {
             p.playUntil(12);
             p.dragTo(reachableCentre(p.room()->getWiper()), {500, 500}, 5);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A finished kitchen ends in room selection, so each row has to enter the kitchen again
        // before it sets up its state.
        player->enterKitchen();
        row.leave(*player);
        std::string log;
        EXPECT_TRUE(kitchen_test::finishKitchen(rt(), &log)) << log;
        EXPECT_EQ(screenName(), "Level_screen");
    }
}

TEST_F(KitchenTest, EveryTapHintEndsWellInsideItsTargetAndATapNearTheFingertipWorks) {
    // setUp runs again for each offset, because the tap under test uses up the state it needs. It
    // therefore starts by entering the kitchen afresh rather than relying on where the last round
    // ended.
    struct Case {
        const char* what;
        // Brings the game to the hint; returns what the hand points at.
        std::function<Node*()> setUp;
        // Not a plain query: where the tap leads to another screen it also runs the clock 0.6 s to
        // let the change happen, so it is called once, right after the tap.
        std::function<bool()> happened;
    };
    const Case cases[] = {
        {"the fridge door",
         [&]() -> Node* {
             player->enterKitchen();
             return room()->getFridgeDoor();
         },
         [&] { return room() && room()->getStep() == 2; }},
        {"the plates in the sink",
         [&]() -> Node* {
             player->enterKitchen();
             player->playUntil(8);
             player->playStep(true);  // the last plate into the sink
             return room()->getDirtyPlate(3);
         },
         [&] {
             advance(0.6);
             return screenName() == "KitchenZoomView";
         }},
        {"the close-up's tap, on",
         [&]() -> Node* {
             player->enterKitchen();
             player->enterCloseUp();
             return player->zoom()->getTap(2);
         },
         [&] { return player->zoom() && player->zoom()->getTap(2)->getOpacity() == 254; }},
        {"the close-up's tap, off",
         [&]() -> Node* {
             player->enterKitchen();
             player->enterCloseUp();
             // Plays the washing until the tap's opacity is 253, when it waits to be turned off.
             // The test comes before each step, so the loop stops short of turning it off and
             // leaving the close-up. The limit of ten ends the loop if the washing gets stuck.
             for (int i = 0; i < 10 && player->zoom()->getTap(2)->getOpacity() != 253; ++i)
                 player->playStep(false);
             return player->zoom()->getTap(2);
         },
         [&] {
             advance(0.6);
             return screenName() == "KitchenView";
         }},
    };
    for (const Case& c : cases) {
        for (const testing_support::TapOffset& o : testing_support::kTapOffsets) {
            SCOPED_TRACE(std::string(c.what) + ", " + o.what);
            Node* target = c.setUp();
            ASSERT_NE(target, nullptr);
            const std::optional<Hint> hint = player->readHint();
            ASSERT_TRUE(hint.has_value());
            // Equal ends mark a tap hint; a drag hint would have no single point to tap.
            ASSERT_EQ(hint->from, hint->to) << "a pulsing hand";
            EXPECT_GE(testing_support::glassMargin(target, hint->to),
                      testing_support::kTapHintMargin);
            // The offsets are given for the glass, so they are converted for the current screen
            // before being added to the hint, which is in the screen's own coordinates.
            player->tap(hint->to + testing_support::layerOffset(rt().screen(), o.offset));
            EXPECT_TRUE(c.happened()) << "the tap did nothing";
        }
    }
}

}  // namespace
