// Launch, background and foreground, as the host drives them.
#include "app/all_screens.h"
#include "engine/engine.h"
#include "menus/main_screen.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::GameTest;

namespace {

class GameApplicationTest : public GameTest {};

// Seeds the store with values that launch must overwrite, then checks what launch leaves in the
// director, the globals, the audio and the store file.
TEST_F(GameApplicationTest, LaunchSetsTheDesignSizeFrameRateDefaultsAndRunsTheMainScreen) {
    {
        // A previous run left a requested hint behind: launch clears it.
        KeyValueStore old(options.storePath);
        old.setBoolForKey("isRequestedHint", true);
        old.setFloatForKey("adScaleRatio", 3.0f);
        // Flushed inside its own scope, so the values are written and this store object is gone
        // before launch runs.
        old.flush();
    }
    launch();
    Director* d = Director::getInstance();
    EXPECT_EQ(d->getWinSize(), Size(768, 1024));
    EXPECT_EQ(d->getOpenGLView()->getResolutionPolicy(), ResolutionPolicy::ExactFit);
    EXPECT_NEAR(d->getAnimationInterval(), 0.016666668, 1e-7);
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_TRUE(isIphone5);
    EXPECT_EQ(screenName(), "Main_screen");
    EXPECT_FLOAT_EQ(rt().audio().getBackgroundMusicVolume(), 0.15f);
    KeyValueStore onDisk(options.storePath);
    // The fallbacks differ from the expected values, true against false and 0 against 1, so a
    // missing key fails the check just as a stale one does.
    EXPECT_FALSE(onDisk.getBoolForKey("isRequestedHint", true));
    EXPECT_EQ(onDisk.getFloatForKey("adScaleRatio", 0), 1.0f);
    const GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits + attrs.greenBits + attrs.blueBits + attrs.alphaBits, 32);
    EXPECT_EQ(attrs.depthBits, 24);
    EXPECT_EQ(attrs.stencilBits, 8);
    EXPECT_EQ(attrs.multisamplingCount, 0);
}

TEST_F(GameApplicationTest, ALandscapeWindowStillGetsThePortraitDesignArea) {
    options.frameSize = {1920, 1080};
    launch();
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(768, 1024));
    EXPECT_TRUE(isIphone5);
    // The design area is stretched over the whole window.
    EXPECT_EQ(Director::getInstance()->convertToGL({1920, 0}), Vec2(768, 1024));
    // Window y runs down and design y runs up, so the top right corner (1920, 0) becomes (768,
    // 1024). The axes scale separately: x by 0.4, y by about 0.95.
    EXPECT_EQ(Director::getInstance()->convertToGL({0, 1080}), Vec2(0, 0));
}

TEST_F(GameApplicationTest, BackgroundSilencesMusicAndFreezesTheGameForegroundRestoresBySoundFlag) {
    struct Case {
        int sound;
        float volumeAfter;
    } cases[] = {{1, 1.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        resetGameState();
        launch();
        // Set after launch, so it is the return to the foreground that has to read the flag. With
        // 1 the volume becomes 1.0, not the 0.15 that launch set.
        sound = c.sound;
        advance(1.2);  // the title is flying in
        rt().enterBackground();
        EXPECT_FLOAT_EQ(rt().audio().getBackgroundMusicVolume(), 0.0f);
        EXPECT_FALSE(rt().audio().musicPaused()) << "music keeps its place, only silenced";
        // Taken in mid-flight, so standing still for two seconds can only come from the freeze,
        // and the later move shows that the flight goes on.
        const Vec2 title = sprite("Title.png")->getPosition();
        advance(2.0);
        EXPECT_EQ(sprite("Title.png")->getPosition(), title) << "nothing moves in the background";
        rt().enterForeground();
        EXPECT_FLOAT_EQ(rt().audio().getBackgroundMusicVolume(), c.volumeAfter);
        advance(0.1);
        EXPECT_NE(sprite("Title.png")->getPosition(), title);
        // The runtime is dropped so that the next case launches anew.
        runtime.reset();
    }
}

TEST_F(GameApplicationTest, AnExitPopupRequestMadeElsewhereWaitsForTheNextMainScreen) {
    launch();
    goToRoomSelection();
    shouldShowExitPopup = true;  // the host asks while room selection shows
    advance(1.0);
    EXPECT_TRUE(shouldShowExitPopup) << "only the main screen takes it";
    rt().back();
    EXPECT_EQ(screenName(), "Main_screen");
    // One frame gives the main screen its chance to notice the flag. It must also clear it, so
    // that one request opens one popup.
    frames(1);
    auto* main = dynamic_cast<Main_screen*>(rt().screen());
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isPopupOpen());
    EXPECT_FALSE(shouldShowExitPopup);
}

TEST_F(GameApplicationTest, HeadlessEveryScreenKeepsItsPicturesSizesButNoneOfTheirPixels) {
    // Nothing draws headless (nor in the JVM host): a picture is decoded
    // for its size and to find a damaged file, and its pixels go at once.
    launch();
    TextureCache* cache = Director::getInstance()->getTextureCache();
    for (const ScreenFactory& s : allScreens()) {
        SCOPED_TRACE(s.name);
        Director::getInstance()->replaceScene(s.create());
        advance(1.0);
        ASSERT_EQ(screenName(), s.name);
        EXPECT_GT(cache->size(), 3u);
        // Shows that pictures were decoded at all; without this, zero pixel bytes could also mean
        // that nothing was loaded.
        EXPECT_GT(cache->decodedCount(), 0u);
        EXPECT_EQ(cache->pixelBytes(), 0u) << "no buffer kept, not even an empty one";
        // The backdrop still has its full size.
        EXPECT_NE(rt().findNode([](Node* n) {
            auto* sp = dynamic_cast<Sprite*>(n);
            // A textured sprite at least 700 units wide, in a design area 768 wide, is taken to be
            // the backdrop.
            return sp && sp->getTexture() && sp->getContentSize().width >= 700;
        }),
                  nullptr);
    }
}

}  // namespace
