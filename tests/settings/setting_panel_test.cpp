// The settings button and the leave-room popup over a room.
#include "menus/setting_panel.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"
#include "tests/toolkit/recording_room.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// Runs each test in a bare recording room, so the log shows exactly which touches the panel let
// through. Room and panel are plain pointers into the running scene and must not be used once a
// test replaces that scene.
class SettingPanelTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        launch();
        Director::getInstance()->replaceScene(RecordingRoom::createScene());
        // The new scene has to be running before the screen is fetched. The ad calls and sounds of
        // the launch are then cleared so that the tests can compare whole lists.
        frames(2);
        room = dynamic_cast<RecordingRoom*>(rt().screen());
        ASSERT_NE(room, nullptr);
        panel = static_cast<SettingPanel*>(room->getSettingPanel());
        rt().bridge().clear();
        rt().audio().clearEffects();
    }
    void tapRoom(Vec2 p) { rt().tap(rt().toScreen(p)); }
    // The bounding box is in the parent's coordinates, so this hits only nodes whose parent sits
    // at the room's origin. The popup layer does so only while open, at (0, 0).
    void tapNode(const Node* n) {
        const Rect box = n->getBoundingBox();
        tapRoom({box.getMidX(), box.getMidY()});
    }
    // Clears what opening itself caused, leaving only the reaction to the next touch. Sounds are
    // not cleared, because opening plays none.
    void openPopup() {
        tapNode(panel->getSettingsButton());
        ASSERT_TRUE(panel->isPopupOpen());
        room->log.clear();
        rt().bridge().clear();
    }
    RecordingRoom* room = nullptr;
    SettingPanel* panel = nullptr;
};

// A closed popup is parked far away rather than removed, so its shade, label and buttons can all
// be checked without opening it.
TEST_F(SettingPanelTest, CreationPlacesTheButtonAndParksThePopup) {
    EXPECT_EQ(panel->getSettingsButton()->getFileName(), "Menu.png");
    EXPECT_EQ(panel->getSettingsButton()->getPosition(), Vec2(68.52f, 944.26f));
    EXPECT_EQ(panel->getPopupLayer()->getPosition(), Vec2(100000, 100000));
    EXPECT_EQ(panel->getPopupLayer()->getLocalZOrder(), 100);
    EXPECT_FALSE(panel->isPopupOpen());
    EXPECT_FALSE(isLevelPopupEnable);
    Sprite* shade = rt().findSprite("MainScreen_BG.png");
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getParent(), panel->getPopupLayer());
    EXPECT_EQ(shade->getColor(), Color3B::black());
    EXPECT_EQ(shade->getOpacity(), 150);
    EXPECT_EQ(shade->getPosition(), Vec2(384, 512));
    Label* label = panel->getMessageLabel();
    EXPECT_EQ(label->getString(), "All Changes Will Be Lost, Do you Want to Exit?");
    EXPECT_EQ(label->getPosition(), Vec2(384, 112));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::Top);
    EXPECT_EQ(panel->getYesButton()->getPosition(), Vec2(234, 62));
    EXPECT_EQ(panel->getNoButton()->getPosition(), Vec2(534, 62));
}

// One touch is sent as separate down, move and up events, since each of them could leak into the
// room. An empty log proves that none did.
TEST_F(SettingPanelTest, TheTouchThatOpensThePopupIsIgnoredByTheRoom) {
    const Vec2 button = panel->getSettingsButton()->getPosition();
    const Vec2 p = rt().toScreen(button);
    rt().touchDown(p);
    rt().touchMove(p);
    rt().touchUp(p);
    frames(1);
    EXPECT_TRUE(panel->isPopupOpen());
    EXPECT_TRUE(isLevelPopupEnable);
    EXPECT_EQ(panel->getPopupLayer()->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(room->log.empty());
    EXPECT_EQ(rt().bridge().calls(), (std::vector<std::string>{"showBoxAd", "hideBannerAd 0"}));
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 0u) << "opening is silent";
}

// The popup closes before the room handles the same touch, so the room takes it as its own: the
// button's centre (534, 62) comes back as "began 534,62".
TEST_F(SettingPanelTest, TheNoButtonsTouchReachesTheRoomWithTheFlagCleared) {
    openPopup();
    tapNode(panel->getNoButton());
    EXPECT_FALSE(panel->isPopupOpen());
    EXPECT_FALSE(isLevelPopupEnable);
    EXPECT_EQ(panel->getPopupLayer()->getPosition(), Vec2(100000, 100000));
    EXPECT_EQ(room->log, (std::vector<std::string>{"began 534,62", "ToolTouchEnd"}));
    EXPECT_EQ(rt().bridge().calls(), (std::vector<std::string>{"hideBoxAd", "showBannerAd 0"}));
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u);
}

// The point (400, 600) is far from both buttons, at (234, 62) and (534, 62).
TEST_F(SettingPanelTest, TouchesElsewhereWhileOpenDoNothing) {
    openPopup();
    tapRoom({400, 600});
    EXPECT_TRUE(panel->isPopupOpen());
    EXPECT_TRUE(room->log.empty());
    EXPECT_TRUE(rt().bridge().calls().empty());
}

// Opens by key instead of through openPopup, which would clear the first pair of ad calls. The
// second press repeats that pair and leaves the popup open.
TEST_F(SettingPanelTest, TheBackKeyOpensAndWhileOpenAsksForTheBoxAdAgain) {
    rt().back();
    frames(1);
    EXPECT_TRUE(panel->isPopupOpen());
    rt().back();
    frames(1);
    EXPECT_TRUE(panel->isPopupOpen());
    EXPECT_EQ(rt().bridge().calls(), (std::vector<std::string>{"showBoxAd", "hideBannerAd 0",
                                                               "showBoxAd", "hideBannerAd 0"}));
}

TEST_F(SettingPanelTest, YesLeavesForRoomSelection) {
    openPopup();
    tapNode(panel->getYesButton());
    EXPECT_EQ(screenName(), "Level_screen");
    const auto calls = rt().bridge().calls();
    // The size check guards the two indexed reads. Only the first two calls are pinned, so further
    // calls after them do not fail the test.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "hideBoxAd");
    EXPECT_EQ(calls[1], "showBannerAd 0");
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u);
    EXPECT_FALSE(isLevelPopupEnable) << "room selection clears the flag every frame";
}

// The flag is a global that outlives the scene, so it is set by opening the popup before the room
// is replaced. The new room is fetched afresh because the fixture's pointers still mean the old
// one.
TEST_F(SettingPanelTest, ANewRoomStartsWithThePopupClosed) {
    openPopup();
    Director::getInstance()->replaceScene(RecordingRoom::createScene());
    frames(2);
    EXPECT_FALSE(isLevelPopupEnable);
    auto* fresh = dynamic_cast<RecordingRoom*>(rt().screen());
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->getSettingPanel()->isPopupOpen());
}

}  // namespace
