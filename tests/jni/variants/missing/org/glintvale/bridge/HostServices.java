package org.glintvale.bridge;

/** A Java part that lacks two of the methods the game calls: hideBoxAd and promotionCall. */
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

    public static void showFullScreenAdMob() {
        Requests.add("showFullScreenAdMob");
    }

    public static void showFullScreenChartboost() {
        Requests.add("showFullScreenChartboost");
    }
}
