/*
 * Defines the shared flags and counters with their load-time values, and a reset that assigns the
 * same values again. Each value stands here twice, so a change to one must be made in both places,
 * or a reset no longer matches a fresh start.
 */
#include "state/game_state.h"

std::int32_t whichLevel = 1;
std::int32_t sound = 1;
std::atomic<std::int32_t> totalHint{3};
std::int32_t WhichFlower = 1;
bool isIphone5 = false;
std::atomic<bool> shouldShowExitPopup{false};
bool isLevelPopupEnable = false;
bool isKitchenZoomDone = false;
bool isBathTabDone = false;
bool isToiletCleaningDone = false;
bool isWashBasinDone = false;
std::atomic<bool> isAdReqForReward{false};
bool isFlowerPortDone[10] = {};

void resetGameState() {
    whichLevel = 1;
    sound = 1;
    totalHint = 3;
    WhichFlower = 1;
    isIphone5 = false;
    shouldShowExitPopup = false;
    isLevelPopupEnable = false;
    isKitchenZoomDone = false;
    isBathTabDone = false;
    isToiletCleaningDone = false;
    isWashBasinDone = false;
    isAdReqForReward = false;
    for (bool& done : isFlowerPortDone) done = false;
}
