// The room frame: how a room screen is put together, when it starts
// listening, and how the leave-room popup and HoldTouchOFF gate its input.
#include "app/all_screens.h"
#include "menus/setting_panel.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"
#include "tests/toolkit/recording_room.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Each test starts with a room that has already had one tick, so its listeners are registered. The
// pointer leads into the running scene and must not be used once another scene has taken over.
class RoomFrameTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The settings panel comes from the game's screen table.
        installAllScreens();
        // Set before the scene is built, because creation is where the tall-screen squash is
        // applied.
        isIphone5 = true;
        Director::getInstance()->replaceScene(RecordingRoom::createScene());
        step();
        room = dynamic_cast<RecordingRoom*>(runtime->screen());
        ASSERT_NE(room, nullptr);
    }
    // A tap at a point of the room's own layer.
    void tapRoom(Vec2 p) { runtime->tap(runtime->toScreen(p)); }
    RecordingRoom* room = nullptr;
};

TEST_F(RoomFrameTest, CreationSquashesTheLayerAndAddsOverlayAndPanel) {
    EXPECT_FLOAT_EQ(room->getScaleY(), 0.8f);
    EXPECT_FLOAT_EQ(room->getTallScreenValue(), 70);
    ASSERT_NE(room->getHintHelper(), nullptr);
    ASSERT_NE(room->getSettingPanel(), nullptr);
    EXPECT_EQ(room->getHintHelper()->getParent(), room);
    EXPECT_EQ(room->getHintHelper()->getLocalZOrder(), 100);
    EXPECT_EQ(room->getSettingPanel()->getLocalZOrder(), 1000);
    // The tick in SetUp must not build the room a second time.
    EXPECT_EQ(room->builds, 1);
}

TEST_F(RoomFrameTest, TouchesReachTheRoomInItsOwnCoordinates) {
    tapRoom({300, 900});
    EXPECT_EQ(room->log, (std::vector<std::string>{"began 300,900", "ToolTouchEnd"}));
    room->log.clear();
    const Vec2 p = runtime->toScreen({400, 400});
    runtime->touchDown(p);
    runtime->touchMove(p);
    // A cancelled touch ends in ToolTouchEnd just like a lifted one, so a room can let go of a
    // held tool either way.
    runtime->touchCancel(p);
    step();
    EXPECT_EQ(room->log, (std::vector<std::string>{"began 400,400", "moved", "ToolTouchEnd"}));
}

TEST_F(RoomFrameTest, WhileThePopupIsOpenNothingReachesTheRoom) {
    // The flag alone closes the gate; the panel is not opened here. Both ways a touch can end,
    // lifted and cancelled, are tried.
    isLevelPopupEnable = true;
    const Vec2 p = runtime->toScreen({400, 400});
    runtime->touchDown(p);
    runtime->touchMove(p);
    runtime->touchUp(p);
    runtime->touchDown(p);
    runtime->touchCancel(p);
    step();
    EXPECT_TRUE(room->log.empty());
    EXPECT_EQ(room->getTouchPoint(), Vec2(400, 400)) << "the touch is still converted";
}

TEST_F(RoomFrameTest, HoldTouchOffSilencesEveryListenerForItsTime) {
    room->HoldTouchOFF(0.5f);
    tapRoom(room->getSettingPanel()->getSettingsButton()->getPosition());
    // The back key opens the popup once the hold is over (see the end of this test), so a popup
    // still closed here shows that the hold covers the panel as well as the room.
    runtime->back();
    step();
    EXPECT_FALSE(room->getSettingPanel()->isPopupOpen());
    EXPECT_TRUE(room->log.empty());
    step(23);  // with the taps above, just short of 0.5 s
    tapRoom({400, 400});
    EXPECT_TRUE(room->log.empty());
    step(2);
    tapRoom({400, 400});
    // One tap leaves two entries, began and ToolTouchEnd.
    EXPECT_EQ(room->log.size(), 2u);
    runtime->back();
    step();
    EXPECT_TRUE(room->getSettingPanel()->isPopupOpen());
}

TEST_F(RoomFrameTest, EnableTouchDuringAHoldReenablesAtOnceAndTheLaterEnableChangesNothing) {
    room->HoldTouchOFF(0.5f);
    room->EnableTouch();
    tapRoom({400, 400});
    EXPECT_EQ(room->log.size(), 2u);
    room->HoldTouchOFF(0.2f);
    room->HoldTouchOFF(1.0f);  // replaces the first re-enable
    // 30 ticks are 0.5 s: past the 0.2 s hold but short of the 1 s one, so a tap logged here would
    // mean the first re-enable had survived. The 31 ticks below bring the total over 60, which is
    // 1 s.
    step(30);
    tapRoom({400, 400});
    EXPECT_EQ(room->log.size(), 2u);
    step(31);
    tapRoom({400, 400});
    EXPECT_EQ(room->log.size(), 4u);
}

TEST_F(RoomFrameTest, TheRoomListensFromItsFirstTick) {
    Director::getInstance()->replaceScene(RecordingRoom::createScene());
    const Vec2 p = runtime->toScreen({400, 400});
    // Before any tick of the new room: not registered yet.
    runtime->touchDown(p);
    runtime->touchUp(p);
    step();
    // The fixture's room belongs to the replaced scene, so the new one is fetched after the tick.
    auto* fresh = dynamic_cast<RecordingRoom*>(runtime->screen());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->log.empty());
    runtime->tap(p);
    EXPECT_EQ(fresh->log.size(), 2u);
}

}  // namespace
