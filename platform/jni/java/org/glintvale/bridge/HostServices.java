package org.glintvale.bridge;

/**
 * The static methods the game calls through the Java native interface, one per request. This
 * game shows no ads and links no ad network: each request is written down in {@link Requests}
 * and nothing else happens. A phone app puts its ad and promotion code here.
 */
public final class HostServices {
    private HostServices() {}

    public static void showBannerAd(int position) {
        Requests.add("showBannerAd " + position);
    }

    public static void hideBannerAd(int position) {
        Requests.add("hideBannerAd " + position);
    }

    public static void showBoxAd() {
        Requests.add("showBoxAd");
    }

    public static void hideBoxAd() {
        Requests.add("hideBoxAd");
    }

    public static void showFullScreenAdMob() {
        Requests.add("showFullScreenAdMob");
    }

    public static void showFullScreenChartboost() {
        Requests.add("showFullScreenChartboost");
    }

    public static void promotionCall() {
        Requests.add("promotionCall");
    }
}
