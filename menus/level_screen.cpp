#include "menus/level_screen.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "platform/bridge/host_bridge.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/navigation.h"

using namespace engine;

Scene* Level_screen::createScene() {
    return toolkit::createSceneWith<Level_screen>();
}
Level_screen* Level_screen::create() {
    return toolkit::createScreen<Level_screen>();
}

bool Level_screen::init() {
    if (!Layer::init())
        return false;
    tallScreenValue = isIphone5 ? 100.0f : 0.0f;

    // Every visit starts with every room dirty again.
    isToiletCleaningDone = false;
    isBathTabDone = false;
    isKitchenZoomDone = false;
    isWashBasinDone = false;
    for (int i = 0; i < 4; ++i) isFlowerPortDone[i] = false;
    WhichFlower = 1;

    background = createSprite(true, this, "Level_BG.png", {384, 512}, 1.0f, 0);

    const Vec2 roomPositions[4] = {{193, 692}, {564, 692}, {208, 478}, {544, 483}};
    for (int n = 1; n <= 4; ++n) {
        roomTiles[n - 1] = createSprite(true, this, stringFormat("Level_%d.png", n),
                                        roomPositions[n - 1], 1.0f, 0);
    }
    const Vec2 gardenPositions[2] = {{152, 131}, {598, 121}};
    for (int n = 1; n <= 2; ++n) {
        gardenTiles[n - 1] = createSprite(true, this, stringFormat("Level_Flower_%d.png", n),
                                          gardenPositions[n - 1], 1.0f, 0);
    }

    homeButton =
        createSprite(true, this, "HomeBtn.png", {68.52f, 844.26f + tallScreenValue}, 1.0f, 0);

    if (isIphone5)
        setScaleY(0.85f);

    scheduleOnce([this](float) { setTouchRegister(); }, 2.0f, "setTouchRegister");
    scheduleUpdate();
    return true;
}

void Level_screen::setTouchRegister() {
    registerTouchListener();
    registerKeyListener();
}

void Level_screen::Redirect() {
    // Rooms join here as they are built; any other value does nothing.
    switch (whichLevel) {
        case 1:
            toolkit::goTo(toolkit::ScreenId::LivingRoom);
            break;
        case 2:
            toolkit::goTo(toolkit::ScreenId::Kitchen);
            break;
        case 3:
            toolkit::goTo(toolkit::ScreenId::Bathroom);
            break;
        case 4:
            toolkit::goTo(toolkit::ScreenId::Bedroom);
            break;
        default:
            break;
    }
}

void Level_screen::OpenGarden() {
    toolkit::goTo(toolkit::ScreenId::Garden);
}

void Level_screen::update(float) {
    isLevelPopupEnable = false;
    platform::hostBridge().hideBoxAd();
}

void Level_screen::lockTiles() {
    for (Sprite* tile : roomTiles) tile->setOpacity(254);
    for (Sprite* tile : gardenTiles) tile->setOpacity(254);
}

void Level_screen::runTileTapEffect(Sprite* tile) {
    tileBurst = ParticleSystem::create("ToolCompleteParticle.plist");
    tileBurst->setScale(1.0f);
    addChild(tileBurst, 20);
    tileBurst->setPosition(tile->getPosition());
    tile->runAction(Sequence::create(
        {DelayTime::create(0.3f), ScaleTo::create(0.3f, 0.5f), ScaleTo::create(0.3f, 1.0f)}));
}

bool Level_screen::onTouchBegan(Touch* touch, Event*) {
    convertTouch(touch);
    if (homeButton->getBoundingBox().containsPoint(touchPoint) && homeButton->getOpacity() == 255) {
        TapSound();
        homeButton->setOpacity(254);
        homeButton->runAction(
            Sequence::create({ScaleTo::create(0.3f, 0.7f), ScaleTo::create(0.3f, 1.0f)}));
        toolkit::goTo(toolkit::ScreenId::MainScreen);
        return false;
    }
    for (Sprite* tile : gardenTiles) {
        if (tile->getBoundingBox().containsPoint(touchPoint) && tile->getOpacity() == 255) {
            lockTiles();
            toolkit::playSoundEffect("particles_sparkle_small 2.mp3");
            runTileTapEffect(tile);
            platform::hostBridge().showFullScreenAdMob();
            runAction(Sequence::create(
                {DelayTime::create(1.0f), CallFunc::create([] { OpenGarden(); })}));
        }
    }
    for (int n = 1; n <= 4; ++n) {
        Sprite* tile = roomTiles[n - 1];
        if (tile->getBoundingBox().containsPoint(touchPoint) && tile->getOpacity() == 255) {
            lockTiles();
            whichLevel = n;
            platform::hostBridge().showFullScreenAdMob();
            runTileTapEffect(tile);
            scheduleOnce([this](float) { Redirect(); }, 1.0f, "Redirect");
        }
    }
    return true;
}

void Level_screen::onKeyReleased(KeyCode code, Event*) {
    if (code == KeyCode::Back)
        toolkit::goTo(toolkit::ScreenId::MainScreen);
}
