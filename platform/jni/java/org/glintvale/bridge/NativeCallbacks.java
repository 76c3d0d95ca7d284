package org.glintvale.bridge;

/**
 * What the app's Java part tells the game. Any thread may call these at any time once the game's
 * library is loaded; each only sets a hand-over variable, uses the game's key-value store, shows
 * an alert or makes a request back to {@link HostServices}.
 */
public final class NativeCallbacks {
    private NativeCallbacks() {}

    /** The player wants to leave the app: the main screen opens its exit popup next frame. */
    public static native void onExitPopupRequested();

    /** A rewarded AdMob video was watched: a requested hint is granted and stored. */
    public static native void onAdMobRewardGranted();

    /** An AdColony video was viewed; if it was not rewarded, a full-screen ad follows. */
    public static native void onAdColonyRewardViewed(boolean rewarded);

    public static native void onUnityAdsRewardGranted();

    /** Shows the player an alert that no video is available. */
    public static native void onUnityAdsRewardFailed();

    /** A Chartboost full-screen ad is ready: the game asks for it to be shown. */
    public static native void onChartboostInterstitialPreloaded();

    // Acknowledged; the game does nothing with these.
    public static native void onVungleRewardViewed();

    public static native void onChartboostRewardViewed();

    public static native void onAdMobInterstitialPreloaded();

    public static native void onVideoFinished();

    public static native void onViewScaledUp();

    public static native void onViewScaledDown();
}
