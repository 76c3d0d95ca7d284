// Room selection: a fresh visit each time, one choice per visit, the way home.
#include "menus/level_screen.h"
#include <set>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "platform/content_arrival.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// Each test starts from a freshly launched game and travels to the screen itself, because some
// must change state or timing before arriving.
class LevelScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
    }
    // Tests that compare exact sound counts come here this way; a count would otherwise include
    // what played before the screen opened.
    void arrive() {
        goToRoomSelection();
        rt().audio().clearEffects();  // forget the main screen's sounds
    }
    // The four room tiles come first, then the two garden tiles. Sprites are looked up by file
    // name on every call, so call this only while the room selection is showing.
    std::vector<Sprite*> tiles() {
        std::vector<Sprite*> out;
        for (int n = 1; n <= 4; ++n) out.push_back(sprite(stringFormat("Level_%d.png", n)));
        for (int n = 1; n <= 2; ++n) out.push_back(sprite(stringFormat("Level_Flower_%d.png", n)));
        return out;
    }
};

TEST_F(LevelScreenTest, ArrivingStartsAFreshVisit) {
    // These are globals that outlive a visit. Raising them all first means a false afterwards can
    // only come from the arrival itself.
    isToiletCleaningDone = isBathTabDone = isKitchenZoomDone = isWashBasinDone = true;
    for (bool& done : isFlowerPortDone) done = true;
    WhichFlower = 3;
    goToRoomSelection();
    EXPECT_FALSE(isToiletCleaningDone);
    EXPECT_FALSE(isBathTabDone);
    EXPECT_FALSE(isKitchenZoomDone);
    EXPECT_FALSE(isWashBasinDone);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(isFlowerPortDone[i]) << i;
    // Arrival clears entries 0 to 3 only; 4 to 9 must keep the true set above, so a reset of the
    // whole array would fail here.
    for (int i = 4; i < 10; ++i)
        EXPECT_TRUE(isFlowerPortDone[i]) << "entry " << i << " is not ours to clear";
    EXPECT_EQ(WhichFlower, 1);
    EXPECT_FLOAT_EQ(rt().screen()->getScaleY(), 0.85f);
    EXPECT_EQ(sprite("HomeBtn.png")->getPosition(), Vec2(68.52f, 944.26f));
}

TEST_F(LevelScreenTest, EveryFrameClearsThePopupFlagAndHidesTheBoxAd) {
    goToRoomSelection();
    isLevelPopupEnable = true;
    // The count taken beforehand removes calls made on the way in, so three frames must add
    // exactly three.
    const auto before = rt().bridge().count("hideBoxAd");
    frames(3);
    EXPECT_FALSE(isLevelPopupEnable);
    EXPECT_EQ(rt().bridge().count("hideBoxAd"), before + 3);
}

TEST_F(LevelScreenTest, TouchesWaitTwoSeconds) {
    // The journey is made by hand because the wait itself is under test. The other tests tap
    // straight after goToRoomSelection() and expect an answer.
    advance(2.5);
    tapSprite("PlayBtn.png");
    advance(1.1);
    ASSERT_EQ(screenName(), "Level_screen");
    advance(1.5);
    tapSprite("Level_1.png");
    // Opacity shows the lock: 255 is an open tile, 254 a locked one. This tap comes 1.5 s after
    // the screen check and is ignored; 0.6 s more makes 2.1 s, past the wait.
    EXPECT_EQ(sprite("Level_1.png")->getOpacity(), 255);
    advance(0.6);
    tapSprite("Level_1.png");
    EXPECT_EQ(sprite("Level_1.png")->getOpacity(), 254);
}

TEST_F(LevelScreenTest, TheFirstTileLocksAllSixAndOnlyItCounts) {
    arrive();
    tapSprite("Level_3.png");
    tapSprite("Level_2.png");
    tapSprite("Level_Flower_1.png");
    // The later taps on tile 2 and the garden change nothing: the level stays 3, and the single ad
    // request belongs to the first tap.
    EXPECT_EQ(whichLevel, 3);
    for (Sprite* tile : tiles()) EXPECT_EQ(tile->getOpacity(), 254) << tile->getFileName();
    EXPECT_EQ(rt().bridge().count("showFullScreenAdMob"), 1u);
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 0u)
        << "a room tile bursts silently";
}

TEST_F(LevelScreenTest, AGardenTileSparklesAndAsksForAnAd) {
    arrive();
    // The finger goes down and stays down, so the sound, the ad request and the lock are all shown
    // to happen on the press, not on the release.
    rt().touchDown(rt().screenCenter(sprite("Level_Flower_2.png")));
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 1u);
    EXPECT_EQ(rt().bridge().count("showFullScreenAdMob"), 1u);
    for (Sprite* tile : tiles()) EXPECT_EQ(tile->getOpacity(), 254);
    advance(0.3 + 0.3);
    rt().touchUp({0, 0});
    EXPECT_FLOAT_EQ(sprite("Level_Flower_2.png")->getScale(), 0.5f)
        << "the tap effect squeezes the tile";
    advance(0.3);
    EXPECT_FLOAT_EQ(sprite("Level_Flower_2.png")->getScale(), 1.0f);
    // Time since the press is now 0.6 + 0.3 + 0.05 = 0.95 s, just short of the one second; the
    // next 0.1 s makes 1.05 s and the garden opens.
    advance(0.05);
    EXPECT_EQ(screenName(), "Level_screen") << "the garden opens one second after the tap";
    advance(0.1);
    EXPECT_EQ(screenName(), "FlowerView");
}

TEST_F(LevelScreenTest, TheBackKeyDuringTheWaitGoesHomeAndDropsThePendingRoom) {
    goToRoomSelection();
    tapSprite("Level_4.png");
    // Half a second is inside the one-second wait, so the room is still pending when back is
    // pressed. The 2.0 s afterwards runs well past the moment it would have opened.
    advance(0.5);
    rt().back();
    EXPECT_EQ(screenName(), "Main_screen");
    advance(2.0);
    EXPECT_EQ(screenName(), "Main_screen");
}

TEST_F(LevelScreenTest, TheHomeButtonGoesHomeAtOnceWithATap) {
    goToRoomSelection();
    rt().touchDown(rt().screenCenter(sprite("HomeBtn.png")));
    EXPECT_EQ(screenName(), "Main_screen");
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u);
    // The screen has already changed when the finger lifts, so the release and one more frame are
    // run against the main screen.
    rt().touchUp({0, 0});
    frames(1);
}

// The web version's rooms arrive after the first screen: a host that says
// which parts are here, and records which one the player asked for.
class Arrivals final : public platform::ContentArrival {
  public:
    std::set<std::string> here;
    std::vector<std::string> wanted;
    bool ready(const std::string& part) const override { return here.count(part) > 0; }
    // Asking only records the name. Nothing becomes ready until the test adds the part to the set.
    void want(const std::string& part) override { wanted.push_back(part); }
};

class ComingRoomsTest : public LevelScreenTest {
  protected:
    void SetUp() override {
        // The host must be in place before the base SetUp, which launches the game.
        platform::setContentArrival(&arrivals);
        LevelScreenTest::SetUp();
    }
    void TearDown() override {
        LevelScreenTest::TearDown();
        // The game is torn down while the host is still set, and the raw pointer is cleared before
        // the member it points to is destroyed.
        platform::setContentArrival(nullptr);
    }
    Arrivals arrivals;
};

TEST_F(ComingRoomsTest, ATileThatIsComingLooksSoAndATapOnItOpensItsRoomOnArrival) {
    arrivals.here = {"living"};
    arrive();
    // The same pointer is checked before and after the arrival, so the tile must be changed in
    // place and not replaced.
    Sprite* kitchen = sprite("Level_2.png");
    EXPECT_EQ(sprite("Level_1.png")->getColor(), Color3B::white());
    EXPECT_NE(kitchen->getColor(), Color3B::white()) << "a coming room is greyed";
    EXPECT_FALSE(kitchen->getChildren().empty()) << "and carries the turning star";

    tapSprite("Level_2.png");
    EXPECT_EQ(arrivals.wanted, std::vector<std::string>{"kitchen"});
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u) << "the tap is heard";
    // A tap on a coming tile is only remembered, which leaves the player free to choose another.
    for (Sprite* tile : tiles()) EXPECT_EQ(tile->getOpacity(), 255) << "nothing locks yet";
    advance(5.0);
    EXPECT_EQ(screenName(), "Level_screen");

    arrivals.here.insert("kitchen");
    // One frame is enough to notice the arrival. It restores the tile and then acts as the tap
    // would have: level set, ad requested, one-second wait begun.
    frames(1);
    EXPECT_EQ(kitchen->getColor(), Color3B::white());
    EXPECT_TRUE(kitchen->getChildren().empty());
    EXPECT_EQ(whichLevel, 2);
    EXPECT_EQ(rt().bridge().count("showFullScreenAdMob"), 1u);
    advance(1.1);
    EXPECT_EQ(screenName(), "KitchenView");
}

TEST_F(ComingRoomsTest, TheLastTapCountsAndARoomAlreadyHereOpensAtOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> taps;  // tiles tapped in turn
        const char* arrives;            // then this part arrives
        const char* opens;              // the screen a second later
    };
    // In the first case tile 3 replaces tile 2, so the kitchen's arrival opens nothing. In the
    // last, tile 1 is already here and locks the choice, so the garden arriving afterwards cannot
    // take over.
    const Case cases[] = {
        {"a second coming tile takes over",
         {"Level_2.png", "Level_3.png"},
         "kitchen",
         "Level_screen"},
        {"the one tapped last opens",
         {"Level_2.png", "Level_3.png"},
         "bathroom",
         "BathroomCleaning"},
        {"a tile that is here wins",
         {"Level_Flower_1.png", "Level_1.png"},
         "garden",
         "RoomCleaning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrivals.here = {"living"};
        arrivals.wanted.clear();
        // Every case relaunches, so no lock or remembered tap carries over from the one before.
        launch();
        goToRoomSelection();
        for (const char* tap : c.taps) tapSprite(tap);
        arrivals.here.insert(c.arrives);
        advance(1.2);
        EXPECT_EQ(screenName(), c.opens);
    }
}

TEST_F(ComingRoomsTest, AComingTileHopsWhenItArrivesWithoutATap) {
    arrivals.here = {};
    arrive();
    Sprite* garden = sprite("Level_Flower_2.png");
    ASSERT_FALSE(garden->getChildren().empty());
    // Five parts serve all six tiles, as the loop at the end confirms.
    arrivals.here = {"living", "kitchen", "bathroom", "bedroom", "garden"};
    // The hop is caught in mid-air at 0.15 s and must be over by 0.35 s. With no tap remembered,
    // the arrival opens no room.
    advance(0.15);
    EXPECT_GT(garden->getScale(), 1.0f);
    advance(0.2);
    EXPECT_FLOAT_EQ(garden->getScale(), 1.0f);
    EXPECT_EQ(screenName(), "Level_screen");
    for (Sprite* tile : tiles()) EXPECT_TRUE(tile->getChildren().empty()) << tile->getFileName();
}

}  // namespace
