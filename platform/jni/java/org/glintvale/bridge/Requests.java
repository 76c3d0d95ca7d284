package org.glintvale.bridge;

import java.util.ArrayList;
import java.util.List;

/**
 * What the game has asked of the app's Java part, in order ("showBannerAd 0", "hideBoxAd").
 * Requests arrive on the game's engine thread and on whichever thread runs a native callback,
 * so the list is guarded.
 */
public final class Requests {
    private static final List<String> asked = new ArrayList<>();

    private Requests() {}

    public static void add(String request) {
        synchronized (asked) {
            asked.add(request);
        }
    }

    /** A copy of every request so far. */
    public static List<String> asked() {
        synchronized (asked) {
            return new ArrayList<>(asked);
        }
    }

    public static int count(String request) {
        synchronized (asked) {
            int n = 0;
            for (String r : asked) {
                if (r.equals(request)) {
                    n++;
                }
            }
            return n;
        }
    }

    public static void clear() {
        synchronized (asked) {
            asked.clear();
        }
    }
}
