// The host's callbacks as the native methods of the Java class
// org.glintvale.bridge.NativeCallbacks. Each does only what its callback
// is for (a hand-over variable, the key-value store, an alert or a request
// back to the Java part), so any Java thread may call it at any time.
#include <jni.h>

#include "platform/bridge/native_callbacks.h"

namespace native = platform::native;

extern "C" {

// The VM finds this function by its name, built from package, class and method, and extern "C"
// keeps that name unmangled. Renaming either side alone still compiles, but the Java call then
// fails with UnsatisfiedLinkError. The jclass parameter means the Java method is static.
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onExitPopupRequested(JNIEnv*,
                                                                                      jclass) {
    native::onExitPopupRequested();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onAdMobRewardGranted(JNIEnv*,
                                                                                      jclass) {
    // Runs on the calling Java thread with no queue in between, so Java waits until the native
    // function returns.
    native::onAdMobRewardGranted();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onAdColonyRewardViewed(
    JNIEnv*, jclass, jboolean rewarded) {
    // jboolean is an 8-bit integer, so comparing with JNI_FALSE makes a true bool of any nonzero
    // value.
    native::onAdColonyRewardViewed(rewarded != JNI_FALSE);
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onUnityAdsRewardGranted(JNIEnv*,
                                                                                         jclass) {
    native::onUnityAdsRewardGranted();
}
// Failure has its own entry point here, where the AdColony callback passes its outcome as an
// argument.
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onUnityAdsRewardFailed(JNIEnv*,
                                                                                        jclass) {
    native::onUnityAdsRewardFailed();
}
JNIEXPORT void JNICALL
Java_org_glintvale_bridge_NativeCallbacks_onChartboostInterstitialPreloaded(JNIEnv*, jclass) {
    // No argument comes with this, so the native side learns that a preload happened but no
    // details of it.
    native::onChartboostInterstitialPreloaded();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onVungleRewardViewed(JNIEnv*,
                                                                                      jclass) {
    native::onVungleRewardViewed();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onChartboostRewardViewed(JNIEnv*,
                                                                                          jclass) {
    native::onChartboostRewardViewed();
}
JNIEXPORT void JNICALL
Java_org_glintvale_bridge_NativeCallbacks_onAdMobInterstitialPreloaded(JNIEnv*, jclass) {
    native::onAdMobInterstitialPreloaded();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onVideoFinished(JNIEnv*, jclass) {
    native::onVideoFinished();
}
// Up and down are separate methods without a size, so only the direction of the scaling is passed
// on.
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onViewScaledUp(JNIEnv*, jclass) {
    native::onViewScaledUp();
}
JNIEXPORT void JNICALL Java_org_glintvale_bridge_NativeCallbacks_onViewScaledDown(JNIEnv*, jclass) {
    native::onViewScaledDown();
}

}  // extern "C"
