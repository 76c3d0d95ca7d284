/*
 * Builds a menu of six tiles and turns a tap on one into a move to its room. init() places the
 * sprites, and touch is accepted two seconds later. From then on a tap goes straight to openTile()
 * if the room's content is ready; if not, waitingTile remembers it and showArrivals(), run on
 * every update, opens it later. Opacity doubles as the lock: a tile takes taps at 255 and ignores
 * them at 254.
 */
#include "menus/level_screen.h"

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "platform/bridge/host_bridge.h"
#include "platform/content_arrival.h"
#include "state/game_state.h"
#include "toolkit/effects.h"
#include "toolkit/navigation.h"

using namespace engine;

namespace {
// The part of the content each tile's room is in.
const char* const kTileParts[6] = {"living", "kitchen", "bathroom", "bedroom", "garden", "garden"};
constexpr Color3B kComingTint{150, 150, 160};
// The loading screen's star colour: the same sign of "getting ready".
constexpr Color3B kStarGold{255, 216, 77};
}  // namespace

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

    // Needs all six tiles in place; running it here greys the missing rooms before the first
    // update.
    showArrivals();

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
    showArrivals();
}

// The index must be 0 to 5: 3 is the last room, 4 is gardenTiles[0].
Sprite* Level_screen::tile(int index) const {
    return index < 4 ? roomTiles[index] : gardenTiles[index - 4];
}

// A mark that is not null means "shown as coming", so a tile is touched only when its state
// changes: greyed once, restored once. A tile that was ready from the start never gets a mark or a
// hop. Tiles 4 and 5 wait for the same part.
void Level_screen::showArrivals() {
    for (int i = 0; i < 6; ++i) {
        const bool here = platform::contentArrival().ready(kTileParts[i]);
        Sprite* t = tile(i);
        if (!here && !comingMarks[i]) {
            t->setColor(kComingTint);
            // The star is a child of the tile, so its place is in the tile's own coordinates, with
            // half the size as the centre.
            const Size size = t->getContentSize();
            comingMarks[i] = createSprite(true, t, "Particle_Star.png",
                                          {size.width / 2, size.height / 2}, 1.6f, 5);
            comingMarks[i]->setColor(kStarGold);
            comingMarks[i]->runAction(RepeatForever::create(RotateBy::create(1.5f, 360.0f)));
        } else if (here && comingMarks[i]) {
            comingMarks[i]->removeFromParent();
            comingMarks[i] = nullptr;
            t->setColor(Color3B::white());
            if (waitingTile == i) {
                waitingTile = -1;
                openTile(i);
            } else if (t->getOpacity() == 255) {
                // Here now: a small hop says it can be played.
                t->runAction(
                    Sequence::create({ScaleTo::create(0.15f, 1.1f), ScaleTo::create(0.15f, 1.0f)}));
            }
        }
    }
}

// Serves a direct tap and a kept one alike. Locking comes first so no second tile can start a move
// during the second before the screen changes, and clearing waitingTile keeps a room that arrives
// in that second from opening as well.
void Level_screen::openTile(int index) {
    Sprite* t = tile(index);
    lockTiles();
    waitingTile = -1;
    if (index >= 4) {
        toolkit::playSoundEffect("particles_sparkle_small 2.mp3");
        runTileTapEffect(t);
        platform::hostBridge().showFullScreenAdMob();
        runAction(
            Sequence::create({DelayTime::create(1.0f), CallFunc::create([] { OpenGarden(); })}));
        return;
    }
    // Index 0 becomes whichLevel 1, which Redirect() sends to the living room.
    whichLevel = index + 1;
    platform::hostBridge().showFullScreenAdMob();
    runTileTapEffect(t);
    scheduleOnce([this](float) { Redirect(); }, 1.0f, "Redirect");
}

// 254 looks the same as 255 but fails the == 255 tests in onTouchBegan() and showArrivals(), so
// locked tiles neither open nor hop.
void Level_screen::lockTiles() {
    for (Sprite* tile : roomTiles) tile->setOpacity(254);
    for (Sprite* tile : gardenTiles) tile->setOpacity(254);
}

void Level_screen::runTileTapEffect(Sprite* tile) {
    tileBurst = ParticleSystem::create("ToolCompleteParticle.plist");
    tileBurst->setScale(1.0f);
    addChild(tileBurst, 20);
    tileBurst->setPosition(tile->getPosition());
    // The bounce lasts 0.3 + 0.3 + 0.3 = 0.9 s and so ends just before the one-second move to the
    // room.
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
    // The garden tiles first, then the rooms, as they were always looked at.
    for (int i : {4, 5, 0, 1, 2, 3}) {
        Sprite* t = tile(i);
        // The loop runs on after a hit, yet one touch opens at most one tile: openTile() sets them
        // all to 254, and the tiles still to come fail this test.
        if (!t->getBoundingBox().containsPoint(touchPoint) || t->getOpacity() != 255)
            continue;
        if (comingMarks[i]) {
            // Still on its way: the tap is kept (the last one wins) and its
            // room is fetched first; a squeeze shows it was heard.
            waitingTile = i;
            platform::contentArrival().want(kTileParts[i]);
            TapSound();
            // A second tap may land mid-squeeze, so the running action is stopped and the scale
            // reset before a new one starts. The star's turning is an action on the star and goes
            // on.
            t->stopAllActions();
            t->setScale(1.0f);
            t->runAction(
                Sequence::create({ScaleTo::create(0.15f, 0.9f), ScaleTo::create(0.15f, 1.0f)}));
            continue;
        }
        openTile(i);
    }
    return true;
}

void Level_screen::onKeyReleased(KeyCode code, Event*) {
    if (code == KeyCode::Back)
        toolkit::goTo(toolkit::ScreenId::MainScreen);
}
