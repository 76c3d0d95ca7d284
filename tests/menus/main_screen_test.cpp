// The main screen as a child meets it: entrance animations, a 2 s wait
// before it listens, play, music and privacy buttons, the exit popup.
#include "app/game_state.h"
#include "menus/main_screen.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class MainScreenTest : public GameTest {
protected:
    Main_screen* mainScreen() { return dynamic_cast<Main_screen*>(rt().screen()); }
};

TEST_F(MainScreenTest, StartsTheMusicAndSettlesItsButtons) {
    launch();
    EXPECT_EQ(screenName(), "Main_screen");
    EXPECT_EQ(rt().audio().musicFile(), "BG.mp3");
    EXPECT_TRUE(rt().audio().musicLooping());
    EXPECT_FALSE(rt().audio().musicPaused());
    advance(2.5);
    EXPECT_EQ(sprite("PlayBtn.png")->getPosition(), Vec2(154, 560));
    advance(1.0);
    EXPECT_EQ(sprite("MainScreen_Girl.png")->getPosition(), Vec2(515, -30));
    EXPECT_EQ(sprite("SoundOnBtn.png")->getPosition(), Vec2(661, 864.26f));
    EXPECT_EQ(sprite("Title.png")->getPosition(), Vec2(280, 855));
    EXPECT_FLOAT_EQ(sprite("Title.png")->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(mainScreen()->getScaleY(), 0.85f);
}

TEST_F(MainScreenTest, IgnoresTouchesForTwoSecondsThenPlayLeadsToRoomSelection) {
    launch();
    advance(1.9);
    rt().tap(rt().toScreen({154, 560}));  // where play will land
    advance(0.6);
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 255) << "a touch before 2 s must not reach the screen";
    tapSprite("PlayBtn.png");
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 254);
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 1u);
    advance(0.9);
    EXPECT_EQ(screenName(), "Main_screen");
    advance(0.2);
    EXPECT_EQ(screenName(), "Level_screen");
}

}  // namespace
