// The bedroom, played the way a child plays it: taps and drags at real
// positions on the real art, on virtual time.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "rooms/living/bedroom_cleaning.h"
#include "state/game_state.h"
#include "tests/bedroom/bedroom_player.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "tests/support/quiet_touch.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using bedroom_test::centreOf;
using bedroom_test::Hint;
using bedroom_test::Player;
using bedroom_test::reachableCentre;
using testing_support::effects;
using testing_support::GameTest;
using testing_support::touchOn;

namespace {

// Where the tests expect the room to move pieces it has finished with: the basketed cloths, the
// two basket parts and the dirt mover and vacuum after their last rub. Positions are compared with
// it exactly, so it must match the room's own value.
constexpr Vec2 kParked{100000, 100000};
// Mid-wall, away from every target: a drag that ends here puts nothing away
// and cleans nothing.
constexpr Vec2 kAway{384, 1000};

// How many of the fourteen tasks are done: clothes in the basket, clean
// dirt, litter thrown away.
int tasksDone(const BedRoomCleaning* r) {
    // A lying cloth has opacity 255 and one in the basket 254, which it keeps after the basket is
    // gone, so cloths still count in later steps. Dirt and litter count at exactly 0, so a
    // half-rubbed patch is not done. The loops add up to 3 + 4 + 2 + 2 + 3 = 14.
    int done = 0;
    for (int i = 1; i <= 3; ++i) done += r->getCloth(i)->getOpacity() == 254;
    for (int i = 1; i <= 4; ++i) done += r->getDustPatch(i)->getOpacity() == 0;
    for (int i = 1; i <= 2; ++i) done += r->getLitter(i)->getOpacity() == 0;
    for (int i = 1; i <= 2; ++i) done += r->getWaterStain(i)->getOpacity() == 0;
    for (int i = 1; i <= 3; ++i) done += r->getDustSpot(i)->getOpacity() == 0;
    return done;
}

// The sum of every dirt sprite's opacity: falls with each rub.
int dirtLeft(const BedRoomCleaning* r) {
    // Cloths and litter are left out, since their opacity marks a state and does not fall with
    // rubbing.
    int sum = 0;
    for (int i = 1; i <= 4; ++i) sum += r->getDustPatch(i)->getOpacity();
    for (int i = 1; i <= 2; ++i) sum += r->getWaterStain(i)->getOpacity();
    for (int i = 1; i <= 3; ++i) sum += r->getDustSpot(i)->getOpacity();
    return sum;
}

class BedroomTest : public GameTest {
  protected:
    // The sound record is emptied last, so what launching and entering the room played is not in
    // it when a test begins. A failed assertion here keeps the test body from running, so the
    // bodies can use room() without checking it first.
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<Player>(rt());
        player->enterBedroom();
        ASSERT_EQ(screenName(), "BedRoomCleaning");
        rt().audio().clearEffects();
    }
    // Looked up on each call and null on any other screen. The helpers below use the result
    // unchecked, so call them only while the bedroom runs, and fetch the room again after leaving
    // and coming back.
    BedRoomCleaning* room() const { return player->room(); }
    Sprite* hand() const { return room()->getHintHelper()->getHand(0); }

    // The object a step's drag starts on: the first lying cloth or litter
    // piece, or the step's tool.
    Sprite* inPlay(int step) const {
        // Opacity 255 is what marks a piece as still lying there. With cloth 1 in the basket (254)
        // and cloth 2 untouched (255), step 1 gives cloth 2.
        BedRoomCleaning* r = room();
        switch (step) {
            case 1:
                for (int i = 1; i <= 3; ++i)
                    if (r->getCloth(i)->getOpacity() == 255)
                        return r->getCloth(i);
                // All three cloths are already in the basket, which happens while the full basket
                // waits for step 2 to begin.
                return nullptr;
            case 2:
                return r->getDirtMover();
            case 3:
                for (int i = 1; i <= 2; ++i)
                    if (r->getLitter(i)->getOpacity() == 255)
                        return r->getLitter(i);
                return nullptr;
            case 4:
                return r->getWiper();
            default:
                return r->getVacuum();
        }
    }
    // Where a released object flies back to.
    Vec2 homeOf(Sprite* s) const {
        // Matches by pointer, and whatever is not a cloth, a litter piece, the dirt mover or the
        // wiper gets the vacuum's home. Pass only objects that inPlay can return.
        BedRoomCleaning* r = room();
        for (int i = 1; i <= 3; ++i)
            if (s == r->getCloth(i))
                return r->getClothPoint(i);
        for (int i = 1; i <= 2; ++i)
            if (s == r->getLitter(i))
                return r->getLitterPoint(i);
        if (s == r->getDirtMover())
            return r->getDirtMoverHome();
        return s == r->getWiper() ? r->getWiperHome() : r->getVacuumHome();
    }
    // Whether the object is picked up or selected.
    bool held(Sprite* s) const {
        // Cloths and litter need the selected number, because opacity 254 on a cloth means it is
        // in the basket. Numbers start at 1 and 0 means nothing is selected, so 0 is ruled out
        // before it is used as an index. A tool shows the same thing by its opacity: 255 at rest,
        // 254 in the hand. The step is read from the room, so ask about a piece of the current
        // step.
        BedRoomCleaning* r = room();
        const int sel = r->getSelectedPiece();
        if (r->getStep() == 1)
            return sel != 0 && r->getCloth(sel) == s;
        if (r->getStep() == 3)
            return sel != 0 && r->getLitter(sel) == s;
        return s->getOpacity() == 254;
    }

    // Made in SetUp after the launch, because its constructor needs the runtime.
    std::unique_ptr<Player> player;
};

// Kept apart from BedroomTest because that fixture's SetUp already enters the bedroom, while this
// test has to walk there from the main screen.
class BedroomPlaythroughTest : public GameTest {};

// Each row checks the hint against fixed coordinates, lets the player follow it, and then requires
// exactly one more finished task. A hint that looks right but leads the finger to a spot that does
// nothing therefore fails too.
TEST_F(BedroomPlaythroughTest, AChildFollowingTheHandFromTheMainScreenFinishesTheRoom) {
    launch();
    goToRoomSelection();
    tapSprite("Level_4.png");
    advance(0.9);
    EXPECT_EQ(screenName(), "Level_screen") << "the room opens one second after the tap";
    advance(0.2);
    ASSERT_EQ(screenName(), "BedRoomCleaning");
    EXPECT_FLOAT_EQ(rt().screen()->getScaleY(), 0.8f);
    frames(1);
    Player p(rt());

    // Each row: the hand the room shows, then the child does exactly what it
    // shows and one more task is done. A carried piece rides 40 above the
    // finger, so the hand ends 40 below the drop point; for a tool it ends
    // where the finger puts the tool's working part on the dirt.
    struct Row {
        int step;
        Vec2 from, to;
        const char* what;
    };
    // The rows stand in the order the room gives its hints, so they cannot be swapped. The
    // basket's drop point is (451, 127), so the finger ends at (451, 127 - 40) = (451, 87). Each
    // tool has a fixed offset from dirt to finger: the dirt mover (25, -115), so dust at (569,
    // 874) gives (594, 759); the wiper (50, 210), so a puddle at (248, 345) gives (298, 555); the
    // vacuum (200, 150), so dust at (122, 188) gives (322, 338).
    const Row plan[] = {
        {1, {521, 594}, {451, 87}, "T-shirt on the bed into the basket"},
        {1, {676, 147}, {451, 87}, "socks on the floor into the basket"},
        {1, {106, 338}, {451, 87}, "shorts by the drawers into the basket"},
        {2, {472, 121}, {594, 759}, "dust on the picture"},
        {2, {472, 121}, {736, 622}, "dust on the shelf"},
        {2, {472, 121}, {148, 373}, "dust on the drawers"},
        {2, {472, 121}, {319, 759}, "dust on the window"},
        {3, {120, 105}, {687, 173}, "paper ball into the dustbin"},
        {3, {716, 281}, {687, 173}, "banana peel into the dustbin"},
        {4, {651, 333}, {298, 555}, "the left puddle, shown first"},
        {4, {651, 333}, {650, 565}, "the right puddle"},
        {5, {626, 395}, {322, 338}, "dust on the rug, left"},
        {5, {626, 395}, {428, 224}, "dust on the rug, front"},
        {5, {626, 395}, {552, 264}, "dust on the rug, right"},
    };
    int done = 0;
    // What each step needs, and each tool while it works, must lie on the
    // glass: looked at as each step begins and after every move.
    testing_support::GlassWatch glass;
    // The dirt mover's picture is drawn for the living room's grip, at its
    // bottom-right corner; held here by its middle, its handle reaches 29
    // past the right edge at the shelf's dust. Known, left out.
    glass.ignoreDrawn("RC_GreenDirtMover.png");
    // Runs during the player's moves, because a tool can leave the glass in the middle of a drag
    // and be back on it by the time the step is over.
    p.watchMoves([&] { glass.lookDrawn(rt().screen(), "mid-drag"); });
    for (const Row& row : plan) {
        SCOPED_TRACE(row.what);
        BedRoomCleaning* r = p.room();
        ASSERT_NE(r, nullptr);
        glass.look(r, row.what);
        ASSERT_EQ(r->getStep(), row.step);
        std::optional<Hint> hint;
        const std::string did = p.playStep(true, &hint);
        ASSERT_TRUE(hint) << "no hand shown";
        EXPECT_NEAR(hint->from.x, row.from.x, 1);
        EXPECT_NEAR(hint->from.y, row.from.y, 1);
        EXPECT_NEAR(hint->to.x, row.to.x, 1);
        EXPECT_NEAR(hint->to.y, row.to.y, 1);
        EXPECT_FLOAT_EQ(hint->rotation, 60);
        ASSERT_EQ(screenName(), "BedRoomCleaning");
        // The count must rise by exactly one: a drag that finished two tasks at once would fail
        // here just like one that finished none.
        ASSERT_EQ(tasksDone(p.room()), ++done) << "following the hand did not work: " << did;
    }

    EXPECT_TRUE(glass.clean()) << glass.report();
    // The callback holds a reference to glass, which is destroyed before p, so it is taken off
    // once the looking is done.
    p.watchMoves({});
    BedRoomCleaning* r = p.room();
    EXPECT_TRUE(r->isFinished());
    EXPECT_EQ(r->getVacuum()->getPosition(), kParked);
    const auto completed = effects(r, "ViewCompleted.plist");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]->getPosition(), Vec2(384, 1024));
    EXPECT_EQ(completed[0]->getLocalZOrder(), 100);
    // The last rub was about 0.72 s ago; room selection follows 2 s after it.
    advance(1.1);
    // About 0.72 + 1.1 = 1.82 s have passed since the last rub, just short of the 2 s. The next
    // 0.3 s bring it to about 2.12 s, so the two checks enclose the moment of the change.
    EXPECT_EQ(screenName(), "BedRoomCleaning");
    advance(0.3);
    EXPECT_EQ(screenName(), "Level_screen");
}

// The fade goes by move events and not by time or distance, so the opacity can be predicted
// exactly after each move. The cases run in step order because one room serves them all.
TEST_F(BedroomTest, DirtFadesAFixedAmountPerMoveAndClearsOnItsMove) {
    struct Case {
        int step;
        const char* what;
        int amount;
        int clearsOn;
    };
    // Full opacity is 255. At 3 a move, 85 moves take exactly 255. At 10 a move, 25 moves leave 5
    // and the 26th must stop at 0 instead of going below it.
    const Case cases[] = {
        {2, "dust patch 1 under the dirt mover", 3, 85},
        {4, "water stain 1 under the wiper", 10, 26},
        {5, "dust spot 1 under the vacuum", 3, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->playUntil(c.step);
        BedRoomCleaning* r = room();
        ASSERT_EQ(r->getStep(), c.step);
        Sprite* tool = inPlay(c.step);
        Sprite* dirt = c.step == 2   ? r->getDustPatch(1)
                       : c.step == 4 ? r->getWaterStain(1)
                                     : r->getDustSpot(1);
        const Vec2 grip = c.step == 2   ? Player::dirtMoverGrip(dirt->getPosition())
                          : c.step == 4 ? Player::wiperGrip(dirt->getPosition())
                                        : Player::vacuumGrip(dirt->getPosition());
        player->down(reachableCentre(tool));
        // Counted after the pick-up, so the difference comes from the rubbing alone.
        const auto before = sparkles();
        for (int k = 1; k <= c.clearsOn; ++k) {
            // The finger swings 6 units to either side of the grip, so each move is a real change
            // of place while the tool stays on the dirt. The first move jumps straight there, so
            // no rub is lost or added on the way. For the dirt mover, move 1 leaves 252 and move
            // 84 leaves 3.
            player->move({grip.x + (k % 2 ? -6.0f : 6.0f), grip.y});
            const int expected = k < c.clearsOn ? 255 - c.amount * k : 0;
            ASSERT_EQ(dirt->getOpacity(), expected) << "after move " << k;
            ASSERT_EQ(sparkles(), before + (k == c.clearsOn ? 1 : 0)) << "after move " << k;
        }
        // Rubbing a clean spot gives no second burst.
        for (int k = 0; k < 5; ++k) player->move(grip);
        EXPECT_EQ(sparkles(), before + 1);
        player->up(grip);
        // The flight home ends between 0.4 and 0.6 s after the release, so the tool is back before
        // the next case plays on.
        player->wait(0.7);
    }
}

// The finger is not lifted between patches, so the room must finish the step in the middle of a
// drag and take the tool out of the hand by itself.
TEST_F(BedroomTest, OneDragCanCleanEveryDustPatchAndTheStepEndsAtOnce) {
    player->playUntil(2);
    BedRoomCleaning* r = room();
    player->down(reachableCentre(r->getDirtMover()));
    EXPECT_EQ(r->getDirtMover()->getOpacity(), 254);
    const auto before = sparkles();
    Vec2 at = reachableCentre(r->getDirtMover());
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE("patch " + std::to_string(i));
        const Vec2 grip = Player::dirtMoverGrip(r->getDustPatch(i)->getPosition());
        player->slide(at, grip, 8);
        at = grip;
        // The slide may already have rubbed this patch, so the loop stops on opacity and not on a
        // count. A full patch needs 85 moves, so 90 is enough and still ends the loop if rubbing
        // stops working.
        for (int k = 0; k < 90 && r->getDustPatch(i)->getOpacity() != 0; ++k)
            player->move({grip.x + (k % 2 ? -6.0f : 6.0f), grip.y});
        EXPECT_EQ(r->getDustPatch(i)->getOpacity(), 0);
        EXPECT_EQ(sparkles(), before + static_cast<std::size_t>(i));
        if (i < 4) {
            EXPECT_EQ(r->getStep(), 2);
        }
    }
    EXPECT_EQ(r->getStep(), 3) << "the fourth patch ends the step at once";
    // A third tool state next to 255 at rest and 254 in the hand: 253 marks a tool whose step is
    // over.
    EXPECT_EQ(r->getDirtMover()->getOpacity(), 253);
    EXPECT_EQ(r->getDirtMover()->getPosition(), kParked);
    EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), 255);
    player->up(at);
    // Letting go of a held tool would switch touch off for its flight home, so touch staying on
    // shows that the room had already dropped it.
    EXPECT_TRUE(touchOn()) << "nothing was held in step 3, so the release does nothing";
}

// The rows share one room and build on each other. No row cleans the last dirt of its step, as
// that would start the next step and its hint.
TEST_F(BedroomTest, TheHintPointsAtTheLowestNumberedDirtLeftWhateverTheOrder) {
    // Each row rubs one piece of dirt with the step's tool, either clean or
    // only partly, lets go, and reads where the hand then slides to.
    struct Row {
        int step;
        int dirt;  // 1-based, within the step's kind of dirt
        bool clean;
        int hintDirt;  // the dirt the hand then leads the tool to
        const char* what;
    };
    // Patch 1 gets five rubs in the second row, which leave it at 255 - 5 * 3 = 240, and is
    // cleaned in the third. The puddles are expected the other way round from the dust: stain 2,
    // the left one, is shown before stain 1.
    const Row rows[] = {
        {2, 3, true, 1, "drawers first: the hand still goes to the picture"},
        {2, 1, false, 1, "a half-dusted picture still counts as dirty"},
        {2, 1, true, 2, "then the shelf"},
        {4, 1, false, 2, "the left puddle is shown while any of it is left"},
        {4, 2, true, 1, "the left one mopped: the right one"},
        {5, 3, true, 1, "the rightmost dust first: the hand stays on the first"},
        {5, 1, true, 2, "then the second"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        player->playUntil(row.step);
        BedRoomCleaning* r = room();
        ASSERT_EQ(r->getStep(), row.step);
        Sprite* tool = inPlay(row.step);
        auto dirtOf = [&](int n) {
            return row.step == 2   ? r->getDustPatch(n)
                   : row.step == 4 ? r->getWaterStain(n)
                                   : r->getDustSpot(n);
        };
        auto gripOn = [&](const Sprite* d) {
            return row.step == 2   ? Player::dirtMoverGrip(d->getPosition())
                   : row.step == 4 ? Player::wiperGrip(d->getPosition())
                                   : Player::vacuumGrip(d->getPosition());
        };
        Sprite* dirt = dirtOf(row.dirt);
        const Vec2 grip = gripOn(dirt);
        player->down(reachableCentre(tool));
        // Five moves only dim the dirt. The 200 is a ceiling well above the 85 moves the slowest
        // tool needs, so a rub that has no effect fails the check below instead of looping for
        // ever.
        for (int k = 0; k < (row.clean ? 200 : 5) && dirt->getOpacity() != 0; ++k)
            player->move({grip.x + (k % 2 ? -6.0f : 6.0f), grip.y});
        EXPECT_EQ(dirt->getOpacity() == 0, row.clean);
        player->up(grip);
        // The tool has to be home again before the hint is read, because holding it hides the
        // hand.
        player->wait(0.6);
        const auto hint = player->readHint();
        ASSERT_TRUE(hint);
        // The hand ends where the finger should be, not on the dirt, so the dirt's position is
        // turned into a grip before comparing.
        const Vec2 expected = gripOn(dirtOf(row.hintDirt));
        EXPECT_NEAR(hint->to.x, expected.x, 1);
        EXPECT_NEAR(hint->to.y, expected.y, 1);
    }
}

TEST_F(BedroomTest, ReleasedAwayFromItsTargetAnObjectFliesHomeAndTheHintReturns) {
    struct Case {
        int step;
        const char* what;
    };
    const Case cases[] = {{1, "a cloth"},
                          {2, "the dirt mover"},
                          {3, "a litter piece"},
                          {4, "the wiper"},
                          {5, "the vacuum"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->playUntil(c.step);
        BedRoomCleaning* r = room();
        ASSERT_EQ(r->getStep(), c.step);
        Sprite* object = inPlay(c.step);
        ASSERT_NE(object, nullptr);
        const Vec2 home = homeOf(object);
        const auto tapsBefore = taps();
        player->dragTo(reachableCentre(object), kAway, 10);
        // Read after the drag and before the release, because the way to kAway may itself rub some
        // dirt. What remains to be measured is the flight home.
        const int dirtBefore = dirtLeft(r);
        EXPECT_EQ(taps(), tapsBefore + 1);
        EXPECT_TRUE(held(object));
        EXPECT_FALSE(hand()->isVisible()) << "picking up hides the hint";
        // The vacuum sits right at the finger, while the other pieces ride 40 above it, here at
        // (384, 1040).
        const Vec2 riding = c.step == 5 ? kAway : Vec2{kAway.x, kAway.y + 40};
        EXPECT_EQ(object->getPosition(), riding);
        EXPECT_EQ(object->getLocalZOrder(), 10);

        player->up(kAway);
        EXPECT_FALSE(touchOn()) << "no touch while it flies home";
        player->wait(0.4);
        // Not home after 0.4 s but home after 0.6 s: the two waits enclose the length of the
        // flight, and touch must stay off until it ends.
        EXPECT_NE(object->getPosition(), home) << "still on its way";
        EXPECT_FALSE(touchOn());
        player->wait(0.2);
        EXPECT_EQ(object->getPosition(), home);
        EXPECT_EQ(object->getLocalZOrder(), 1);
        EXPECT_TRUE(touchOn());
        EXPECT_FALSE(held(object));
        EXPECT_EQ(object->getOpacity(), 255);
        EXPECT_EQ(r->getStep(), c.step);
        const int dirtAfter = dirtLeft(r);
        EXPECT_EQ(dirtAfter, dirtBefore) << "the flight home cleans nothing";
        const auto hint = player->readHint();
        ASSERT_TRUE(hint) << "the step's hint is shown again";
        EXPECT_TRUE(object->getBoundingBox().containsPoint(hint->from))
            << "the hand starts on the object";
    }
}

// Tries a short drag on each piece that should be idle, then taps the one in play. That last tap
// is the control: without it, a room that ignored all touches would pass.
TEST_F(BedroomTest, OnlyThePieceInPlayReacts) {
    struct Case {
        int step;
        int clothsInBasket;
        const char* what;
    };
    // The basket count steers play only in step 1, where finished tasks and basketed cloths are
    // the same number. From step 2 on it just states what is already true.
    const Case cases[] = {
        {1, 0, "step 1: the tools, the litter"},
        {1, 1, "step 1: a cloth already in the basket too"},
        {2, 3, "step 2: clothes and litter, wiper, vacuum"},
        {3, 3, "step 3: clothes, wiper, vacuum"},
        {4, 3, "step 4: vacuum, thrown litter"},
        {5, 3, "step 5: wiper gone, everything else"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->playUntil(c.step);
        BedRoomCleaning* r = room();
        ASSERT_EQ(r->getStep(), c.step);
        while (c.step == 1 && tasksDone(r) < c.clothsInBasket) player->playStep(false);

        std::vector<Sprite*> all = {r->getCloth(1),     r->getCloth(2),  r->getCloth(3),
                                    r->getLitter(1),    r->getLitter(2), r->getDirtMover(),
                                    r->getWiper(),      r->getVacuum(),  r->getBasketPart(1),
                                    r->getBasketPart(2)};
        // Asked afresh for each piece, because in steps 1 and 3 the answer depends on opacity: a
        // cloth at 254 lies in the basket and must no longer react.
        auto reacts = [&](Sprite* s) {
            switch (c.step) {
                case 1:
                    return s == r->getCloth(1) || s == r->getCloth(2) || s == r->getCloth(3)
                               ? s->getOpacity() == 255
                               : false;
                case 2:
                    return s == r->getDirtMover();
                case 3:
                    return (s == r->getLitter(1) || s == r->getLitter(2)) && s->getOpacity() == 255;
                case 4:
                    return s == r->getWiper();
                default:
                    return s == r->getVacuum();
            }
        };
        const testing_support::SpriteStates before(all);

        for (Sprite* s : all) {
            if (reacts(s) || !bedroom_test::onScreen(s))
                continue;
            // A point on it that lies on nothing that may react.
            const std::optional<Vec2> probe = testing_support::quietPointOn(s, all, reacts);
            // A piece wholly covered by reacting ones has no point that tests it alone, so it is
            // passed over.
            if (!probe)
                continue;
            const auto tapsBefore = taps();
            player->dragTo(*probe, {probe->x + 30, probe->y + 30}, 3);
            player->up({probe->x + 30, probe->y + 30});
            EXPECT_EQ(taps(), tapsBefore) << s->getFileName() << " reacted";
            EXPECT_EQ(r->getSelectedPiece(), 0) << s->getFileName();
            // Releasing a held piece away from its target switches touch off while it flies home,
            // so this also catches a piece picked up without a sound.
            EXPECT_TRUE(touchOn()) << s->getFileName() << ": a release with nothing held";
        }
        // Compared before the live piece is tapped, since that tap does change the room.
        before.expectUnchanged();
        // And the piece in play does react.
        Sprite* live = inPlay(c.step);
        const auto tapsBefore = taps();
        player->tap(reachableCentre(live));
        EXPECT_EQ(taps(), tapsBefore + 1) << live->getFileName();
        player->wait(0.7);
    }
}

// The popup opens while a piece is in the hand, the awkward case: the room must neither move the
// piece nor let go of it until the popup is closed.
TEST_F(BedroomTest, TheLeaveRoomPopupBlocksDragsAndReleases) {
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        player->playUntil(step);
        BedRoomCleaning* r = room();
        ASSERT_EQ(r->getStep(), step);
        Sprite* object = inPlay(step);
        const Vec2 home = homeOf(object);
        const Vec2 grab = reachableCentre(object);
        player->down(grab);
        ASSERT_TRUE(held(object));
        rt().back();
        frames(1);
        ASSERT_TRUE(r->getSettingPanel()->isPopupOpen());
        EXPECT_TRUE(isLevelPopupEnable);
        // Taken after the pick-up and the popup, so a shift caused by the pick-up itself does not
        // count as dragging.
        const Vec2 at = object->getPosition();
        player->slide(grab, kAway, 6);
        EXPECT_EQ(object->getPosition(), at) << "the popup holds the drag";
        player->up(kAway);
        // A release the room had handled would have turned touch off and started the flight home.
        // Touch on, no running action and the piece still held together show that it was blocked.
        EXPECT_TRUE(touchOn()) << "the release did not reach the room";
        EXPECT_EQ(object->getNumberOfRunningActions(), 0u) << "nothing flies home";
        EXPECT_TRUE(held(object));
        // Touching another lying piece while the popup is open selects nothing.
        if (step == 1 || step == 3) {
            // Number 1 is the piece in the hand, being the first one lying when the step begins,
            // so number 2 is a different one that could be selected.
            Sprite* other = step == 1 ? r->getCloth(2) : r->getLitter(2);
            const int selected = r->getSelectedPiece();
            const auto tapsBefore = taps();
            player->tap(reachableCentre(other));
            EXPECT_EQ(taps(), tapsBefore);
            EXPECT_EQ(r->getSelectedPiece(), selected);
        }

        // No closes it; that tap reaches the room as an ordinary touch and
        // its release lets go of what was held.
        player->tapNode(r->getSettingPanel()->getNoButton());
        EXPECT_FALSE(r->getSettingPanel()->isPopupOpen());
        player->wait(0.6);
        EXPECT_EQ(object->getPosition(), home);
        EXPECT_FALSE(held(object));
        EXPECT_TRUE(touchOn());
    }
}

TEST_F(BedroomTest, TheThirdClothFillsTheBasketAndTheDirtMoverTakesItsPlace) {
    BedRoomCleaning* r = room();
    // Each cloth has its own resting place in the basket, though all three are dropped at the same
    // point.
    const Vec2 rests[] = {{415, 75}, {465, 80}, {444, 89}};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("cloth " + std::to_string(n));
        // The cloth rides 40 above the finger, so aiming 40 below the drop point brings the cloth
        // itself onto it: 127 - 40 = 87.
        const Vec2 finger{r->getDropPoint().x, r->getDropPoint().y - 40};
        const auto before = effects(r, "ToolCompleteParticle.plist").size();
        player->dragTo(reachableCentre(r->getCloth(n)), finger, 20);
        Sprite* cloth = r->getCloth(n);
        // The finger is still down here: reaching the drop point puts the cloth away, and the
        // later release finds nothing held.
        EXPECT_EQ(cloth->getOpacity(), 254);
        EXPECT_EQ(cloth->getPosition(), rests[n - 1]);
        // Between the basket's back (z 1) and front (z 5).
        EXPECT_EQ(cloth->getLocalZOrder(), 3);
        EXPECT_EQ(r->getBasketPart(2)->getLocalZOrder(), 5);
        const auto bursts = effects(r, "ToolCompleteParticle.plist");
        // Counted against the number before the drag, as bursts from earlier cloths may still be
        // in the room.
        ASSERT_EQ(bursts.size(), before + 1);
        EXPECT_EQ(bursts.back()->getPosition(), Vec2(451, 127));
        player->up(finger);
        EXPECT_TRUE(touchOn());
        if (n < 3) {
            player->wait(0.25);
            EXPECT_TRUE(hand()->isVisible()) << "the next cloth's hint comes at once";
        }
    }
    player->wait(0.4);
    // The third cloth went in about 0.4 s ago and the step has not changed yet. After 0.15 s more
    // it has, so the full basket is shown for roughly half a second.
    EXPECT_EQ(r->getStep(), 1);
    EXPECT_FALSE(hand()->isVisible()) << "no hint while the full basket waits";
    EXPECT_EQ(r->getBasketPart(1)->getOpacity(), 255);
    player->wait(0.15);
    EXPECT_EQ(r->getStep(), 2);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(r->getCloth(n)->getPosition(), kParked);
    EXPECT_EQ(r->getBasketPart(1)->getPosition(), kParked);
    EXPECT_EQ(r->getBasketPart(2)->getPosition(), kParked);
    EXPECT_EQ(r->getDirtMover()->getOpacity(), 255);
    EXPECT_EQ(r->getDirtMover()->getPosition(), Vec2(451, 77));
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    // The hand starts at a point on the tool a finger can reach, not at the sprite's position:
    // (472, 121) against (451, 77).
    EXPECT_NEAR(hint->from.x, 472, 1);
    EXPECT_NEAR(hint->from.y, 121, 1);
}

TEST_F(BedroomTest, ThrownLitterFallsBetweenTheBinPartsAndTheBinGoesAfterTheSecond) {
    player->playUntil(3);
    BedRoomCleaning* r = room();
    ASSERT_EQ(r->getStep(), 3);
    EXPECT_EQ(r->getDropPoint(), Vec2(687, 213));
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("litter " + std::to_string(n));
        Sprite* litter = r->getLitter(n);
        // Drag towards the bin's mouth until the piece drops.
        const Vec2 from = reachableCentre(litter);
        // The bin's drop point is (687, 213), and the finger belongs 40 below it.
        const Vec2 mouth{687, 173};
        Vec2 finger = from;
        player->down(from);
        // The piece drops as soon as it is near enough, which can be before the last move. Touch
        // going off is the sign of it, and finger keeps the place where the release must then
        // happen.
        for (int i = 1; i <= 20 && touchOn(); ++i) {
            const float t = static_cast<float>(i) / 20;
            finger = {from.x + (mouth.x - from.x) * t, from.y + (mouth.y - from.y) * t};
            player->move(finger);
        }
        EXPECT_FALSE(touchOn()) << "nothing may touch it while it falls";
        EXPECT_EQ(litter->getLocalZOrder(), 3);
        EXPECT_EQ(r->getDustbinPart(1)->getLocalZOrder(), 1);
        EXPECT_EQ(r->getDustbinPart(2)->getLocalZOrder(), 5);
        // The release of the throwing drag is dropped: it does not fly back.
        player->up(finger);
        // The fall is checked in three stages after the release: at 0.35 s the piece has landed 50
        // below the drop point and is still visible, at 0.45 s it is gone, and by 0.65 s touch is
        // back on.
        player->wait(0.35);
        EXPECT_EQ(litter->getPosition(), Vec2(687, 163));
        EXPECT_EQ(litter->getOpacity(), 255);
        player->wait(0.1);
        EXPECT_EQ(litter->getOpacity(), 0);
        EXPECT_EQ(r->getSelectedPiece(), 0);
        player->wait(0.2);
        EXPECT_TRUE(touchOn());
        EXPECT_EQ(litter->getPosition(), Vec2(687, 163)) << "it stays where it landed";
        // The bin has to stay for the second piece, so it disappears only after that one, when
        // step 4 begins.
        const std::uint8_t binOpacity = n == 1 ? 255 : 0;
        EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), binOpacity);
        EXPECT_EQ(r->getDustbinPart(2)->getOpacity(), binOpacity);
        EXPECT_EQ(r->getStep(), n == 1 ? 3 : 4);
        if (n == 1) {
            const auto tapsBefore = taps();
            // The thrown piece still lies here with opacity 0, so this tap would pick it up if the
            // room went by position alone.
            player->tap({687, 163});
            EXPECT_EQ(taps(), tapsBefore) << "a thrown piece does not react";
        }
    }
    EXPECT_EQ(r->getWiper()->getOpacity(), 255);
}

TEST_F(BedroomTest, LeavingThroughThePopupDiscardsAllProgress) {
    // By step 3 the clothes and the dust patches are done, so there is progress to lose.
    player->playUntil(3);
    rt().back();
    frames(1);
    player->tapNode(room()->getSettingPanel()->getYesButton());
    ASSERT_EQ(screenName(), "Level_screen");
    player->enterBedroom();
    // Coming back builds the room anew, so it is fetched again here and not kept from before the
    // exit.
    BedRoomCleaning* r = room();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getStep(), 1);
    EXPECT_EQ(tasksDone(r), 0);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(r->getCloth(n)->getPosition(), r->getClothPoint(n));
    EXPECT_EQ(r->getBasketPart(1)->getOpacity(), 255);
    // The dirt mover stays hidden until the basket is full, so opacity 0 shows that step 2 has
    // been undone as well.
    EXPECT_EQ(r->getDirtMover()->getOpacity(), 0);
}

}  // namespace
