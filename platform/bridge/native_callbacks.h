// What the host part calls back into the game. Each is a plain function
// that only sets a hand-over variable, uses the key-value store or makes a
// bridge call, so it is safe from any thread; none touches the scene. In a
// Java VM they are the native methods of org.glintvale.bridge.NativeCallbacks
// (platform/jni/); the extern "C" names serve C hosts.
#pragma once

namespace platform::native {

void onExitPopupRequested();
void onAdMobRewardGranted();
void onAdColonyRewardViewed(bool rewarded);
void onUnityAdsRewardGranted();
void onUnityAdsRewardFailed();
void onChartboostInterstitialPreloaded();
// Acknowledged and ignored.
void onVungleRewardViewed();
void onChartboostRewardViewed();
void onAdMobInterstitialPreloaded();
void onVideoFinished();
void onViewScaledUp();
void onViewScaledDown();

}  // namespace platform::native

extern "C" {
void glintvale_onExitPopupRequested(void);
void glintvale_onAdMobRewardGranted(void);
void glintvale_onAdColonyRewardViewed(int rewarded);
void glintvale_onUnityAdsRewardGranted(void);
void glintvale_onUnityAdsRewardFailed(void);
void glintvale_onChartboostInterstitialPreloaded(void);
void glintvale_onVungleRewardViewed(void);
void glintvale_onChartboostRewardViewed(void);
void glintvale_onAdMobInterstitialPreloaded(void);
void glintvale_onVideoFinished(void);
void glintvale_onViewScaledUp(void);
void glintvale_onViewScaledDown(void);
}
