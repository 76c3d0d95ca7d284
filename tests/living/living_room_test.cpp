// The living room played the way a child plays it: taps and drags at real
// positions on the real art, on virtual time.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest-spi.h>

#include "engine/assets/texture.h"
#include "menus/setting_panel.h"
#include "rooms/living/room_cleaning.h"
#include "state/game_state.h"
#include "tests/living/living_room_player.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "toolkit/hint_helper.h"
#include "toolkit/room_frame.h"

using namespace engine;
using living_test::centreOf;
using living_test::reachableCentre;
using testing_support::GameTest;

namespace {

// Where the room parks sprites that are out of play. The tests compare with it exactly.
constexpr Vec2 kOffScreen{100000, 100000};

// Starts the app for each test but leaves entering the room to the test, since some need to act
// before or during the entry. As in the kitchen, opacity is a state code: 255 is waiting to be
// touched, 254 picked up or tapped, 253 finished. Dirt is the exception, as its opacity really
// fades from 255 to 0.
class LivingRoomTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        player = std::make_unique<living_test::Player>(rt());
    }
    // The 1.1 s cover the change of screen. The extra frame is needed because the room listens for
    // touches only from its first tick.
    void enterRoom() {
        goToRoomSelection();
        tapSprite("Level_1.png");
        advance(1.1);
        ASSERT_EQ(screenName(), "RoomCleaning");
        frames(1);
    }
    RoomCleaning* room() { return player->room(); }
    // Needs a room with a hint overlay: without one getHintHelper returns null.
    Sprite* hand() { return room()->getHintHelper()->getHand(0); }
    // Plays whole steps until the room is at `step` (sub-step `sub` if given).
    void reach(int step, int sub = 0) {
        // Always starts from a fresh room, so the call can't be used to go further in one already
        // being played. A sub of 0 means any sub-step. Step 9 begins at sub-step 0, so reach(9, 0)
        // still stops before its first patch.
        enterRoom();
        // Getting to the last step takes 17 calls of playStep when each succeeds. The limit of 40
        // leaves room for waits and still ends a stuck room.
        for (int guard = 0; guard < 40; ++guard) {
            ASSERT_NE(room(), nullptr);
            if (room()->getStep() == step && (sub == 0 || room()->getSubStep() == sub))
                break;
            player->playStep();
        }
        // A fatal assertion inside a helper returns from the helper only, so the calling test goes
        // on after it fails.
        ASSERT_EQ(room()->getStep(), step);
        if (sub) {
            ASSERT_EQ(room()->getSubStep(), sub);
        }
        advance(0.5);  // let any hand-over and hint settle
    }
    // Rubs the fourth smudge clean with the dirt mover; the finger stays
    // down where it rubbed, which is returned.
    Vec2 cleanTheLastSmudge() {
        // Three patches are done at sub-step 3, which makes the fourth the one in play.
        reach(9, 3);
        Sprite* patch = room()->getDirtPatch(4);
        const Vec2 grip = living_test::Player::dirtMoverGrip(room(), patch->getPosition());
        player->dragTo(reachableCentre(room()->getDirtMover()), grip, 5);
        // Stops on the very move that clears the patch. Tests that time the hand-over rely on no
        // extra moves or waits being spent here.
        player->rub(
            grip, [patch] { return patch->getOpacity() == 0; }, 100);
        return grip;
    }
    std::unique_ptr<living_test::Player> player;
};

// ---------------------------------------------------------------------------

TEST_F(LivingRoomTest, AChildCanPlayTheWholeRoomFromTheMainScreen) {
    enterRoom();
    RoomCleaning* r = room();
    // The room is squashed to 0.8 of its height. That is why heights have to be multiplied by 0.8
    // elsewhere before they are compared with sizes on the glass.
    EXPECT_FLOAT_EQ(r->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(r->getTallScreenValue(), 70.0f);
    EXPECT_EQ(r->getHintHelper()->getLocalZOrder(), 100);
    EXPECT_EQ(r->getSettingPanel()->getLocalZOrder(), 1000);

    // Each step as a child does it, and where the room must be afterwards.
    struct Expect {
        int step, sub;
    };
    // One row for each call of playStep. The fourth patch leads straight to {10, 1} and not to {9,
    // 4}, because the player's 0.7 s wait outlasts the 0.4 s the room takes to move on.
    const std::vector<Expect> after = {
        {2, 1},  {3, 1},  {4, 1},  {5, 1},  {6, 1}, {7, 1}, {8, 1},  // remotes, tidy, place
        {8, 2},  {8, 3},  {9, 0},            // litter; step 9 starts at patch 0
        {9, 1},  {9, 2},  {9, 3},  {10, 1},  // four patches
        {10, 2}, {11, 1}, {12, 1},           // two stains, the dust
    };
    // What each step needs, and each tool while it works, must lie on the
    // glass: looked at as each step begins and after every move.
    testing_support::GlassWatch glass;
    player->watchMoves([&] { glass.lookDrawn(rt().screen(), "mid-drag"); });
    for (const Expect& e : after) {
        ASSERT_NE(room(), nullptr);
        // Read before playing, so that a failure can name the step that was played and not the one
        // it led to.
        const int before = room()->getStep();
        glass.look(room(), "step " + std::to_string(before));
        const std::string did = player->playStep();
        ASSERT_NE(room(), nullptr) << did;
        ASSERT_EQ(room()->getStep(), e.step) << "after " << did << " in step " << before;
        EXPECT_EQ(room()->getSubStep(), e.sub) << "after " << did << " in step " << before;
    }

    EXPECT_TRUE(glass.clean()) << glass.report();
    // The callback refers to the local glass, while the player belongs to the fixture and outlives
    // it. It has to be dropped before the test returns.
    player->watchMoves({});
    // The last tap: the vase stands up, then the room-completed effect.
    player->tapNode(room()->getRoomObject(1));
    advance(0.35);
    // Effects are nodes without an accessor on the room, so this one is looked up in the whole
    // tree by its type and file name.
    auto* effect = dynamic_cast<ParticleSystem*>(rt().findNode([](Node* n) {
        auto* p = dynamic_cast<ParticleSystem*>(n);
        return p && p->getFileName() == "ViewCompleted.plist";
    }));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPosition(), Vec2(384, 1024));
    EXPECT_EQ(effect->getLocalZOrder(), 100);
    // The waits after the tap add up to 0.35 + 1.8 = 2.15 s with the room still there, and to 2.35
    // s with room selection back. The effect therefore gets its time on screen before the room
    // closes.
    advance(1.8);
    EXPECT_EQ(screenName(), "RoomCleaning");
    advance(0.2);
    EXPECT_EQ(screenName(), "Level_screen");
}

TEST_F(LivingRoomTest, CreationLaysOutTheRoom) {
    enterRoom();
    RoomCleaning* r = room();
    EXPECT_EQ(r->getStep(), 1);
    EXPECT_EQ(r->getTVRemote()->getScale(), 0.6f);
    EXPECT_EQ(r->getACRemote()->getScale(), 0.2f);
    EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), 0);
    EXPECT_EQ(r->getDustbinPart(2)->getLocalZOrder(), 3);
    // Order 50 keeps a tool below the hint hand at 100 and the settings panel at 1000.
    for (Sprite* tool : {r->getDirtMover(), r->getWiper(), r->getVacuum()}) {
        EXPECT_EQ(tool->getPosition(), kOffScreen) << tool->getFileName();
        EXPECT_EQ(tool->getLocalZOrder(), 50);
    }
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(r->getDirtPatch(n)->getTag(), 10);
    EXPECT_TRUE(r->getColdAir()->isActive());
    EXPECT_EQ(r->getColdAir()->getPosition(), Vec2(156, 861));
    // The first hint pulses on the TV remote.
    advance(0.3);
    EXPECT_TRUE(hand()->isVisible());
    EXPECT_EQ(hand()->getPosition(), r->getTVRemote()->getPosition());
    EXPECT_FLOAT_EQ(hand()->getRotation(), 100);
}

TEST_F(LivingRoomTest, ATouchInTheRoomsFirstFrameIsNotSeen) {
    goToRoomSelection();
    tapSprite("Level_1.png");
    // Run up to the frame in which the room replaces room selection.
    for (int i = 0; i < 120 && screenName() != "RoomCleaning"; ++i) frames(1);
    ASSERT_EQ(screenName(), "RoomCleaning");
    Sprite* remote = room()->getTVRemote();
    const Vec2 at = rt().toScreen(centreOf(remote));
    // Down and up are both sent before another frame runs, so the whole tap falls into the time
    // without a listener.
    rt().touchDown(at);
    rt().touchUp(at);
    frames(1);
    EXPECT_EQ(remote->getOpacity(), 255) << "the listener exists only from the first tick";
    // The same remote answers one frame later, which shows that the first tap was lost to its
    // timing and not to its position.
    player->tapNode(remote);
    EXPECT_EQ(remote->getOpacity(), 254);
}

TEST_F(LivingRoomTest, RemoteControlsAreHeldUpAndTheirButtonsSwitchOff) {
    struct Case {
        int step;
        float homeScale, heldScale;
    };
    for (const Case& c : {Case{1, 0.6f, 1.5f}, Case{2, 0.2f, 1.1f}}) {
        SCOPED_TRACE(c.step);
        // GoogleTest calls SetUp and TearDown once for the whole test. Calling them by hand gives
        // each case in the loop a fresh app, and nothing taken from the room before this point may
        // be used after it.
        TearDown();
        SetUp();
        reach(c.step);
        RoomCleaning* r = room();
        Sprite* remote = c.step == 1 ? r->getTVRemote() : r->getACRemote();
        const Vec2 home = remote->getPosition();
        // The TV remote's button is given relative to the remote, the other one as a fixed place
        // in the room.
        const Vec2 button = c.step == 1 ? Vec2{home.x + 17, home.y + 15} : Vec2{330, 577};
        // The button does not switch anything off while the remote lies at
        // home (the TV remote's button area is on the remote: that tap picks
        // it up instead).
        player->tap(button);
        EXPECT_NE(remote->getOpacity(), 253);
        // Written as "this case does not apply, or the condition holds": the first line checks the
        // cold air only in step 2, the next one the television only in step 1.
        EXPECT_TRUE(c.step == 1 || r->getColdAir()->isActive());
        EXPECT_TRUE(c.step == 2 || r->getRoomObject(3)->getPosition() != kOffScreen);
        // True for the AC remote, which the tap above missed. The TV remote has already been
        // picked up by it and must not be tapped again, as that would press its button.
        if (remote->getOpacity() == 255) {
            EXPECT_FLOAT_EQ(remote->getScale(), c.homeScale);
            player->tapNode(remote);
        }
        EXPECT_EQ(remote->getOpacity(), 254);
        EXPECT_EQ(r->getRemoteBackdrop()->getOpacity(), 255);
        EXPECT_FALSE(hand()->isVisible());
        advance(0.5);
        EXPECT_EQ(remote->getPosition(), Vec2(345, 540));
        EXPECT_FLOAT_EQ(remote->getScale(), c.heldScale);
        // Held up, the hand pulses on its power button.
        const Vec2 heldButton = c.step == 1 ? Vec2{345 + 17, 540 + 15} : Vec2{330, 577};
        EXPECT_EQ(RoomCleaning::powerButton(c.step == 1), heldButton);
        advance(0.3);
        EXPECT_TRUE(hand()->isVisible());
        EXPECT_EQ(hand()->getPosition(), heldButton);
        // Nothing else takes a touch there: the whole held-up picture is
        // the button, so a tap on its middle switches off too.
        player->tapNode(remote);
        EXPECT_EQ(remote->getOpacity(), 253);
        if (c.step == 1) {
            // Both the position and the action count matter: a flicker left running would keep
            // changing the picture of a television that is out of sight.
            EXPECT_EQ(r->getRoomObject(3)->getPosition(), kOffScreen);
            EXPECT_EQ(r->getRoomObject(3)->getNumberOfRunningActions(), 0u);
        } else {
            EXPECT_FALSE(r->getColdAir()->isActive());
        }
        // Touches in the 1.5 s that follow do nothing.
        player->tapNode(remote);
        player->tap(heldButton);
        EXPECT_FALSE(hand()->isVisible()) << "the pressed button's hand is done";
        // The step changes 1.5 s after the press. It is checked at about 1.3 s and 1.6 s, so the
        // two waits have to stay on either side of that.
        advance(1.3);
        EXPECT_EQ(r->getStep(), c.step);
        advance(0.3);
        EXPECT_EQ(r->getStep(), c.step + 1);
        EXPECT_EQ(remote->getPosition(), home);
        EXPECT_FLOAT_EQ(remote->getScale(), c.homeScale);
        EXPECT_EQ(r->getRemoteBackdrop()->getOpacity(), 0);
        // Back at home the remote keeps 253 and does not return to 255, which marks it as
        // finished.
        EXPECT_EQ(remote->getOpacity(), 253);
    }
}

TEST_F(LivingRoomTest, TheTelevisionFlickersUntilSwitchedOff) {
    enterRoom();
    Sprite* tv = room()->getRoomObject(3);
    // Frame numbers of each change of picture over two seconds.
    std::vector<std::uint64_t> changes;
    std::vector<std::string> pictures;
    std::string last = tv->getFileName();
    // 120 frames are two seconds.
    for (int i = 0; i < 120; ++i) {
        frames(1);
        if (tv->getFileName() != last) {
            last = tv->getFileName();
            changes.push_back(rt().frameNumber());
            pictures.push_back(last);
        }
    }
    // With one change every 12 frames, 120 frames hold ten. Nine are accepted, since watching may
    // begin in the middle of a picture.
    ASSERT_GE(changes.size(), 9u);
    // Starts at the second change, because the first one has no earlier change to measure from.
    for (std::size_t i = 1; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i] - changes[i - 1], 12u) << "a picture lasts 0.2 s";
        EXPECT_NE(pictures[i], pictures[i - 1]);
    }
    // Switched off, the picture is gone for good.
    player->tapNode(room()->getTVRemote());
    // Lets the remote reach its held position, where the button is then pressed at (362, 555).
    advance(0.6);
    player->tap({345 + 17, 540 + 15});
    advance(3.0);
    EXPECT_EQ(tv->getPosition(), kOffScreen);
    EXPECT_EQ(tv->getNumberOfRunningActions(), 0u);
}

TEST_F(LivingRoomTest, DirtFadesPerMoveAndFinishesOnTheCountedMove) {
    struct Case {
        const char* name;
        int step;
        int lastMove;    // the move that clears it
        int beforeLast;  // opacity after the move before
        std::function<Sprite*(RoomCleaning*)> dirt;
        std::function<Sprite*(RoomCleaning*)> tool;
        // Turns the position of the dirt into the finger position that puts the tool's working
        // area over it.
        std::function<Vec2(RoomCleaning*, Vec2)> grip;
    };
    // The counts fit a steady fade. For the patch, 50 moves of 5 leave 255 - 250 = 5, and move 51
    // clears it. For the stain, 25 moves of 10 leave 5, and move 26 clears it. For the dust, 17
    // moves of 15 reach exactly 0, and it takes move 18 to finish.
    const std::vector<Case> cases = {
        {"dirt patch", 9, 51, 5, [](RoomCleaning* r) { return r->getDirtPatch(1); },
         [](RoomCleaning* r) { return r->getDirtMover(); },
         [](RoomCleaning* r, Vec2 at) { return living_test::Player::dirtMoverGrip(r, at); }},
        {"stain", 10, 26, 5, [](RoomCleaning* r) { return r->getStain(1); },
         [](RoomCleaning* r) { return r->getWiper(); },
         [](RoomCleaning*, Vec2 at) { return living_test::Player::wiperGrip(at); }},
        {"dust spot", 11, 18, 0, [](RoomCleaning* r) { return r->getFloorPiece(1); },
         [](RoomCleaning* r) { return r->getVacuum(); },
         [](RoomCleaning*, Vec2 at) { return living_test::Player::vacuumGrip(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        reach(c.step);
        RoomCleaning* r = room();
        Sprite* dirt = c.dirt(r);
        const Vec2 grip = c.grip(r, dirt->getPosition());
        // The finger goes down without dragging, so that no move is spent before the counting
        // starts.
        player->down(centreOf(c.tool(r)));
        ASSERT_EQ(c.tool(r)->getOpacity(), 254);
        // Finished = the room moves on to the next piece of dirt or step, with
        // a burst; an opacity that has merely reached 0 is not finished yet.
        const auto where = [r] { return r->getStep() * 10 + r->getSubStep(); };
        const int start = where();
        int moves = 0;
        while (where() == start && moves < 100) {
            // Checked before the last move is made: for the patch, 50 moves are done here and 5
            // must be left.
            if (moves == c.lastMove - 1) {
                EXPECT_EQ(dirt->getOpacity(), c.beforeLast);
            }
            player->move({grip.x + (moves % 2 ? 6.0f : -6.0f), grip.y});
            ++moves;
        }
        EXPECT_EQ(moves, c.lastMove);
        EXPECT_EQ(dirt->getOpacity(), 0);
        // The file name alone would not do, as the burst must also stand where this piece of dirt
        // was.
        EXPECT_EQ(rt().findNode([&](Node* n) {
            auto* p = dynamic_cast<ParticleSystem*>(n);
            return p && p->getFileName() == "ToolCompleteParticle.plist" &&
                   p->getPosition() == dirt->getPosition();
        }) != nullptr,
                  true)
            << "a burst where the dirt was";
    }
}

TEST_F(LivingRoomTest, ReleasedAwayFromItsTargetAnObjectFliesHomeAndTheHintReturns) {
    struct Case {
        const char* name;
        int step;
        std::function<Sprite*(RoomCleaning*)> object;
        Vec2 home;
        int opacityAfter;
    };
    // The dirt mover is the odd one: it flies home like the others but stays picked up at 254, so
    // that any later drag carries it.
    const std::vector<Case> cases = {
        {"teapot", 5, [](RoomCleaning* r) { return r->getRoomObject(6); }, {467, 584}, 255},
        {"cup", 6, [](RoomCleaning* r) { return r->getRoomObject(7); }, {29, 479}, 255},
        {"litter 1", 8, [](RoomCleaning* r) { return r->getLitter(1); }, {148, 130}, 255},
        {"dirt mover", 9, [](RoomCleaning* r) { return r->getDirtMover(); }, {745, 79}, 254},
        {"wiper", 10, [](RoomCleaning* r) { return r->getWiper(); }, {728, 374}, 255},
        {"vacuum", 11, [](RoomCleaning* r) { return r->getVacuum(); }, {618, 314}, 255},
    };
    const Vec2 nowhere{384, 760};  // over the bare wall: no target, no dirt
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        reach(c.step);
        Sprite* object = c.object(room());
        // The flight is measured against this position, so the object must have settled there
        // before it is dragged off.
        ASSERT_EQ(object->getPosition(), c.home);
        player->dragTo(centreOf(object), nowhere, 8);
        ASSERT_EQ(object->getOpacity(), 254);
        EXPECT_FALSE(hand()->isVisible());
        player->up(nowhere);
        EXPECT_EQ(object->getOpacity(), c.opacityAfter);
        // Checks at 0.25 s, 0.55 s and 0.85 s after the release: on the way, at home, and at home
        // with the hint shown again. The hint waits for the landing.
        advance(0.25);
        EXPECT_NE(object->getPosition(), c.home);
        advance(0.3);
        EXPECT_EQ(object->getPosition(), c.home);
        advance(0.3);
        EXPECT_TRUE(hand()->isVisible()) << "the step's hint is shown again";
        EXPECT_EQ(room()->getStep(), c.step);
    }
}

TEST_F(LivingRoomTest, CaughtOnItsWayHomeAThingStaysInTheFingerAndNoHintComes) {
    struct Case {
        const char* name;
        int step;
        std::function<Sprite*(RoomCleaning*)> object;
        // Offset of the held thing from the finger. Objects and litter ride 40 above it so that
        // they are not covered, while the tools sit right at it.
        Vec2 ride;
    };
    const std::vector<Case> cases = {
        {"teapot", 5, [](RoomCleaning* r) { return r->getRoomObject(6); }, {0, 40}},
        {"litter 1", 8, [](RoomCleaning* r) { return r->getLitter(1); }, {0, 40}},
        {"dirt mover", 9, [](RoomCleaning* r) { return r->getDirtMover(); }, {0, 0}},
        {"wiper", 10, [](RoomCleaning* r) { return r->getWiper(); }, {0, 0}},
        {"vacuum", 11, [](RoomCleaning* r) { return r->getVacuum(); }, {0, 0}},
    };
    const Vec2 nowhere{384, 760};  // over the bare wall: no target, no dirt
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        reach(c.step);
        Sprite* object = c.object(room());
        player->dragTo(centreOf(object), nowhere, 8);
        player->up(nowhere);
        // Long enough to be under way and too short to be home. The next line asks for the
        // object's centre again, so the finger lands where it is at that moment.
        advance(0.2);
        player->dragTo(centreOf(object), nowhere, 4);
        // Longer than the rest of the flight, so a flight still running would by now have pulled
        // the object out of the finger.
        advance(0.6);
        EXPECT_EQ(object->getPosition(), nowhere + c.ride) << "the flight stopped in the finger";
        EXPECT_EQ(object->getOpacity(), 254);
        EXPECT_FALSE(hand()->isVisible()) << "no hint while it is held";
        player->up(nowhere);
    }
}

TEST_F(LivingRoomTest, OnlyThePieceInPlayReacts) {
    struct Case {
        const char* name;
        int step, sub;
        std::function<Sprite*(RoomCleaning*)> other;
    };
    const std::vector<Case> cases = {
        {"AC remote in step 1", 1, 0, [](RoomCleaning* r) { return r->getACRemote(); }},
        {"picture in step 3", 3, 0, [](RoomCleaning* r) { return r->getRoomObject(2); }},
        {"vase in step 3", 3, 0, [](RoomCleaning* r) { return r->getRoomObject(1); }},
        {"cup in step 5", 5, 0, [](RoomCleaning* r) { return r->getRoomObject(7); }},
        {"litter 2 in step 8.1", 8, 1, [](RoomCleaning* r) { return r->getLitter(2); }},
        {"litter 3 in step 8.1", 8, 1, [](RoomCleaning* r) { return r->getLitter(3); }},
        {"litter 3 in step 8.2", 8, 2, [](RoomCleaning* r) { return r->getLitter(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A sub of 0 leaves the sub-step open. For the litter it matters, because it decides which
        // piece is in play.
        reach(c.step, c.sub);
        Sprite* other = c.other(room());
        const Vec2 before = other->getPosition();
        // Tries both gestures on the wrong piece. The drag ends over the dustbin, where the piece
        // in play would be accepted, so it also shows that a good target does not help a piece
        // whose turn has not come.
        player->tapNode(other);
        player->dragTo(centreOf(other), {685, 136}, 6);
        player->up({685, 136});
        advance(0.6);
        EXPECT_EQ(other->getOpacity(), 255);
        EXPECT_EQ(other->getPosition(), before);
        EXPECT_EQ(room()->getStep(), c.step);
    }
}

TEST_F(LivingRoomTest, ToolsStayParkedUntilTheirStep) {
    reach(8);
    RoomCleaning* r = room();
    // Taps the three places where the tools will later lie. None of them may be called up early by
    // a touch on its home.
    for (Vec2 home : {Vec2{745, 79}, Vec2{728, 374}, Vec2{618, 314}}) player->tap(home);
    EXPECT_EQ(r->getWiper()->getPosition(), kOffScreen);
    EXPECT_EQ(r->getVacuum()->getPosition(), kOffScreen);
    EXPECT_EQ(r->getDirtMover()->getPosition(), kOffScreen);
    EXPECT_EQ(r->getDustbinPart(1)->getOpacity(), 255) << "the dustbin shows in step 8";
}

TEST_F(LivingRoomTest, TidiedObjectsStayPutAndDoNotReact) {
    reach(5);
    Sprite* lamp = room()->getRoomObject(4);
    // For an object that is put right with one tap, 254 means tidied, and it stays that way.
    EXPECT_EQ(lamp->getOpacity(), 254);
    EXPECT_EQ(lamp->getPosition(), Vec2(501, 645));
    EXPECT_FLOAT_EQ(lamp->getRotation(), 90);
    player->tapNode(lamp);
    advance(0.5);
    // A second tap must not turn or move the lamp again, nor count towards the step now in play.
    EXPECT_EQ(lamp->getPosition(), Vec2(501, 645));
    EXPECT_EQ(room()->getStep(), 5);
}

TEST_F(LivingRoomTest, TheDustbinShowsOnlyInStepEightAndAPartlyCleanPatchStillCounts) {
    reach(9, 0);
    RoomCleaning* r = room();
    EXPECT_EQ(r->getDustbinPart(1)->getPosition(), kOffScreen);
    EXPECT_EQ(r->getDustbinPart(2)->getPosition(), kOffScreen);
    EXPECT_EQ(r->getDirtMover()->getPosition(), Vec2(745, 79));
    // Rub the first patch only half clean, then let go.
    Sprite* patch = r->getDirtPatch(1);
    const Vec2 grip = living_test::Player::dirtMoverGrip(r, patch->getPosition());
    player->dragTo(centreOf(r->getDirtMover()), grip, 5);
    // Twenty moves of 5 take off about 100 of 255, well short of the 51 moves a patch needs.
    player->scrub(grip, 20);
    player->up(grip);
    EXPECT_GT(patch->getOpacity(), 0);
    EXPECT_LT(patch->getOpacity(), 255);
    advance(0.8);
    EXPECT_EQ(r->getSubStep(), 0);
    // One running action on the hand means that a hint is playing again.
    EXPECT_EQ(hand()->getNumberOfRunningActions(), 1u);
    // The dirt mover stays picked up: a drag that starts anywhere carries it.
    player->dragTo({384, 700}, grip, 3);
    // The mover takes the finger's own position with no offset, even though the drag started far
    // from it.
    EXPECT_EQ(r->getDirtMover()->getPosition(), grip);
    player->up(grip);
}

TEST_F(LivingRoomTest, AfterTheFourthPatchAllInputRestsForHalfASecond) {
    // The finger is still down when this returns, and the rest period has only just begun.
    const Vec2 grip = cleanTheLastSmudge();
    RoomCleaning* r = room();
    ASSERT_EQ(r->getDirtPatch(4)->getOpacity(), 0);
    // The mover is finished and parked on the clearing move itself, before the finger is lifted.
    EXPECT_EQ(r->getDirtMover()->getOpacity(), 253);
    EXPECT_EQ(r->getDirtMover()->getPosition(), kOffScreen);
    player->up(grip);
    // Neither the settings button nor the back key answers for 0.5 s.
    toolkit::SettingsOverlay* panel = r->getSettingPanel();
    // Both ways of opening the popup are tried, since a button and a key reach the room by
    // different paths.
    player->tapNode(panel->getSettingsButton());
    rt().back();
    frames(1);
    EXPECT_FALSE(panel->isPopupOpen());
    advance(0.35);
    EXPECT_EQ(r->getStep(), 10) << "the next step's hint comes 0.4 s after the patch";
    EXPECT_EQ(r->getWiper()->getPosition(), Vec2(728, 374));
    player->tapNode(panel->getSettingsButton());
    EXPECT_FALSE(panel->isPopupOpen()) << "still resting";
    // Brings the time since the patch to about half a second. The wait before it had to end
    // between the new step at 0.4 s and this point, to show that the new step does not end the
    // rest early.
    advance(0.1);
    player->tapNode(panel->getSettingsButton());
    EXPECT_TRUE(panel->isPopupOpen());
}

TEST_F(LivingRoomTest, TheLeaveRoomPopupStopsDragsAndReleases) {
    reach(5);
    RoomCleaning* r = room();
    Sprite* teapot = r->getRoomObject(6);
    // Pick the teapot up, then the back key opens the popup mid-drag.
    player->dragTo(centreOf(teapot), {400, 700}, 3);
    ASSERT_EQ(teapot->getOpacity(), 254);
    rt().back();
    frames(1);
    // This global flag is what tells the room that the popup is open.
    ASSERT_TRUE(isLevelPopupEnable);
    const Vec2 held = teapot->getPosition();
    // This is the finger position that puts the teapot on the tray once the popup is closed, as
    // the end of this test shows. Nothing happening here is therefore due to the popup and not to
    // a missed target.
    player->move({545, 309});
    player->up({545, 309});
    advance(0.6);
    EXPECT_EQ(teapot->getPosition(), held) << "no drag while the popup is open";
    EXPECT_EQ(teapot->getOpacity(), 254) << "and no release";
    // A fresh drag under the popup neither picks up nor places anything.
    player->dragTo(centreOf(r->getRoomObject(7)), {526, 305}, 5);
    player->up({526, 305});
    EXPECT_EQ(r->getRoomObject(7)->getOpacity(), 255);
    EXPECT_EQ(r->getStep(), 5);
    // No closes it, and the rest of that tap reaches the room with the flag
    // cleared: its release sends the teapot home.
    player->tapNode(r->getSettingPanel()->getNoButton());
    EXPECT_FALSE(isLevelPopupEnable);
    EXPECT_EQ(teapot->getOpacity(), 255);
    advance(0.6);
    EXPECT_EQ(teapot->getPosition(), r->getObjectHome(6));
    player->dragTo(centreOf(teapot), {545, 309}, 5);
    // The step changes while the finger is still down: bringing the teapot to the tray places it
    // during the drag, and the release that follows has nothing left to do.
    EXPECT_EQ(r->getStep(), 6);
    player->up({545, 309});
}

TEST_F(LivingRoomTest, AnObjectGrabbedOnItsWayHomeStaysWhereItIsPlaced) {
    reach(5);
    Sprite* teapot = room()->getRoomObject(6);
    player->dragTo(centreOf(teapot), {384, 760}, 6);
    player->up({384, 760});
    advance(0.2);
    // Caught in flight and put on the tray.
    player->dragTo(centreOf(teapot), {545, 309}, 6);
    player->up({545, 309});
    ASSERT_EQ(room()->getStep(), 6);
    // Outlasts the flight home. A flight that was not stopped when the teapot was caught would now
    // drag it off the tray.
    advance(0.6);
    EXPECT_EQ(teapot->getPosition(), Vec2(555, 375));
}

TEST_F(LivingRoomTest, AVacuumCaughtOnItsWayHomeLeavesWithTheDust) {
    reach(11);
    RoomCleaning* r = room();
    const Vec2 grip = living_test::Player::vacuumGrip(r->getFloorPiece(1)->getPosition());
    player->dragTo(centreOf(r->getVacuum()), {384, 760}, 4);
    player->up({384, 760});
    // Caught after 0.1 s, early in a flight of about half a second, so a forgotten flight would
    // still have time to act.
    advance(0.1);
    player->dragTo(centreOf(r->getVacuum()), grip, 4);
    // The dust needs 18 moves, so 20 are enough to finish it.
    player->scrub(grip, 20);
    player->up(grip);
    ASSERT_EQ(r->getStep(), 12);
    advance(0.6);
    // A flight still running would have ended at the vacuum's home and left it on screen after its
    // job was done.
    EXPECT_EQ(r->getVacuum()->getPosition(), kOffScreen);
}

TEST_F(LivingRoomTest, LeavingThroughThePopupDiscardsProgress) {
    reach(6);
    toolkit::SettingsOverlay* panel = room()->getSettingPanel();
    player->tapNode(panel->getSettingsButton());
    player->tapNode(panel->getYesButton());
    EXPECT_EQ(screenName(), "Level_screen");
    player->enterLivingRoom();
    ASSERT_NE(room(), nullptr);
    // Back at step 1 although the room was left at step 6: a visit keeps nothing of the one
    // before.
    EXPECT_EQ(room()->getStep(), 1);
    // The flag is global and outlives the room. Left set, it would block every drag in the new
    // one.
    EXPECT_FALSE(isLevelPopupEnable);
}

// A built image's pixels, premultiplied RGBA, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    float w() const { return static_cast<float>(width); }
    float h() const { return static_cast<float>(height); }
    const std::uint8_t* at(int x, int y) const {
        // Pixels are stored row by row with four bytes each. In an image 10 wide, (3, 2) starts at
        // byte (2 x 10 + 3) x 4 = 92. Nothing checks the range here, so callers have to keep x and
        // y inside the image.
        return &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)) *
                     4];
    }
};
Pixels loadBuilt(const std::string& file) {
    std::ifstream in(testing_support::assetDir() / file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    Pixels p;
    std::string error;
    // Not fatal, so a picture that can't be decoded is still returned. Tests that look up pixels
    // at fixed places assert on the width first.
    EXPECT_TRUE(decodeImage(bytes, p.width, p.height, p.rgba, error)) << file << ": " << error;
    return p;
}

TEST_F(LivingRoomTest, EveryTouchableThingIsAFingerWide) {
    reach(9, 0);  // every tool has been on screen by now, the dirt mover is
    RoomCleaning* r = room();
    // Sizes as shown: remotes at their home scales, tools at scale 1.
    std::vector<Sprite*> touchable = {r->getTVRemote(), r->getACRemote(), r->getFloorPiece(2),
                                      r->getDirtMover()};
    // Number 3 is left out: it is the television's picture, which is not touched itself.
    for (int n : {1, 2, 4, 5, 6, 7, 8, 9}) touchable.push_back(r->getRoomObject(n));
    // Measured where the finger meets them: on the glass, after the room's
    // squash. The teacup stands 29 from the left edge: 58 is all the glass
    // there is beside it.
    for (Sprite* s : touchable) {
        // Half of the cup's 58 lies on either side of its centre, which stands 29 from the edge.
        const float target = s == r->getRoomObject(7) ? 58.0f : 64.0f;
        EXPECT_GE(testing_support::glassShortSide(s), target) << s->getFileName();
    }
    for (const char* tool : {"RC_Wiper.png", "RC_Vacum.png"}) {
        const Pixels p = loadBuilt(tool);
        // These two tools are still parked at step 9, so they are measured from their files. The
        // squash is applied by hand: a picture 80 high comes out at exactly 64.
        EXPECT_GE(std::min(static_cast<float>(p.width), static_cast<float>(p.height) * 0.8f), 64.0f)
            << tool;
    }
}

TEST_F(LivingRoomTest, ThePowerButtonsAreDrawnWhereTheRoomTestsForThem) {
    // Most of the tested 30 x 30 rectangle, on the held-up remote, is the
    // red button.
    struct Case {
        const char* file;
        float heldScale;
        Rect button;  // in the room, remote held at (345, 540)
    };
    // The rectangles are centred on the points the room gives as its power buttons: 347 + 15 = 362
    // and 540 + 15 = 555 for the television, 330 and 577 for the air conditioner.
    for (const Case& c : {Case{"RC_TVRemote.png", 1.5f, {345 + 2, 540, 30, 30}},
                          Case{"RC_ACRemote.png", 1.1f, {315, 562, 30, 30}}}) {
        SCOPED_TRACE(c.file);
        const Pixels p = loadBuilt(c.file);
        ASSERT_GT(p.width, 0);
        int red = 0, all = 0;
        for (float y = c.button.getMinY(); y < c.button.getMaxY(); y += 1) {
            for (float x = c.button.getMinX(); x < c.button.getMaxX(); x += 1) {
                // Goes back from a room position to a pixel: take the distance from the remote's
                // centre, undo the held scale, and count from the middle of the picture. At x =
                // 362 on the TV remote that is 17 / 1.5, about 11 pixels right of the middle.
                const int px = static_cast<int>(p.w() / 2.0f + (x - 345) / c.heldScale);
                // The sign is turned round because room heights grow upwards while rows are
                // counted from the top.
                const int py = static_cast<int>(p.h() / 2.0f - (y - 540) / c.heldScale);
                const std::uint8_t* v = p.at(px, py);
                ++all;
                // Red means fully opaque with strong red and little green. Blue is not looked at.
                if (v[3] == 255 && v[0] > 200 && v[1] < 150)
                    ++red;
            }
        }
        // More than half of the 900 samples have to be red. The button may be round, so its
        // corners are allowed to miss.
        EXPECT_GT(red * 2, all) << red << " of " << all << " red";
    }
}

TEST_F(LivingRoomTest, AThrownPieceDisappearsBehindTheDustbinsFront) {
    // Dropped to (680, 120), unturned, a piece lies inside the front part
    // drawn at (687, 113).
    const Pixels front = loadBuilt("RC_Dustbin2.png");
    ASSERT_GT(front.width, 0);
    for (const char* piece : {"RC_Tool9.png", "RC_Tool8.png", "RC_Tool12_2.png"}) {
        SCOPED_TRACE(piece);
        const Pixels p = loadBuilt(piece);
        const float left = 680 - p.w() / 2.0f, right = 680 + p.w() / 2.0f;
        const float bottom = 120 - p.h() / 2.0f, top = 120 + p.h() / 2.0f;
        // The upper corners are taken 20 units below the real top, so a narrow strip of the piece
        // may show above the bin's front.
        for (Vec2 corner : {Vec2{left, bottom}, Vec2{right, bottom}, Vec2{left, top - 20},
                            Vec2{right, top - 20}}) {
            // Turns a room position into a pixel of the front part: across from its left edge,
            // down from its top edge.
            const int x = static_cast<int>(corner.x - (687 - front.w() / 2.0f));
            const int y = static_cast<int>((113 + front.h() / 2.0f) - corner.y);
            // Must come before the lookup, which has no range check of its own. It also fails if a
            // corner sticks out beyond the front picture.
            ASSERT_TRUE(x >= 0 && x < front.width && y >= 0 && y < front.height);
            // Only full opacity hides what lies behind it.
            EXPECT_EQ(front.at(x, y)[3], 255)
                << "piece corner (" << corner.x << ", " << corner.y << ") shows";
        }
    }
}

TEST_F(LivingRoomTest, DirtStandsOutFromItsSurfaceAndFadesVisibly) {
    // Each piece of dirt over the room picture under it, at full strength
    // and at 30 %: the mean colour change over the dirt's own pixels.
    enterRoom();
    RoomCleaning* r = room();
    const Pixels bg = loadBuilt("RC_Bg.png");
    ASSERT_EQ(bg.width, 768);
    std::vector<Sprite*> dirt = {r->getStain(1), r->getStain(2), r->getFloorPiece(1)};
    for (int n = 1; n <= 4; ++n) dirt.push_back(r->getDirtPatch(n));
    for (Sprite* d : dirt) {
        SCOPED_TRACE(d->getFileName());
        const Pixels p = loadBuilt(d->getFileName());
        const float left = d->getPositionX() - p.w() / 2, top = d->getPositionY() + p.h() / 2;
        // Draws the dirt over the background in arithmetic and returns the mean change of a colour
        // channel, on a scale of 0 to 255.
        auto change = [&](float opacity) {
            double sum = 0;
            int count = 0;
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const std::uint8_t* v = p.at(x, y);
                    // Soft edges and empty surroundings are skipped, as they would pull the mean
                    // down.
                    if (v[3] < 128)
                        continue;
                    // The background's first row lies at room height 1152, the top of what the
                    // squashed room shows. Dirt whose top is at 300 therefore begins at row 852.
                    const int bx = static_cast<int>(left) + x,
                              by = 1152 - static_cast<int>(top) + y;
                    if (bx < 0 || bx >= bg.width || by < 0 || by >= bg.height)
                        continue;
                    const std::uint8_t* b = bg.at(bx, by);
                    const float a = v[3] / 255.0f * opacity;
                    for (int c = 0; c < 3; ++c) {
                        // The stored colour is already multiplied by its own alpha, so only the
                        // opacity is applied to it. The background keeps the share that the dirt
                        // does not cover.
                        const float out = v[c] * opacity + b[c] * (1 - a);
                        sum += std::abs(out - b[c]);
                    }
                    ++count;
                }
            }
            // An image without a single counted pixel gives 0, which then fails the check for full
            // strength.
            return count ? sum / (3.0 * count) : 0.0;
        };
        const double full = change(1.0f), faded = change(0.3f);
        EXPECT_GT(full, 60) << "full strength";
        // The change grows in proportion to the opacity, so a full change of 60 becomes 18 at 30
        // %.
        EXPECT_GT(faded, 18) << "at 30 %";
        EXPECT_LT(faded, full * 0.5) << "fading shows";
    }
}

TEST_F(LivingRoomTest, DoingExactlyWhatEachDragHintShowsFinishesItsTask) {
    // The tap steps are played as usual; every drag task is done by the hand
    // alone: down where it starts, along its slide, rubbing where it ends.
    enterRoom();
    struct Task {
        std::string what;
        std::function<bool()> done;
    };
    // Names the drag task in play together with a test for its completion. No value means a tap
    // step, or the pause after the fourth smudge, and both are left to playStep.
    auto taskNow = [](RoomCleaning* r) -> std::optional<Task> {
        const int sub = r->getSubStep();
        // Both helpers copy the sprite pointer into the function they return, so a task is usable
        // only as long as this room is running.
        auto placed = [](Sprite* s) { return [s] { return s->getOpacity() == 253; }; };
        auto clean = [](Sprite* s) { return [s] { return s->getOpacity() == 0; }; };
        switch (r->getStep()) {
            case 5:
                return Task{"the teapot onto the tray", placed(r->getRoomObject(6))};
            case 6:
                return Task{"the teacup onto the tray", placed(r->getRoomObject(7))};
            case 8:
                return Task{"litter " + std::to_string(sub), placed(r->getLitter(sub))};
            case 9:
                if (sub > 3)
                    return std::nullopt;
                return Task{"smudge " + std::to_string(sub + 1), clean(r->getDirtPatch(sub + 1))};
            case 10:
                // Puddles are numbered from 1 by the sub-step itself, unlike the smudges, which
                // need one added.
                return Task{"puddle " + std::to_string(sub), clean(r->getStain(sub))};
            case 11:
                // The dust spot reaches 0 one move before it counts as done.
                return Task{"the dust spot", [r] { return r->getStep() == 12; }};
            default:
                return std::nullopt;
        }
    };
    int followed = 0;
    std::string done;
    // Shared by tap steps and drag tasks. It also ends the loop if the room is left early.
    for (int guard = 0; guard < 40 && room() && room()->getStep() < 12; ++guard) {
        const std::optional<Task> task = taskNow(room());
        if (!task) {
            player->playStep();
            continue;
        }
        SCOPED_TRACE(task->what);
        const auto hint = player->readHint();
        ASSERT_TRUE(hint) << "no hand shown";
        // Up to 80 rubbing moves, which is above the 51 that the slowest dirt needs.
        player->followHint(*hint, task->done, 80);
        ASSERT_TRUE(task->done()) << "the hand slid (" << hint->from.x << ", " << hint->from.y
                                  << ") to (" << hint->to.x << ", " << hint->to.y
                                  << "), and doing that did nothing";
        ++followed;
        done += task->what + "; ";
        // Gives the room time to bring the next tool or piece and to start its hint, which the
        // next round reads.
        player->wait(0.8);
    }
    // 2 + 3 + 4 + 2 + 1 = 12. Without this count, a task skipped by taskNow and done by playStep
    // would go unnoticed.
    EXPECT_EQ(followed, 12) << "two placements, three litter pieces, four smudges, two "
                               "puddles and the dust; done: "
                            << done;
    ASSERT_NE(room(), nullptr);
    EXPECT_EQ(room()->getStep(), 12);
    // No position taken from a hint was off the glass.
    EXPECT_EQ(player->refusedTouches(), 0);
}

TEST_F(LivingRoomTest, AFingerCannotTouchWhatIsOffTheGlass) {
    enterRoom();
    RoomCleaning* r = room();
    // The layer is squashed to 0.8 about its middle: its y from -128 to 1152
    // is what the glass shows.
    struct Case {
        Vec2 p;
        bool onGlass;
    };
    // The limits come from the squash about the middle: 512 ± 512 / 0.8 gives -128 and 1152. So
    // height 1100 shows at 512 + 588 x 0.8 = 982, while 1200 would be at 1062, above the top edge
    // at 1024.
    const Case cases[] = {
        {{384, 1100}, true},  {{384, -100}, true}, {{0, 512}, true},    {{384, 1200}, false},
        {{384, -200}, false}, {{800, 512}, false}, {{-10, 512}, false}, {kOffScreen, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + ", " + std::to_string(c.p.y));
        EXPECT_EQ(player->onGlass(c.p), c.onGlass);
    }
    // An off-glass touch fails the test and never reaches the room: the TV
    // remote, moved out of sight, cannot be picked up.
    r->getTVRemote()->setPosition(384, 1250);
    const int before = player->refusedTouches();
    // The macro expects the touch to raise one failure with this text and keeps it from failing
    // the test itself.
    EXPECT_NONFATAL_FAILURE(player->down({384, 1250}), "off the glass");
    EXPECT_NONFATAL_FAILURE(player->up({384, 1250}), "off the glass");
    EXPECT_EQ(player->refusedTouches(), before + 2);
    EXPECT_EQ(r->getTVRemote()->getOpacity(), 255);
}

TEST_F(LivingRoomTest, WithoutAHintOverlayTheToolsStillComeAndTheRoomCanBeFinished) {
    // Has to exist before the room is entered, since the room looks for its overlay while it is
    // being built. It stays in force until the end of the test.
    const toolkit::RoomFrame::WithoutHintOverlay noOverlay;
    enterRoom();
    RoomCleaning* r = room();
    ASSERT_EQ(r->getHintHelper(), nullptr);
    struct Expect {
        int step;
        Sprite* tool;
        Vec2 home;
    };
    // The tool pointers are taken while the tools are still parked. They hold because the loop
    // below asserts that the same room is still running.
    const Expect expects[] = {
        {9, r->getDirtMover(), {745, 79}},
        {10, r->getWiper(), {728, 374}},
        {11, r->getVacuum(), {618, 314}},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE("step " + std::to_string(e.step));
        for (int guard = 0; guard < 30 && room() && room()->getStep() < e.step; ++guard)
            player->playStep();
        ASSERT_EQ(room(), r);
        ASSERT_EQ(r->getStep(), e.step);
        // Bringing the tool must not depend on the hint being shown, because here there is none to
        // trigger it.
        EXPECT_EQ(e.tool->getPosition(), e.home) << "the step's tool is on screen";
        if (e.step == 9) {
            EXPECT_EQ(r->getDustbinPart(1)->getPosition(), kOffScreen);
            EXPECT_EQ(r->getDustbinPart(2)->getPosition(), kOffScreen);
        }
    }
    for (int guard = 0; guard < 10 && screenName() == "RoomCleaning"; ++guard) {
        player->playStep();
        // The vase has been tapped and the room is about to close. The 2.5 s cover the completed
        // effect, so the loop does not play on in a finished room.
        if (room() && room()->getStep() == 12 && room()->getRoomObject(1)->getOpacity() == 254)
            advance(2.5);
    }
    EXPECT_EQ(screenName(), "Level_screen");
}

TEST_F(LivingRoomTest, ThePlayerWaitsWhileTheRoomMovesOnAfterTheLastSmudge) {
    // In the 0.4 s after the fourth smudge the room is still at step 9 with
    // no smudge in play; a player asked to play then must wait, not reach
    // for a fifth smudge.
    player->up(cleanTheLastSmudge());
    RoomCleaning* r = room();
    ASSERT_EQ(r->getStep(), 9);
    // Four smudges are done. Taking the next one as usual would mean patch 5, which does not
    // exist.
    ASSERT_EQ(r->getSubStep(), 4);
    player->playStep();
    ASSERT_EQ(room(), r);
    // The player's 0.7 s wait outlasted the pause, so one call was enough to see the new step.
    EXPECT_EQ(r->getStep(), 10);
}

TEST_F(LivingRoomTest, EveryTapHintEndsWellInsideItsTargetAndATapNearTheFingertipWorks) {
    struct Case {
        int step;
        const char* what;
        std::function<Sprite*(RoomCleaning*)> target;
    };
    const Case cases[] = {
        {1, "the television's remote", [](RoomCleaning* r) { return r->getTVRemote(); }},
        {2, "the air conditioner's remote", [](RoomCleaning* r) { return r->getACRemote(); }},
        {3, "the fourth thing", [](RoomCleaning* r) { return r->getRoomObject(4); }},
        {4, "the second thing", [](RoomCleaning* r) { return r->getRoomObject(2); }},
        {7, "the fifth thing", [](RoomCleaning* r) { return r->getRoomObject(5); }},
        {12, "the vase", [](RoomCleaning* r) { return r->getRoomObject(1); }},
    };
    enterRoom();
    for (const Case& c : cases) {
        // Each offset needs a room of its own, because a successful tap uses up the target and
        // moves the room on.
        for (const testing_support::TapOffset& o : testing_support::kTapOffsets) {
            SCOPED_TRACE(std::string(c.what) + ", " + o.what);
            // A fresh room, played up to the step.
            player->goToRoom("Level_1.png", [&] {
                // Waits for a room at its start with the remote untouched, so the one left over
                // from the previous round can't be taken for the new one.
                return room() && room()->getStep() == 1 &&
                       room()->getTVRemote()->getOpacity() == 255;
            });
            for (int i = 0; i < 40 && room() && room()->getStep() != c.step; ++i)
                player->playStep();
            ASSERT_NE(room(), nullptr);
            ASSERT_EQ(room()->getStep(), c.step);
            advance(0.5);
            Sprite* target = c.target(room());
            const std::optional<testing_support::Hint> hint =
                testing_support::watchHint(rt(), room()->getHintHelper());
            ASSERT_TRUE(hint.has_value());
            // Equal ends mean a tap is asked for, and the position can then be used as the
            // fingertip.
            ASSERT_EQ(hint->from, hint->to) << "a pulsing hand";
            EXPECT_GE(testing_support::glassMargin(target, hint->to),
                      testing_support::kTapHintMargin);
            // Taken just before the tap, because opacity and tap sounds are both judged by how
            // they change.
            const std::uint8_t before = target->getOpacity();
            const std::size_t tapsBefore = taps();
            player->tap(hint->to + testing_support::layerOffset(room(), o.offset));
            EXPECT_EQ(taps(), tapsBefore + 1) << "the tap did nothing";
            // Either sign will do: some targets change their state at once, and the step itself
            // may move on.
            EXPECT_TRUE(target->getOpacity() != before || room()->getStep() != c.step)
                << "the tap did nothing";
        }
    }
}

}  // namespace
