package org.glintvale.bridge;

/**
 * A Java part whose ad network fails: hideBoxAd, showFullScreenAdMob and promotionCall throw
 * every time, after noting that they were asked.
 */
public final class HostServices {
    private HostServices() {}

    private static void fail(String request) {
        Requests.add(request);
        throw new IllegalStateException("ad network unreachable (" + request + ")");
    }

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
        fail("hideBoxAd");
    }

    public static void showFullScreenAdMob() {
        fail("showFullScreenAdMob");
    }

    public static void showFullScreenChartboost() {
        Requests.add("showFullScreenChartboost");
    }

    public static void promotionCall() {
        fail("promotionCall");
    }
}
