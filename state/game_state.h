// The shared game state: the few globals through which screens, the
// settings panel and the host's callbacks talk. Initialised once when the
// program loads and never saved. The three variables the host's callbacks
// write from their own thread are atomic; everything else is used on the
// engine thread only.
#pragma once

#include <atomic>
#include <cstdint>

// Room chosen on room selection: 1 living room, 2 kitchen, 3 bathroom, 4 bedroom.
extern std::int32_t whichLevel;
// 1 = background music on, 0 = off (effects always play).
extern std::int32_t sound;
// The store key that keeps `sound` from one launch to the next.
inline constexpr const char* kMusicChoiceKey = "sound";
// Hint credits (the host's rewarded-video callback adds to it).
extern std::atomic<std::int32_t> totalHint;
// Garden pot being planted, 1 to 4.
extern std::int32_t WhichFlower;
// Tall-screen layout flag; set at launch, read by every screen.
extern bool isIphone5;
// The host asked for the exit popup; the main screen picks it up.
extern std::atomic<bool> shouldShowExitPopup;
// The leave-room popup is open: rooms ignore touches.
extern bool isLevelPopupEnable;
// Progress between a room and its close-ups, cleared by room selection.
extern bool isKitchenZoomDone;
extern bool isBathTabDone;
extern bool isToiletCleaningDone;
extern bool isWashBasinDone;
extern std::atomic<bool> isAdReqForReward;
// Per garden pot: planted. Entries 0 to 3 are used.
extern bool isFlowerPortDone[10];

// Puts every variable back to its load-time value (each test starts as a
// fresh process would).
void resetGameState();
