#include "platform/bridge/native_callbacks.h"

#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/services/key_value_store.h"
#include "engine/services/platform_services.h"
#include "platform/bridge/host_bridge.h"
#include "state/game_state.h"

namespace platform::native {
namespace {

// A hint counter stops at its largest value rather than wrapping to a
// negative count (a stored value may have been written by anyone).
int oneMore(int count) {
    return count == std::numeric_limits<int>::max() ? count : count + 1;
}

// Runs `use` with the running game's director, kept alive for the call. A
// callback that finds no game (before the first start, between a stop and
// the next start, while one is torn down) is dropped: the first of each
// kind is said once, as the host repeats its callbacks at will.
template <class Use>
void withRunningGame(const char* callback, Use use) {
    engine::Director::Lease director;
    if (!director) {
        engine::warnOnce(std::string("no game for ") + callback,
                         std::string(callback) + " arrived with no game running: dropped");
        return;
    }
    use(*director);
}

}  // namespace

void onExitPopupRequested() {
    shouldShowExitPopup = true;
}

void onAdMobRewardGranted() {
    withRunningGame("onAdMobRewardGranted", [](engine::Director& director) {
        auto* store = director.getKeyValueStore();
        // Read-modify-write of the stored counter: two rewards arriving at
        // once must each count.
        static std::mutex rewardMutex;
        std::lock_guard lock(rewardMutex);
        if (!store->getBoolForKey("isRequestedHint", false))
            return;
        const int old = store->getIntegerForKey("totalHint", 0);
        store->setBoolForKey("isRequestedHint", false);
        store->setIntegerForKey("totalHint", oneMore(old));
        store->flush();
    });
}

void onAdColonyRewardViewed(bool rewarded) {
    // The hint counts whether or not a game runs (the variable outlives
    // every game); the ad only while one does.
    if (!rewarded) {
        withRunningGame("onAdColonyRewardViewed",
                        [](engine::Director&) { hostBridge().showFullScreenAdMob(); });
    }
    std::int32_t count = totalHint.load();
    while (!totalHint.compare_exchange_weak(count, oneMore(count))) {
    }
}

void onUnityAdsRewardGranted() {
    isAdReqForReward = true;
}

void onUnityAdsRewardFailed() {
    withRunningGame("onUnityAdsRewardFailed", [](engine::Director& director) {
        director.getPlatformServices()->showMessageBox(
            "Video not available, Please try after some time", "Alert");
    });
}

void onChartboostInterstitialPreloaded() {
    // Under the lease: a host tears its bridge down only after the director.
    withRunningGame("onChartboostInterstitialPreloaded",
                    [](engine::Director&) { hostBridge().showFullScreenChartboost(); });
}

void onVungleRewardViewed() {}
void onChartboostRewardViewed() {}
void onAdMobInterstitialPreloaded() {}
void onVideoFinished() {}
void onViewScaledUp() {}
void onViewScaledDown() {}

}  // namespace platform::native

extern "C" {
void glintvale_onExitPopupRequested(void) {
    platform::native::onExitPopupRequested();
}
void glintvale_onAdMobRewardGranted(void) {
    platform::native::onAdMobRewardGranted();
}
// C hosts pass an int; every nonzero value, negative ones included, counts as rewarded.
void glintvale_onAdColonyRewardViewed(int rewarded) {
    platform::native::onAdColonyRewardViewed(rewarded != 0);
}
void glintvale_onUnityAdsRewardGranted(void) {
    platform::native::onUnityAdsRewardGranted();
}
void glintvale_onUnityAdsRewardFailed(void) {
    platform::native::onUnityAdsRewardFailed();
}
void glintvale_onChartboostInterstitialPreloaded(void) {
    platform::native::onChartboostInterstitialPreloaded();
}
void glintvale_onVungleRewardViewed(void) {
    platform::native::onVungleRewardViewed();
}
void glintvale_onChartboostRewardViewed(void) {
    platform::native::onChartboostRewardViewed();
}
void glintvale_onAdMobInterstitialPreloaded(void) {
    platform::native::onAdMobInterstitialPreloaded();
}
void glintvale_onVideoFinished(void) {
    platform::native::onVideoFinished();
}
void glintvale_onViewScaledUp(void) {
    platform::native::onViewScaledUp();
}
void glintvale_onViewScaledDown(void) {
    platform::native::onViewScaledDown();
}
}
