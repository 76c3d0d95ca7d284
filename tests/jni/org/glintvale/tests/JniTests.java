package org.glintvale.tests;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.BooleanSupplier;
import org.glintvale.bridge.NativeCallbacks;
import org.glintvale.bridge.Requests;
import org.glintvale.host.JvmHost;

/**
 * The game inside a real Java VM: what it asks of the Java part and when, what the Java part's
 * callbacks do, and what happens when the Java part lacks a method or throws. One case a run:
 *
 * <pre>java -Dglintvale.library=... [-D...] org.glintvale.tests.JniTests CASE</pre>
 *
 * Prints one line "jni CASE: passed" or "jni CASE: FAILED ..." and exits 0 or 1.
 */
public final class JniTests {
    private static final String LIBRARY = property("glintvale.library");
    private static final String ASSETS = property("glintvale.assets");
    private static final Path WORK = Paths.get(property("glintvale.work"));
    // Play, then the bedroom tile: tests/cli/play_then_bedroom.txt.
    private static final String PLAY_THEN_BEDROOM = property("glintvale.playThenBedroom");

    // Rooms squash their layer to 0.8 about y = 512; these are where a finger touches the
    // settings panel's buttons: Menu.png at layer (68.52, 944.26), Popup_YES.png at (234, 62),
    // Popup_NO.png at (534, 62).
    private static final String SETTINGS = "68.52 857.81";
    private static final String YES = "234 152";
    private static final String NO = "534 152";

    private JniTests() {}

    private interface Case {
        void run() throws Exception;
    }

    private static final Map<String, Case> CASES = new LinkedHashMap<>();

    static {
        CASES.put("banner_one_second_after_main_screen", JniTests::bannerAfterOneSecond);
        CASES.put("room_tile_asks_for_full_screen_ad", JniTests::roomTileFullScreenAd);
        CASES.put("settings_panel_switches_box_and_banner", JniTests::settingsPanelAds);
        CASES.put("back_key_makes_promotion_call", JniTests::backKeyPromotion);
        CASES.put("exit_popup_request_from_java_thread", JniTests::exitPopupFromJavaThread);
        CASES.put("reward_callbacks", JniTests::rewardCallbacks);
        CASES.put("missing_java_methods_do_nothing", JniTests::missingMethods);
        CASES.put("throwing_java_methods_do_not_break_the_game", JniTests::throwingMethods);
        CASES.put("java_threads_call_every_callback_while_the_game_plays", JniTests::threads);
        CASES.put("java_threads_call_every_callback_while_the_game_starts_and_stops",
                JniTests::threadsAcrossRestarts);
    }

    public static void main(String[] args) {
        if (args.length != 1 || !CASES.containsKey(args[0])) {
            System.err.println("usage: JniTests CASE, one of " + CASES.keySet());
            System.exit(2);
        }
        String name = args[0];
        try {
            JvmHost.load(LIBRARY);
            CASES.get(name).run();
            JvmHost.stop();
        } catch (Throwable t) {
            System.out.println("jni " + name + ": FAILED " + t);
            t.printStackTrace(System.out);
            System.exit(1);
        }
        System.out.println("jni " + name + ": passed");
        System.exit(0);
    }

    // --- the cases --------------------------------------------------------------------------

    private static void bannerAfterOneSecond() throws IOException {
        // A second start replaces the first game: its pending banner request goes with it.
        start();
        JvmHost.step(30);
        start();
        expect(0L, JvmHost.frame(), "frames of the new game");
        int frames = stepUntil(() -> Requests.count("showBannerAd 0") > 0, 120);
        expect(60, frames, "frames from launch until the banner is asked for (1 s at 60 fps)");
        JvmHost.step(240);
        expect(List.of("showBannerAd 0"), Requests.asked(), "everything asked in five seconds");
    }

    private static void roomTileFullScreenAd() throws IOException {
        start();
        JvmHost.playFile(PLAY_THEN_BEDROOM);
        // The bedroom tile is touched on frame 330: the ad is asked for while that frame runs.
        stepUntil(() -> Requests.count("showFullScreenAdMob") > 0, 400);
        expect(331L, JvmHost.frame(), "frames stepped when the full-screen ad was asked for");
        expect("Level_screen", JvmHost.screenName(), "screen while the tile bursts");
        JvmHost.step(70);
        expect("BedRoomCleaning", JvmHost.screenName(), "screen a second after the tile");
        expect(1, Requests.count("showFullScreenAdMob"), "full-screen ads asked for");
    }

    private static void settingsPanelAds() throws IOException {
        enterBedroom();
        Requests.clear();
        JvmHost.playText(
                String.join(
                        "\n",
                        "0 down " + SETTINGS, // opens the leave-room popup
                        "2 up " + SETTINGS,
                        "20 down " + NO, // closes it
                        "22 up " + NO,
                        "40 back", // opens it
                        "60 back", // asks again while it is open
                        "80 down " + YES, // leaves for room selection
                        "82 up " + YES));
        // The yes button replaces the room at once, so room selection's first frame is the
        // yes frame itself.
        JvmHost.step(91);
        List<String> asked = Requests.asked();
        expect(
                List.of(
                        "showBoxAd", "hideBannerAd 0",
                        "hideBoxAd", "showBannerAd 0",
                        "showBoxAd", "hideBannerAd 0",
                        "showBoxAd", "hideBannerAd 0",
                        "hideBoxAd", "showBannerAd 0"),
                asked.subList(0, Math.min(10, asked.size())),
                "requests from opening, closing, the back key twice and yes");
        expect("Level_screen", JvmHost.screenName(), "screen after yes");
        List<String> after = asked.subList(10, asked.size());
        expect(true, after.size() == 11 && after.stream().allMatch("hideBoxAd"::equals),
                "room selection hides the box ad on each of its 11 frames, and asks nothing else: "
                        + after);
    }

    private static void backKeyPromotion() throws IOException {
        start();
        JvmHost.step(130);
        JvmHost.playText("0 back");
        JvmHost.step(2);
        expect(1, Requests.count("promotionCall"), "promotion calls after one back key");
        expect("Main_screen", JvmHost.screenName(), "screen after the back key");
        expect(false, exitPopupShown(), "exit popup shown (the Java part did not ask for it)");
    }

    private static void exitPopupFromJavaThread() throws Exception {
        start();
        JvmHost.step(130);
        Thread host = new Thread(NativeCallbacks::onExitPopupRequested, "host callback");
        host.start();
        host.join();
        expect(1, JvmHost.sharedValue("shouldShowExitPopup"), "shouldShowExitPopup after the call");
        expect(false, exitPopupShown(), "exit popup shown before the next frame");
        JvmHost.step(1);
        expect(true, exitPopupShown(), "exit popup shown after the next frame");
        expect(0, JvmHost.sharedValue("shouldShowExitPopup"), "shouldShowExitPopup once taken");
        JvmHost.playText("0 back");
        JvmHost.step(2);
        expect(0, Requests.count("promotionCall"), "promotion calls from a back key on the popup");
    }

    private static void rewardCallbacks() throws Exception {
        Path data = start();
        JvmHost.step(10);
        Requests.clear();
        int hints = JvmHost.sharedValue("totalHint");
        expect(3, hints, "totalHint at launch");

        onJavaThread(() -> NativeCallbacks.onAdColonyRewardViewed(true));
        expect(4, JvmHost.sharedValue("totalHint"), "totalHint after a rewarded AdColony video");
        expect(List.of(), Requests.asked(), "requests after a rewarded AdColony video");
        onJavaThread(() -> NativeCallbacks.onAdColonyRewardViewed(false));
        expect(5, JvmHost.sharedValue("totalHint"), "totalHint after an unrewarded one");
        expect(List.of("showFullScreenAdMob"), Requests.asked(),
                "requests after an unrewarded one");

        // AdMob: only a requested hint is granted, into the store, not into totalHint.
        onJavaThread(NativeCallbacks::onAdMobRewardGranted);
        expect(-1, JvmHost.storedInt("totalHint", -1), "stored totalHint with no hint requested");
        JvmHost.setStoredBool("isRequestedHint", true);
        onJavaThread(NativeCallbacks::onAdMobRewardGranted);
        expect(1, JvmHost.storedInt("totalHint", -1), "stored totalHint after a requested hint");
        expect(false, JvmHost.storedBool("isRequestedHint", true), "isRequestedHint after it");
        expect(true, Files.readAllLines(data.resolve("settings.kv")).contains("i totalHint=1"),
                "the granted hint is flushed to the store's file");
        onJavaThread(NativeCallbacks::onAdMobRewardGranted);
        expect(1, JvmHost.storedInt("totalHint", -1), "stored totalHint after a second grant");
        expect(5, JvmHost.sharedValue("totalHint"), "totalHint after the AdMob grants");

        expect(0, JvmHost.sharedValue("isAdReqForReward"), "isAdReqForReward at first");
        onJavaThread(NativeCallbacks::onUnityAdsRewardGranted);
        expect(1, JvmHost.sharedValue("isAdReqForReward"), "isAdReqForReward after Unity Ads");
        onJavaThread(NativeCallbacks::onUnityAdsRewardFailed);
        expect(List.of("Alert: Video not available, Please try after some time"),
                Arrays.asList(JvmHost.alerts()), "alerts after a failed Unity Ads video");
        onJavaThread(NativeCallbacks::onChartboostInterstitialPreloaded);
        expect(List.of("showFullScreenAdMob", "showFullScreenChartboost"), Requests.asked(),
                "requests after a preloaded Chartboost ad");

        onJavaThread(JniTests::callbacksThatDoNothing);
        expect(2, Requests.asked().size(), "requests after the callbacks that do nothing");
        expect(5, JvmHost.sharedValue("totalHint"), "totalHint after them");
        expect(1, JvmHost.alerts().length, "alerts after them");
        JvmHost.step(1);
        expect("Main_screen", JvmHost.screenName(), "screen after all callbacks");
    }

    private static void missingMethods() throws Exception {
        Child run = child("glintvale.missingJar", property("glintvale.backPlayBedroom"));
        run.expectClean();
        expect("screen: BedRoomCleaning", run.lastLine(), "last line");
        expect(1L, run.errLines("HostServices.hideBoxAd()V is not there"),
                "warnings about hideBoxAd, asked every frame of room selection");
        expect(1L, run.errLines("HostServices.promotionCall()V is not there"),
                "warnings about promotionCall");
        expect(List.of("asked: showBannerAd 0 x1", "asked: showFullScreenAdMob x1"), run.asked(),
                "what the Java part was asked");
    }

    private static void throwingMethods() throws Exception {
        Child run = child("glintvale.throwingJar", property("glintvale.backPlayBedroom"));
        run.expectClean();
        expect("screen: BedRoomCleaning", run.lastLine(), "last line");
        for (String m : List.of("hideBoxAd", "showFullScreenAdMob", "promotionCall")) {
            expect(1L, run.errLines("HostServices." + m + " threw java.lang.IllegalStateException"),
                    "reports of " + m + " throwing");
        }
        List<String> asked = run.asked();
        expect(true, asked.contains("asked: promotionCall x1")
                && asked.contains("asked: showFullScreenAdMob x1")
                && asked.stream().anyMatch(a -> a.matches("asked: hideBoxAd x[0-9]{3}")),
                "every request reached the Java part: " + asked);
    }

    private static void threads() throws Exception {
        start();
        JvmHost.playFile(PLAY_THEN_BEDROOM);
        stepUntil(() -> JvmHost.screenName().equals("Level_screen"), 300);
        int hintsBefore = JvmHost.sharedValue("totalHint");

        AtomicBoolean playing = new AtomicBoolean(true);
        AtomicInteger rounds = new AtomicInteger();
        AtomicInteger unrewarded = new AtomicInteger();
        AtomicInteger grants = new AtomicInteger();
        List<Thread> host = new ArrayList<>();
        for (int t = 0; t < 4; t++) {
            Thread th = new Thread(() -> {
                int i = 0;
                while (playing.get() || i < 50) {
                    NativeCallbacks.onExitPopupRequested();
                    if (i % 10 == 0) {
                        // Each grant writes the store to disk: not every round.
                        JvmHost.setStoredBool("isRequestedHint", true);
                        NativeCallbacks.onAdMobRewardGranted();
                        grants.incrementAndGet();
                    }
                    boolean rewarded = i % 2 == 0;
                    if (!rewarded) {
                        unrewarded.incrementAndGet();
                    }
                    NativeCallbacks.onAdColonyRewardViewed(rewarded);
                    NativeCallbacks.onUnityAdsRewardGranted();
                    NativeCallbacks.onUnityAdsRewardFailed();
                    NativeCallbacks.onChartboostInterstitialPreloaded();
                    callbacksThatDoNothing();
                    rounds.incrementAndGet();
                    i++;
                }
            }, "host callbacks " + t);
            host.add(th);
            th.start();
        }
        // Meanwhile the game goes on: into the bedroom (partly on an engine thread the JVM did
        // not start), then the settings panel opened and closed five times.
        int hidden = Requests.count("hideBoxAd");
        JvmHost.stepOnNativeThread(60);
        expect(hidden + 60, Requests.count("hideBoxAd"),
                "box ad hidden on each frame stepped on the native thread");
        stepUntil(() -> JvmHost.screenName().equals("BedRoomCleaning"), 200);
        JvmHost.step(20);
        StringBuilder panel = new StringBuilder();
        for (int k = 0; k < 5; k++) {
            panel.append(k * 20).append(" down ").append(SETTINGS).append('\n');
            panel.append(k * 20 + 2).append(" up ").append(SETTINGS).append('\n');
            panel.append(k * 20 + 10).append(" down ").append(NO).append('\n');
            panel.append(k * 20 + 12).append(" up ").append(NO).append('\n');
        }
        JvmHost.playText(panel.toString());
        JvmHost.step(120);
        playing.set(false);
        for (Thread th : host) {
            th.join();
        }

        int n = rounds.get();
        System.out.println(n + " rounds of every callback on four threads while "
                + JvmHost.frame() + " frames were played");
        expect(hintsBefore + n, JvmHost.sharedValue("totalHint"),
                "totalHint after " + n + " rounds");
        expect(n, Requests.count("showFullScreenChartboost"), "Chartboost ads asked for");
        expect(unrewarded.get() + 1, Requests.count("showFullScreenAdMob"),
                "AdMob ads asked for (the tile and each unrewarded video)");
        expect(n, JvmHost.alerts().length, "alerts shown");
        expect(1, JvmHost.sharedValue("isAdReqForReward"), "isAdReqForReward");
        int stored = JvmHost.storedInt("totalHint", 0);
        expect(true, stored >= 1 && stored <= grants.get(),
                "stored totalHint " + stored + " after " + grants.get() + " grants");
        expect(5, Requests.count("showBoxAd"), "box ads asked for by the panel");
        expect("BedRoomCleaning", JvmHost.screenName(), "screen after the panel");

        // The last exit-popup request is still pending; the main screen takes it on its first
        // frame: leave the room with yes, then back to the main screen once room selection
        // listens (2 s).
        JvmHost.playText("0 back\n10 down " + YES + "\n12 up " + YES + "\n140 back");
        expect(1, JvmHost.sharedValue("shouldShowExitPopup"), "the request, pending in the room");
        stepUntil(() -> JvmHost.screenName().equals("Main_screen"), 200);
        expect(true, exitPopupShown(), "the pending exit popup, shown on the first frame");
        expect(0, JvmHost.sharedValue("shouldShowExitPopup"), "the request once taken");
    }

    private static void threadsAcrossRestarts() throws Exception {
        // The host's threads do not know when the game runs: their callbacks land before the
        // first start, during a step, while a game is torn down, between a stop and the next
        // start and while a start replaces a running game.
        int hintsBefore = JvmHost.sharedValue("totalHint");
        AtomicBoolean cycling = new AtomicBoolean(true);
        AtomicInteger rounds = new AtomicInteger();
        List<Thread> host = new ArrayList<>();
        for (int t = 0; t < 4; t++) {
            Thread th = new Thread(() -> {
                int i = 0;
                int afterCycling = 0;
                while (cycling.get() || afterCycling++ < 50) {
                    NativeCallbacks.onExitPopupRequested();
                    NativeCallbacks.onAdMobRewardGranted();
                    NativeCallbacks.onAdColonyRewardViewed(i % 2 == 0);
                    NativeCallbacks.onUnityAdsRewardGranted();
                    NativeCallbacks.onUnityAdsRewardFailed();
                    NativeCallbacks.onChartboostInterstitialPreloaded();
                    callbacksThatDoNothing();
                    rounds.incrementAndGet();
                    i++;
                }
            }, "host callbacks " + t);
            host.add(th);
            th.start();
        }
        for (int cycle = 0; cycle < 24; cycle++) {
            start();
            JvmHost.step(cycle % 4);
            if (cycle % 3 == 2) {
                continue;  // the next start replaces this game while it runs
            }
            JvmHost.stop();
        }
        // A game that runs through the last of the callbacks: they reach it as they always did.
        start();
        Requests.clear();
        cycling.set(false);
        for (Thread th : host) {
            th.join();
        }
        int n = rounds.get();
        System.out.println(n + " rounds of every callback on four threads across 24 starts");
        // The hand-over variables outlive every game: none of the rewards is lost.
        expect(hintsBefore + n, JvmHost.sharedValue("totalHint"), "totalHint after " + n + " rounds");
        expect(true, JvmHost.alerts().length >= 200, "alerts shown by the last game");
        expect(true, Requests.count("showFullScreenChartboost") >= 200,
                "Chartboost ads the last game asked for");
        JvmHost.step(1);
        expect("Main_screen", JvmHost.screenName(), "screen of the last game");
    }

    // --- helpers ----------------------------------------------------------------------------

    private static String property(String name) {
        String v = System.getProperty(name);
        if (v == null) {
            throw new IllegalStateException("-D" + name + " is not set");
        }
        return v;
    }

    /** Starts the game with a store of its own; returns where the store is. */
    private static Path start() throws IOException {
        Files.createDirectories(WORK);
        Path data = Files.createTempDirectory(WORK, "data");
        JvmHost.start(ASSETS, data.toString());
        return data;
    }

    private static void enterBedroom() throws IOException {
        start();
        JvmHost.playFile(PLAY_THEN_BEDROOM);
        stepUntil(() -> JvmHost.screenName().equals("BedRoomCleaning"), 500);
        JvmHost.step(30);
    }

    /** Steps one frame at a time until {@code done}; returns the frames stepped. */
    private static int stepUntil(BooleanSupplier done, int limit) {
        for (int frames = 1; frames <= limit; frames++) {
            JvmHost.step(1);
            if (done.getAsBoolean()) {
                return frames;
            }
        }
        throw new AssertionError("not reached within " + limit + " frames; on "
                + JvmHost.screenName() + ", asked " + Requests.asked());
    }

    private static boolean exitPopupShown() {
        float[] at = JvmHost.spritePosition("Exit_Popup.png");
        if (at == null) {
            throw new AssertionError("no exit popup on " + JvmHost.screenName());
        }
        return at[0] >= 0 && at[0] <= 768 && at[1] >= 0 && at[1] <= 1024;
    }

    private static void callbacksThatDoNothing() {
        NativeCallbacks.onVungleRewardViewed();
        NativeCallbacks.onChartboostRewardViewed();
        NativeCallbacks.onAdMobInterstitialPreloaded();
        NativeCallbacks.onVideoFinished();
        NativeCallbacks.onViewScaledUp();
        NativeCallbacks.onViewScaledDown();
    }

    private static void onJavaThread(Runnable r) throws InterruptedException {
        Thread t = new Thread(r, "host callback");
        t.start();
        t.join();
    }

    private static void expect(Object expected, Object actual, String what) {
        if (!expected.equals(actual)) {
            throw new AssertionError(what + ": expected " + expected + ", got " + actual);
        }
    }

    /** The JVM host run in a VM of its own, with {@code variantJar} first on the class path. */
    private static Child child(String variantJar, String script) throws Exception {
        String java = ProcessHandle.current().info().command().orElse("java");
        String classPath = property(variantJar) + ":" + property("glintvale.hostJar");
        Path data = Files.createTempDirectory(Files.createDirectories(WORK), "data");
        Path out = data.resolve("stdout");
        Path err = data.resolve("stderr");
        Process p = new ProcessBuilder(java, "-Xcheck:jni", "-cp", classPath,
                "org.glintvale.host.JvmHost", "--library", LIBRARY, "--assets", ASSETS,
                "--data-dir", data.toString(), "--replay", script)
                .redirectOutput(out.toFile())
                .redirectError(err.toFile())
                .start();
        if (!p.waitFor(300, TimeUnit.SECONDS)) {
            p.destroyForcibly();
            throw new AssertionError("the JVM host did not finish");
        }
        Child c = new Child(p.exitValue(), Files.readAllLines(out, StandardCharsets.UTF_8),
                Files.readAllLines(err, StandardCharsets.UTF_8));
        System.out.println("--- JVM host stdout\n" + String.join("\n", c.out));
        System.out.println("--- JVM host stderr\n" + String.join("\n", c.err));
        return c;
    }

    private static final class Child {
        final int status;
        final List<String> out;
        final List<String> err;

        Child(int status, List<String> out, List<String> err) {
            this.status = status;
            this.out = out;
            this.err = err;
        }

        String lastLine() {
            return out.isEmpty() ? "" : out.get(out.size() - 1);
        }

        List<String> asked() {
            List<String> a = new ArrayList<>();
            for (String line : out) {
                if (line.startsWith("asked: ")) {
                    a.add(line);
                }
            }
            return a;
        }

        long errLines(String containing) {
            return err.stream().filter(l -> l.contains(containing)).count();
        }

        /** Ended well, left no exception to Java and broke no JNI rule. */
        void expectClean() {
            expect(0, status, "exit status");
            expect(0L, errLines("Exception in thread"), "Java exceptions escaping");
            expect(0L, errLines("WARNING in native method"), "JNI misuse reported by -Xcheck:jni");
            expect(0L, errLines("FATAL ERROR in native method"), "fatal JNI errors");
        }
    }
}
