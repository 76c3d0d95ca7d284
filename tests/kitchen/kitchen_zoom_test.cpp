// Dish washing, played the way a child plays it: taps and scrubbing at
// real positions on the real art, on virtual time.
#include <iostream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "rooms/kitchen/kitchen_zoom_view.h"
#include "state/game_state.h"
#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using kitchen_test::Player;
using kitchen_test::reachableCentre;
using testing_support::GameTest;
using testing_support::touchOn;

namespace {

// A spot far outside the room. The brush in hand is expected exactly here whenever it is not in
// use, so comparing with it tells "flight over" from "still flying".
constexpr Vec2 kParked{100000, 100000};
// Where the brush lies on the counter. The slide hint that asks for the brush starts here too.
constexpr Vec2 kBrushHome{97, 732};
// On the tiles, touching nothing.
constexpr Vec2 kAway{600, 1000};

// Opens the kitchen close-up before each test and reads progress from sprite opacities, which
// serve as state codes rather than fades. The tap goes 255 off, 254 running, 253 may be turned
// off, 252 turned off. The brush is 254 before it is offered, 255 when it can be taken and 253
// while held. The test names and waits lean on these values, so a change of code in the view has
// to be followed here.
class KitchenZoomTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<Player>(rt());
        player->enterCloseUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // the wrong screen.
        ASSERT_EQ(screenName(), "KitchenZoomView");
        // Reaching the close-up may already have played sounds. Clearing them lets the tests
        // compare taps() with zero.
        rt().audio().clearEffects();
    }
    KitchenZoomView* zoom() const { return player->zoom(); }
    Sprite* tap2() const { return zoom()->getTap(2); }
    Sprite* brush() const { return zoom()->getBrush(); }
    // Has to come before takeBrush: the brush is not offered until the water runs.
    void turnTapOn() {
        player->tap(reachableCentre(tap2()));
        ASSERT_EQ(tap2()->getOpacity(), 254);
    }
    // Down on the brush and over to the stack.
    void takeBrush() {
        // Leaves the finger down with the brush over the dishes. The caller decides when to lift
        // it, and a later move continues the same drag.
        player->down(reachableCentre(brush()));
        ASSERT_EQ(brush()->getOpacity(), 253);
        player->move(zoom()->scrubFinger());
    }
    // How many of the dishes lie under the brush in hand now.
    int dishesUnderBrush() const {
        // Overlap of bounding boxes is enough to count, so the result runs from 0 to 3, and one
        // move can score for several dishes at once.
        int n = 0;
        for (int i = 1; i <= 3; ++i)
            n += zoom()->getDish(i)->getBoundingBox().intersectsRect(
                zoom()->getBrushInHand()->getBoundingBox());
        return n;
    }
    std::unique_ptr<Player> player;
};

TEST_F(KitchenZoomTest, TheTapTurnsOnOnceAndOffOnlyAfterTheWashing) {
    EXPECT_EQ(tap2()->getOpacity(), 255);
    EXPECT_FALSE(zoom()->getTapWater()->isActive()) << "no water before the tap is on";
    EXPECT_EQ(zoom()->getTapWater()->getPosition(), Vec2(386, 562));
    auto hint = player->readHint();
    ASSERT_TRUE(hint);
    // A hint whose start and end are the same is a pulse that asks for a tap. A slide has two
    // different ends.
    EXPECT_EQ(hint->from, hint->to);
    EXPECT_NEAR(hint->to.x, 390, 1);
    EXPECT_NEAR(hint->to.y, 715, 1);
    EXPECT_TRUE(tap2()->getBoundingBox().containsPoint(hint->to));

    // The brush is not offered yet.
    player->tap(reachableCentre(brush()));
    // No tap sound and an unchanged 254 together show that the touch was ignored, not merely
    // silent.
    EXPECT_EQ(taps(), 0u);
    EXPECT_EQ(brush()->getOpacity(), 254);

    // Each row: the tap's state before a tap on it, after, and whether it
    // gave the tap sound.
    struct Row {
        int before, after;
        bool sound;
        const char* what;
    };
    // The rows run in order on one view: the second needs the running tap that the first leaves
    // behind.
    const Row rows[] = {
        {255, 254, true, "off: turns on, the water runs"},
        {254, 254, false, "on while washing: nothing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(tap2()->getOpacity(), row.before);
        const auto before = taps();
        player->tap(reachableCentre(tap2()));
        EXPECT_EQ(tap2()->getOpacity(), row.after);
        EXPECT_EQ(taps(), before + (row.sound ? 1 : 0));
        EXPECT_TRUE(zoom()->getTapWater()->isActive());
    }
    EXPECT_EQ(brush()->getOpacity(), 255) << "the brush is offered";
    // With the water on, the hint turns from a pulse on the tap into a slide from the brush's home
    // to the scrubbing place.
    hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->from.x, 97, 1);
    EXPECT_NEAR(hint->from.y, 732, 1);
    EXPECT_NEAR(hint->to.x, zoom()->scrubFinger().x, 1);
    EXPECT_NEAR(hint->to.y, zoom()->scrubFinger().y, 1);

    player->playStep(false);  // scrub all three
    ASSERT_TRUE(zoom()->isWashingDone());
    EXPECT_EQ(tap2()->getOpacity(), 253) << "can be turned off once the brush is back";
    hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->to.x, 390, 1);
    EXPECT_NEAR(hint->to.y, 715, 1);

    // The pressed tap plays its sound and stops the water at once, but the view stays for a
    // moment. It is still there after 0.2 + 0.2 = 0.4 s and gone after 0.5 s. The progress flag is
    // checked on both sides of that change, so it must not be set while the close-up still shows.
    const auto before = taps();
    player->tap(reachableCentre(tap2()));
    EXPECT_EQ(tap2()->getOpacity(), 252);
    EXPECT_EQ(taps(), before + 1);
    EXPECT_FALSE(zoom()->getTapWater()->isActive()) << "the water stops";
    player->wait(0.2);
    player->tap(reachableCentre(tap2()));
    EXPECT_EQ(taps(), before + 1) << "a second tap while leaving does nothing";
    player->wait(0.2);
    EXPECT_EQ(screenName(), "KitchenZoomView");
    EXPECT_FALSE(isKitchenZoomDone);
    player->wait(0.1);
    EXPECT_EQ(screenName(), "KitchenView");
    EXPECT_TRUE(isKitchenZoomDone);
}

// Checks the counter move by move against the overlap the test measures itself, then the picture
// and the slide of each plate as its threshold is passed.
TEST_F(KitchenZoomTest, EachMoveCountsTheDishesUnderTheBrushAndThePlatesCleanAt100_300_500) {
    turnTapOn();
    takeBrush();
    KitchenZoomView* z = zoom();
    const Vec2 at = z->scrubFinger();
    // Each row: the count at which a plate turns clean, its new picture,
    // and how far above the top plate's position it aims.
    struct Row {
        int count;
        int dish;
        const char* image;
        float aimAbove;
    };
    const Row rows[] = {{100, 3, "KZ_CleanPlate3.png", 100},
                        {300, 2, "KZ_CleanPlate2.png", 200},
                        {500, 1, "KZ_CleanPlate1.png", 300}};
    int moves = 0;
    int previousMoves = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.image);
        Sprite* dish = z->getDish(row.dish);
        // The limit of 2000 is shared by all three plates. A counter that stops growing ends the
        // loop and fails the assertion below instead of hanging the run.
        while (z->getScrubCounter() < row.count && moves < 2000) {
            const int before = z->getScrubCounter();
            // Swings 30 units to either side of the scrubbing place, so every call is a real
            // movement of 60 units once the first is made.
            player->move({at.x + (moves % 2 == 0 ? -30.0f : 30.0f), at.y});
            ++moves;
            const int under = dishesUnderBrush();
            // Counted on the move, before the plate that turned clean slid on.
            if (z->getScrubCounter() < row.count) {
                ASSERT_EQ(z->getScrubCounter() - before, under) << "move " << moves;
                ASSERT_EQ(dish->getFileName(), stringFormat("KZ_DirtyPlate%d.png", row.dish));
            }
        }
        // At least, not exactly: a move can add up to three. From 99 with two dishes under the
        // brush the count goes to 101 and never equals 100.
        ASSERT_GE(z->getScrubCounter(), row.count);
        EXPECT_EQ(dish->getFileName(), row.image);
        // Read before any more frames run, because the aim is relative to the top plate's position
        // at this moment. For plates 2 and 1 the top plate has already slid away, so they head
        // further left still.
        const Vec2 top = z->getDish(3)->getPosition();
        ASSERT_EQ(dish->getNumberOfRunningActions(), 1u) << "it slides away";
        // Where it goes: left of where the top plate is now, and higher.
        if (row.dish != 3) {
            const Vec2 from = dish->getPosition();
            frames(60);
            EXPECT_NEAR(dish->getPosition().x, top.x - 1000, 40) << "from " << from.x;
            EXPECT_NEAR(dish->getPosition().y, top.y + row.aimAbove, 40);
        }
        std::cout << "[ figures  ] plate " << row.dish << " clean after " << moves - previousMoves
                  << " scrub moves (" << row.count << " counts in all)\n";
        // Remembers the total so far, so that the next figure printed covers one plate's moves
        // only.
        previousMoves = moves;
        if (row.dish == 3) {
            frames(60);
            EXPECT_LT(z->getDish(3)->getPosition().x, -300) << "slid off to the left";
        }
    }
    EXPECT_TRUE(z->isWashingDone());
    std::cout << "[ figures  ] all three plates: " << moves << " scrub moves, " << moves / 60.0
              << " s at one move a frame\n";
    RecordProperty("scrub_moves", moves);
}

// Here the washing ends in the middle of a drag, so the view must take the brush out of the finger
// itself, without a release.
TEST_F(KitchenZoomTest, TheCountThatCleansTheLastPlateSendsTheBrushHomeWhileTheFingerIsDown) {
    turnTapOn();
    takeBrush();
    KitchenZoomView* z = zoom();
    const Vec2 at = z->scrubFinger();
    int moves = 0;
    while (!z->isWashingDone() && moves < 2000) {
        player->move({at.x + (moves % 2 == 0 ? -30.0f : 30.0f), at.y});
        ++moves;
    }
    ASSERT_TRUE(z->isWashingDone());
    EXPECT_EQ(brush()->getOpacity(), 255);
    EXPECT_FALSE(touchOn()) << "touch held off for 0.6 s";
    EXPECT_EQ(tap2()->getOpacity(), 254) << "the tap waits for the brush to land";
    player->up(at);  // dropped: touch is off
    // Timeline from the last count: at 0.45 s the brush still flies, at 0.5 s it has landed and
    // the tap becomes 253, and at 0.7 s touch is back after its 0.6 s hold. The tap must not
    // change before the landing.
    player->wait(0.45);
    EXPECT_NE(z->getBrushInHand()->getPosition(), kParked) << "still flying home";
    EXPECT_EQ(tap2()->getOpacity(), 254);
    player->wait(0.05);
    EXPECT_EQ(z->getBrushInHand()->getPosition(), kParked);
    EXPECT_EQ(tap2()->getOpacity(), 253);
    EXPECT_FLOAT_EQ(brush()->getScale(), 1.0f);
    player->wait(0.2);
    EXPECT_TRUE(touchOn());

    // The brush can be taken again: scrubbing changes nothing, and letting
    // go shows the tap hint again.
    const int count = z->getScrubCounter();
    takeBrush();
    for (int k = 0; k < 30; ++k) player->move({at.x + (k % 2 ? -30.0f : 30.0f), at.y});
    EXPECT_EQ(z->getScrubCounter(), count);
    player->up(at);
    // Longer than both the flight home and the 0.6 s during which touch is held off, so the hint
    // read next is the settled one.
    player->wait(0.7);
    EXPECT_EQ(brush()->getOpacity(), 255);
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->from, hint->to) << "the tap hint";
    EXPECT_NEAR(hint->to.x, 390, 1);
}

TEST_F(KitchenZoomTest, LetGoBeforeTheWashingIsDoneTheBrushFliesHomeAndTheCountStays) {
    turnTapOn();
    takeBrush();
    KitchenZoomView* z = zoom();
    // Two sprites share the role of the brush: the lying one shrinks to nothing while the one in
    // hand follows the finger, and it gets its scale back when the other is parked.
    EXPECT_FLOAT_EQ(brush()->getScale(), 0.0f) << "the lying brush is gone from its home";
    const Vec2 at = z->scrubFinger();
    EXPECT_NEAR(z->getBrushInHand()->getPosition().y, at.y + 40, 0.01) << "rides above the finger";
    for (int k = 0; k < 20; ++k) player->move({at.x + (k % 2 ? -30.0f : 30.0f), at.y});
    const int count = z->getScrubCounter();
    EXPECT_GT(count, 0);
    player->up(at);
    EXPECT_EQ(brush()->getOpacity(), 255);
    EXPECT_FALSE(touchOn());
    player->wait(0.45);
    EXPECT_NE(z->getBrushInHand()->getPosition(), kBrushHome) << "still on its way";
    player->wait(0.05);
    EXPECT_EQ(z->getBrushInHand()->getPosition(), kParked);
    EXPECT_FLOAT_EQ(brush()->getScale(), 1.0f);
    EXPECT_FALSE(touchOn()) << "for 0.6 s";
    // The waits add up to 0.45 + 0.05 + 0.1 = 0.6 s, the moment at which touch returns.
    player->wait(0.1);
    EXPECT_TRUE(touchOn());
    EXPECT_EQ(z->getScrubCounter(), count);
    // The tap stays at 254, since letting go early must not allow the water to be turned off.
    EXPECT_EQ(tap2()->getOpacity(), 254);
    const auto hint = player->readHint();
    ASSERT_TRUE(hint);
    EXPECT_NEAR(hint->from.x, 97, 1) << "the brush hint again";
}

TEST_F(KitchenZoomTest, TheLeaveRoomPopupBlocksScrubbingAndTheRelease) {
    turnTapOn();
    takeBrush();
    KitchenZoomView* z = zoom();
    rt().back();
    frames(1);
    ASSERT_TRUE(z->getSettingPanel()->isPopupOpen());
    const Vec2 at = z->getBrushInHand()->getPosition();
    const int count = z->getScrubCounter();
    // Each of the ten moves goes to a new place, so a brush that still followed the finger would
    // be seen to shift.
    for (int k = 0; k < 10; ++k) player->move({400.0f + static_cast<float>(k), 380});
    EXPECT_EQ(z->getBrushInHand()->getPosition(), at);
    EXPECT_EQ(z->getScrubCounter(), count);
    player->up({400, 380});
    // A release that the view handles switches touch off for 0.6 s. Touch still being on shows
    // that this one never got through.
    EXPECT_TRUE(touchOn());
    EXPECT_EQ(brush()->getOpacity(), 253) << "still held";
    // Closing the popup is enough to free the held brush: it flies home within the wait without
    // being touched again.
    player->tapNode(z->getSettingPanel()->getNoButton());
    player->wait(0.7);
    EXPECT_EQ(brush()->getOpacity(), 255);
    EXPECT_EQ(z->getBrushInHand()->getPosition(), kParked);

    // Leaving through the popup goes to room selection, not back to the
    // kitchen, and sets no progress.
    rt().back();
    frames(1);
    player->tapNode(z->getSettingPanel()->getYesButton());
    EXPECT_EQ(screenName(), "Level_screen");
    EXPECT_FALSE(isKitchenZoomDone);
}

}  // namespace
