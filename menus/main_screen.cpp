/*
 * Runs the title screen: the picture and buttons fly in, then taps start the game, switch the
 * music, open the privacy page or answer the exit popup. init() builds the screen, with the popup
 * parked out of sight, and touch is accepted after two seconds. onTouchBegan() gives an open
 * parental check the first claim on a tap, then the popup, then the buttons. Requests that cannot
 * be met at once wait in flags that update() polls. The shared value sound holds the music choice,
 * 0 for off, and each switch is saved.
 */
#include "menus/main_screen.h"

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/services/audio.h"
#include "engine/services/key_value_store.h"
#include "engine/services/platform_services.h"
#include "platform/bridge/host_bridge.h"
#include "platform/content_arrival.h"
#include "state/app_settings.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/navigation.h"
#include "toolkit/parental_gate.h"

using namespace engine;

namespace {
// The popup is hidden by moving its layer here; popupOpen, not the position, decides whether it
// gets the taps, so the two change together.
constexpr Vec2 kOffScreen{100000, 100000};

// A slow sway that keeps the buttons alive while the child decides.
RepeatForever* sway(float degrees, float seconds) {
    // One swing takes four times the given seconds: 4 s for the play button at 1.0, 3.6 s for the
    // sound button at 0.9, so they drift out of step. It ends upright, where the next begins.
    return RepeatForever::create(
        Sequence::create({RotateTo::create(seconds, -degrees), RotateTo::create(seconds, 0),
                          RotateTo::create(seconds, degrees), RotateTo::create(seconds, 0)}));
}
}  // namespace

Scene* Main_screen::createScene() {
    return toolkit::createSceneWith<Main_screen>();
}
Main_screen* Main_screen::create() {
    return toolkit::createScreen<Main_screen>();
}

bool Main_screen::init() {
    if (!Layer::init())
        return false;
    AudioEngine* audio = Director::getInstance()->getAudio();
    audio->playBackgroundMusic("BG.mp3", true);

    background = createSprite(true, this, "MainScreen_BG.png", {384, 512}, 1.0f, 0);

    dust = ParticleSystem::create("MS_DirtPar.plist");
    dust->setScale(1.0f);
    addChild(dust);
    dust->setPosition(116, 160);

    girl = Sprite::create("MainScreen_Girl.png");
    girl->setAnchorPoint({0.5f, 0.0f});
    girl->setPosition(1115, -30);
    addChild(girl, 0);
    girl->runAction(Sequence::create(
        {DelayTime::create(2.0f), EaseBackOut::create(MoveTo::create(1.0f, {515, -30}))}));

    // Waits 1.2 s, drops in 0.2 s and hops three times in 1 s, so it comes to rest at 2.4 s.
    playButton = createSprite(true, this, "PlayBtn.png", {343.07f, 1500}, 1.0f, 1);
    playButton->runAction(Sequence::create({DelayTime::create(1.2f),
                                            EaseBackInOut::create(MoveTo::create(0.2f, {154, 560})),
                                            JumpBy::create(1.0f, {0, 0}, 20, 3)}));
    // Runs beside the entrance without disturbing it, since one changes the rotation and the other
    // the position.
    playButton->runAction(sway(20, 1.0f));

    soundButton = createSprite(true, this, "SoundOnBtn.png", {661, -500}, 1.0f, 1);
    soundButton->runAction(Sequence::create(
        {DelayTime::create(1.2f), EaseBounceOut::create(MoveTo::create(1.0f, {661, 864.26f}))}));
    soundButton->runAction(sway(20, 0.9f));

    title = createSprite(true, this, "Title.png", {1200, 512}, 0.0f, 0);
    // Starts at scale 0 off to the right, then grows while it slides in, between 1 and 2 s.
    title->runAction(
        Sequence::create({DelayTime::create(1.0f),
                          Spawn::create({EaseBackInOut::create(MoveTo::create(1.0f, {280, 855})),
                                         ScaleTo::create(1.0f, 1.0f)})}));
    // The title sways the other way round first: +7 then -7.
    title->runAction(RepeatForever::create(
        Sequence::create({RotateTo::create(1.0f, 7), RotateTo::create(1.0f, 0),
                          RotateTo::create(1.0f, -7), RotateTo::create(1.0f, 0)})));

    // The track was started above even with the music off, and is only paused, so switching the
    // sound on has something to resume.
    if (sound == 0) {
        soundButton->setTexture("SoundOffBtn.png");
        audio->pauseBackgroundMusic();
    }

    if (isIphone5)
        setScaleY(0.85f);

    privacyButton = createSprite(true, this, "MS_privacypolicy.png", {600, 50}, 1.0f, 0);

    popupOpen = false;
    exitPopupLayer = Layer::create();
    addChild(exitPopupLayer, 100);
    exitPopupLayer->setPosition(kOffScreen);
    // The children share one z-order and draw as added: shade, panel, buttons. The shade is the
    // background tinted black at opacity 150 of 255, about 59%.
    popupShade = createSprite(true, exitPopupLayer, "MainScreen_BG.png", {384, 512}, 1.0f, 0);
    popupShade->setColor(Color3B::black());
    popupShade->setOpacity(150);
    popupPanel = createSprite(true, exitPopupLayer, "Exit_Popup.png", {384, 512}, 1.0f, 0);
    yesButton = createSprite(true, exitPopupLayer, "Exit_Yes.png", {274, 472}, 1.0f, 0);
    noButton = createSprite(true, exitPopupLayer, "Exit_No.png", {494, 472}, 1.0f, 0);

    scheduleOnce([this](float) { ADCall(); }, 1.0f, "ADCall");
    scheduleOnce([this](float) { setTouchRegister(); }, 2.0f, "setTouchRegister");
    scheduleUpdate();
    return true;
}

void Main_screen::setTouchRegister() {
    registerTouchListener();
    registerKeyListener();
}

void Main_screen::ADCall() {
    platform::hostBridge().showBannerAd(0);
}

void Main_screen::Redirect() {
    toolkit::goTo(toolkit::ScreenId::RoomSelection);
}

void Main_screen::ExitPopupCall() {
    popupOpen = true;
    exitPopupLayer->setPosition(0, 0);
}

void Main_screen::update(float) {
    // The host's request may arrive on its own thread; take it exactly once.
    if (shouldShowExitPopup.exchange(false))
        ExitPopupCall();
    // A tap that asked for the check before its art was here opens it now.
    if (gateWanted && platform::contentArrival().ready(kGatePart)) {
        // Cleared before opening, so later updates do not open the check again.
        gateWanted = false;
        OpenParentalGate();
    }
}

void Main_screen::OpenParentalGate() {
    // Made on first use and then kept; order 200 puts it above the popup's 100.
    if (!parentalGate) {
        parentalGate = toolkit::ParentalGate::create();
        addChild(parentalGate, 200);
    }
    parentalGate->Open([this] { OpenPrivacyPage(); });
}

void Main_screen::runPressEffect(Node* button) {
    button->runAction(Sequence::create({ScaleTo::create(0.3f, 0.8f), ScaleTo::create(0.3f, 1.0f)}));
}

bool Main_screen::onTouchBegan(Touch* touch, Event*) {
    convertTouch(touch);
    if (parentalGate && parentalGate->isOpen())
        return true;  // the check has the screen
    if (popupOpen) {
        if (yesButton->getBoundingBox().containsPoint(touchPoint)) {
            TapSound();
            Director::getInstance()->end();
            Director::getInstance()->getPlatformServices()->requestExit(0);
        } else if (noButton->getBoundingBox().containsPoint(touchPoint)) {
            popupOpen = false;
            exitPopupLayer->setPosition(kOffScreen);
        }
        // A tap outside both buttons ends here, so nothing under the popup reacts.
        return true;
    }
    if (playButton->getBoundingBox().containsPoint(touchPoint) && playButton->getOpacity() == 255) {
        // 254 makes the button fail the test above, so further taps cannot start a second burst or
        // Redirect during the one-second wait.
        playButton->setOpacity(254);
        runPressEffect(playButton);
        toolkit::playSoundEffect("particles_sparkle_small 2.mp3");
        playBurst = ParticleSystem::create("ToolCompleteParticle.plist");
        playBurst->setScale(1.0f);
        addChild(playBurst, 20);
        playBurst->setPosition(playButton->getPosition());
        scheduleOnce([this](float) { Redirect(); }, 1.0f, "Redirect");
    } else if (soundButton->getBoundingBox().containsPoint(touchPoint)) {
        runPressEffect(soundButton);
        toolkit::playSoundEffect("click_btn.mp3");
        AudioEngine* audio = Director::getInstance()->getAudio();
        if (sound != 0) {
            sound = 0;
            soundButton->setTexture("SoundOffBtn.png");
            audio->pauseBackgroundMusic();
        } else {
            sound = 1;
            soundButton->setTexture("SoundOnBtn.png");
            audio->resumeBackgroundMusic();
            // Back from the background with the music off left it at volume
            // 0; on must be heard, at the volume a return brings.
            if (audio->getBackgroundMusicVolume() <= 0.0f)
                audio->setBackgroundMusicVolume(1.0f);
        }
        KeyValueStore* store = Director::getInstance()->getKeyValueStore();
        // Written at once, not at exit. The result of flush() is not used: if the write fails, the
        // choice still holds for this run.
        store->setIntegerForKey(kMusicChoiceKey, sound);
        store->flush();
    } else if (privacyButton->getBoundingBox().containsPoint(touchPoint)) {
        TapSound();
        runPressEffect(privacyButton);
        // Without the gate setting the page opens directly; with it, the art decides whether the
        // check opens now or later through update().
        if (!appSettings().parentalGate) {
            OpenPrivacyPage();
        } else if (!platform::contentArrival().ready(kGatePart)) {
            // The check's art comes just after the first picture on the web:
            // a tap before it is kept, the check opens the moment it is here
            // (never a check without its panel).
            gateWanted = true;
            platform::contentArrival().want(kGatePart);
        } else {
            // Leaving the game is for grown-ups: the page opens only
            // behind the check.
            OpenParentalGate();
        }
    }
    return true;
}

// The result is dropped, so a refused address leaves the screen as it was.
void Main_screen::OpenPrivacyPage() {
    Director::getInstance()->getPlatformServices()->openURL(appSettings().privacyPolicyUrl);
}

void Main_screen::onKeyReleased(KeyCode code, Event*) {
    if (code != KeyCode::Back)
        return;
    // Back closes an open check first and does nothing while the exit popup is up; only otherwise
    // does the host get the promotion call.
    if (parentalGate && parentalGate->isOpen()) {
        parentalGate->Close();
    } else if (!popupOpen) {
        platform::hostBridge().promotionCall();
    }
}
