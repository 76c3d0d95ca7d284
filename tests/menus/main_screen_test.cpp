// The main screen as a child meets it: entrance animations, a 2 s wait
// before it listens, play, music and privacy buttons, the exit popup.
#include "menus/main_screen.h"
#include <set>
#include <string>
#include <vector>

#include "engine/services/key_value_store.h"
#include "platform/content_arrival.h"
#include "state/app_settings.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"
#include "toolkit/parental_gate.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// For tests that pick their own moments after the launch; each one calls launch() itself and
// counts its seconds from there.
class MainScreenTest : public GameTest {
  protected:
    // Ask only while the main screen is running: this yields a reference to that screen, so there
    // is no null to test for.
    Main_screen* mainScreen() { return &screenAs<Main_screen>(); }
};

TEST_F(MainScreenTest, StartsTheMusicAndSettlesItsButtons) {
    launch();
    EXPECT_EQ(screenName(), "Main_screen");
    EXPECT_EQ(rt().audio().musicFile(), "BG.mp3");
    EXPECT_TRUE(rt().audio().musicLooping());
    EXPECT_FALSE(rt().audio().musicPaused());
    advance(2.5);
    // Play is the one button checked already at 2.5 s; the others are checked a second later, at
    // 3.5 s.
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
    // Aimed at a fixed point rather than at the sprite, because the place where play comes to rest
    // is what must stay deaf this early.
    rt().tap(rt().toScreen({154, 560}));  // where play will land
    // 1.9 + 0.6 = 2.5 s, past the wait. A touch that had been taken would have left the opacity at
    // 254, as the real tap below does.
    advance(0.6);
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 255)
        << "a touch before 2 s must not reach the screen";
    tapSprite("PlayBtn.png");
    // One step below 255 cannot be seen, but it marks play as pressed; later tests read 255 as
    // "never pressed".
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 254);
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 1u);
    // Brackets the scene change: still here 0.9 s after the tap, gone by 1.1 s.
    advance(0.9);
    EXPECT_EQ(screenName(), "Main_screen");
    advance(0.2);
    EXPECT_EQ(screenName(), "Level_screen");
}

}  // namespace

namespace {

class MainScreenButtonsTest : public GameTest {
  protected:
    Main_screen* mainScreen() { return &screenAs<Main_screen>(); }
    // Whatever the launch reads, such as the stored music choice, must be set before this is
    // called.
    void ready() {
        launch();
        advance(3.5);  // everything has landed and touches are on
    }
    // Counts only direct children of the screen; a burst hung deeper in the tree would be missed.
    // Children that are no particle system cast to null and add 0.
    std::size_t bursts() {
        std::size_t n = 0;
        for (auto& child : rt().screen()->getChildren()) {
            auto* p = dynamic_cast<ParticleSystem*>(child.get());
            n += p && p->getFileName() == "ToolCompleteParticle.plist";
        }
        return n;
    }
};

TEST_F(MainScreenButtonsTest, TappingPlayTwiceQuicklyStartsOneBurstAndOneSceneChange) {
    ready();
    tapSprite("PlayBtn.png");
    tapSprite("PlayBtn.png");
    EXPECT_EQ(bursts(), 1u);
    EXPECT_EQ(rt().audio().effectCount("particles_sparkle_small 2.mp3"), 1u);
    // The scenes are compared as pointers, so a second change would show even if it led to another
    // Level_screen.
    Scene* before = Director::getInstance()->getRunningScene();
    advance(1.0);
    Scene* roomSelection = Director::getInstance()->getRunningScene();
    EXPECT_NE(roomSelection, before);
    advance(1.0);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), roomSelection) << "no second change";
}

TEST_F(MainScreenButtonsTest, TheSoundButtonSwitchesOnlyTheMusic) {
    ready();
    tapSprite("SoundOnBtn.png");
    // The global `sound` is 1 with the music on and 0 with it off.
    EXPECT_EQ(sound, 0);
    EXPECT_TRUE(rt().audio().musicPaused());
    EXPECT_NE(sprite("SoundOffBtn.png"), nullptr);
    EXPECT_EQ(rt().audio().effectCount("click_btn.mp3"), 1u)
        << "effects still play with the music off";
    advance(0.7);
    tapSprite("SoundOffBtn.png");
    EXPECT_EQ(sound, 1);
    EXPECT_FALSE(rt().audio().musicPaused());
    EXPECT_NE(sprite("SoundOnBtn.png"), nullptr);
    EXPECT_EQ(rt().audio().effectCount("click_btn.mp3"), 2u);
}

TEST_F(MainScreenButtonsTest, WithTheMusicOffTheScreenIsBuiltSilentAndToggleResumesIt) {
    {
        // The inner block ends this store's life before the launch, so the app reads the choice
        // from the file. The flush is asserted because a failed write would leave the test running
        // with the music on.
        engine::KeyValueStore stored(options.storePath);
        stored.setIntegerForKey(kMusicChoiceKey, 0);
        ASSERT_TRUE(stored.flush());
    }
    ready();
    EXPECT_TRUE(rt().audio().musicPaused());
    // The track is set although it is paused, which gives the toggle something to resume.
    EXPECT_EQ(rt().audio().musicFile(), "BG.mp3");
    ASSERT_NE(sprite("SoundOffBtn.png"), nullptr);
    tapSprite("SoundOffBtn.png");
    EXPECT_EQ(sound, 1);
    EXPECT_FALSE(rt().audio().musicPaused());
}

TEST_F(MainScreenButtonsTest, TheMusicChoiceIsKeptForTheNextLaunch) {
    // The first round goes from 1 to 0. The second starts from the stored 0 and goes back to 1, so
    // both values are shown to outlive a launch.
    for (const char* button : {"SoundOnBtn.png", "SoundOffBtn.png"}) {
        SCOPED_TRACE(button);
        const int before = sound;
        ready();
        tapSprite(button);
        ASSERT_NE(sound, before);
        const int chosen = sound;
        // The runtime runs the app, so it goes first, and the director goes after both.
        runtime.reset();
        app.reset();
        engine::Director::destroyInstance();
        resetGameState();  // a new process: `sound` starts at 1 again
        ready();
        // In the first round the reset has just put 1 here, so a 0 can only have come from the
        // store. In the second a lost save would bring back the older 0.
        EXPECT_EQ(sound, chosen);
        EXPECT_EQ(rt().audio().musicPaused(), chosen == 0);
        EXPECT_NE(sprite(chosen ? "SoundOnBtn.png" : "SoundOffBtn.png"), nullptr);
        runtime.reset();
        app.reset();
        engine::Director::destroyInstance();
    }
}

TEST_F(MainScreenButtonsTest, MusicSwitchedOnAfterABackgroundWithItOffIsHeard) {
    ready();
    tapSprite("SoundOnBtn.png");
    ASSERT_EQ(sound, 0);
    rt().enterBackground();
    rt().enterForeground();
    // Coming back to the foreground with the music off leaves the volume at 0. Switching on must
    // therefore restore the volume as well as end the pause, or the music would play unheard.
    EXPECT_FLOAT_EQ(rt().audio().getBackgroundMusicVolume(), 0.0f);
    advance(0.7);
    tapSprite("SoundOffBtn.png");
    EXPECT_EQ(sound, 1);
    EXPECT_FALSE(rt().audio().musicPaused());
    EXPECT_FLOAT_EQ(rt().audio().getBackgroundMusicVolume(), 1.0f);
}

TEST_F(MainScreenButtonsTest, PrivacyOpensTheConfiguredPageWithATapWhenTheCheckIsOff) {
    appSettings().privacyPolicyUrl = "https://example.org/privacy";
    appSettings().parentalGate = false;
    ready();
    tapSprite("MS_privacypolicy.png");
    EXPECT_EQ(rt().services().openedUrls(),
              std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u);
    // The settings are shared with the tests that follow, so the check is turned on again.
    appSettings().parentalGate = true;
}

// On the web the grown-ups' check's art arrives just after the first
// picture: a tap on privacy before it is kept and opens the check when the
// art is here, never a check without its panel, and never the page itself.
class GateArtArrivals final : public platform::ContentArrival {
  public:
    bool here = false;
    // Keeps each request, repeats included, so a test can demand exactly one.
    std::vector<std::string> wanted;
    // Only "extras" can be missing; every other part counts as arrived from the start.
    bool ready(const std::string& part) const override { return part != "extras" || here; }
    void want(const std::string& part) override { wanted.push_back(part); }
};

TEST_F(MainScreenButtonsTest, PrivacyTappedBeforeTheChecksArtOpensTheCheckWhenItArrives) {
    GateArtArrivals arrivals;
    // Set before the launch so the art is missing from the first frame. It points to a local
    // object, hence the null at the end of the test.
    platform::setContentArrival(&arrivals);
    appSettings().parentalGate = true;
    ready();
    tapSprite("MS_privacypolicy.png");
    advance(1.0);
    EXPECT_EQ(arrivals.wanted, std::vector<std::string>{"extras"});
    // The check may not have been made yet, or may exist but be closed; either is right at this
    // point.
    EXPECT_TRUE(mainScreen()->getParentalGate() == nullptr ||
                !mainScreen()->getParentalGate()->isOpen())
        << "no check is shown before its art is here";
    EXPECT_TRUE(rt().services().openedUrls().empty());
    arrivals.here = true;
    // No second tap is made: within two frames the screen has to notice the art and act on the
    // first one.
    frames(2);
    ASSERT_NE(mainScreen()->getParentalGate(), nullptr);
    EXPECT_TRUE(mainScreen()->getParentalGate()->isOpen()) << "the kept tap opens the check";
    EXPECT_TRUE(rt().services().openedUrls().empty()) << "the page waits for the check";
    platform::setContentArrival(nullptr);
}

TEST_F(MainScreenButtonsTest, TheBannerIsAskedForOnceAfterOneSecond) {
    launch();
    // 0.98 s and then 1.03 s bracket the one-second mark. ready() would not do here, as its 3.5 s
    // run past it.
    advance(0.98);
    EXPECT_EQ(rt().bridge().count("showBannerAd 0"), 0u);
    advance(0.05);
    EXPECT_EQ(rt().bridge().count("showBannerAd 0"), 1u);
    advance(3);
    EXPECT_EQ(rt().bridge().count("showBannerAd 0"), 1u);
}

TEST_F(MainScreenButtonsTest, BackKeyMakesThePromotionCallAndNothingElse) {
    ready();
    rt().back();
    frames(1);
    EXPECT_EQ(rt().bridge().count("promotionCall"), 1u);
    EXPECT_FALSE(mainScreen()->isPopupOpen()) << "the popup opens only when the host asks";
}

TEST_F(MainScreenButtonsTest, OnADesktopTheBackKeyOpensTheExitPopup) {
    ready();
    platform::DesktopHostBridge desktop;
    // Swapped in after ready(), so the launch still talks to the usual bridge. It is swapped back
    // before `desktop` goes out of scope.
    platform::setHostBridge(&desktop);
    rt().back();
    frames(1);
    EXPECT_TRUE(mainScreen()->isPopupOpen());
    platform::setHostBridge(&rt().bridge());
}

TEST_F(MainScreenButtonsTest, TheExitPopupBlocksTheButtonsAndClosesWithNo) {
    ready();
    // This flag is how the host asks for the popup; the screen picks it up on the next frame.
    shouldShowExitPopup = true;
    frames(1);
    ASSERT_TRUE(mainScreen()->isPopupOpen());
    tapSprite("PlayBtn.png");
    tapSprite("SoundOnBtn.png");
    rt().back();
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 255);
    EXPECT_EQ(sound, 1);
    EXPECT_EQ(rt().bridge().count("promotionCall"), 0u)
        << "the back key does nothing while it is open";
    tapSprite("Exit_No.png");
    EXPECT_FALSE(mainScreen()->isPopupOpen());
    // A closed popup is not removed but parked far off the 768 by 1024 glass, so its sprites can
    // still be found by name.
    EXPECT_EQ(sprite("Exit_Popup.png")->getParent()->getPosition(), Vec2(100000, 100000));
    EXPECT_FALSE(rt().exitRequested());
}

TEST_F(MainScreenButtonsTest, YesEndsTheGameWithStatusZero) {
    ready();
    shouldShowExitPopup = true;
    frames(1);
    tapSprite("Exit_Yes.png");
    EXPECT_EQ(rt().services().exitStatus(), 0);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_EQ(rt().audio().effectCount("Tap.mp3"), 1u);
}

}  // namespace
