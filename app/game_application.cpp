/*
 * Prepares the engine for the game and follows the host's life-cycle calls. The screen table is
 * installed on construction, so it is in place before launch builds the first scene. Launch sets
 * up the view, the stored values and the audio before it runs the main screen, and the background
 * and foreground calls pause and resume the animation.
 */
#include "app/game_application.h"

#include "app/all_screens.h"
#include "engine/director/director.h"
#include "engine/services/audio.h"
#include "engine/services/key_value_store.h"
#include "menus/main_screen.h"
#include "state/game_state.h"

using namespace engine;

GameApplication::GameApplication() {
    installAllScreens();
}

void GameApplication::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    GLView::setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    // A view that is already set is kept; one is created only when there is none.
    if (!director->getOpenGLView())
        director->setOpenGLView(GLView::createWithTitle("Glintvale"));
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);
    director->getOpenGLView()->setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);

    KeyValueStore* store = director->getKeyValueStore();
    // These two are overwritten at each launch, so values from an earlier run do not carry over,
    // while the music choice is only read.
    store->setBoolForKey("isRequestedHint", false);
    store->setFloatForKey("adScaleRatio", 1.0f);
    store->flush();
    // A parent who switched the music off expects it off next time too.
    sound = store->getIntegerForKey(kMusicChoiceKey, 1) == 0 ? 0 : 1;

    director->getAudio()->setBackgroundMusicVolume(0.15f);
    isIphone5 = true;
    director->runWithScene(Main_screen::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    Director::getInstance()->getAudio()->setBackgroundMusicVolume(0.0f);
}

void GameApplication::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
    if (sound == 1)
        Director::getInstance()->getAudio()->setBackgroundMusicVolume(1.0f);
}
