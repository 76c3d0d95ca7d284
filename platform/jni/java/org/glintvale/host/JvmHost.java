package org.glintvale.host;

import java.io.File;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.Set;
import org.glintvale.bridge.Requests;

/**
 * Runs the game inside this Java VM the way a phone app's Java part would: loads the game's
 * shared library, starts it headless, steps it frame by frame and feeds it input scripts. The
 * thread that calls {@link #start} and {@link #step} is the game's engine thread; the callbacks
 * in {@link org.glintvale.bridge.NativeCallbacks} may come from any thread.
 *
 * <pre>
 * java -cp glintvale-host.jar org.glintvale.host.JvmHost --library libglintvale-jni.so
 *      [--replay FILE] [--frames N] [--assets DIR] [--data-dir DIR]
 * </pre>
 *
 * The flags mean what they mean to {@code glintvale --headless}; the last line printed is
 * {@code screen: <class name of the running screen>}.
 */
public final class JvmHost {
    private JvmHost() {}

    /** Loads the game's library (once per VM; later calls do nothing). */
    public static synchronized void load(String libraryPath) {
        if (!loaded) {
            System.load(new File(libraryPath).getAbsolutePath());
            loaded = true;
        }
    }

    private static boolean loaded;

    /**
     * Starts the game with the content in {@code assets} and its store in {@code dataDir} (null:
     * the command line's default). A game already running is stopped and replaced.
     */
    public static native void start(String assets, String dataDir);

    /** Flushes the store and tears the game down. */
    public static native void stop();

    /** Steps up to {@code frames} frames of 1/60 s; stops early once the game asked to end. */
    public static native void step(int frames);

    /**
     * The same, stepped on a native thread the JVM did not start (as a phone's own engine thread
     * would be); this thread waits for it.
     */
    public static native void stepOnNativeThread(int frames);

    /** Frames stepped since the start. */
    public static native long frame();

    /** The status the game asked to end with, or -1 while it goes on. */
    public static native int exitStatus();

    /** The most frames {@code --frames} may ask for, as on the command line. */
    public static native long maxFrames();

    /** Null if the script file can be played, else why not ("line 2: ..."). */
    public static native String scriptError(String path);

    /**
     * Queues an input script, its frames counted from now; returns the frames it spans. A
     * malformed script throws IllegalArgumentException with the line at fault.
     */
    public static native int playFile(String path);

    public static native int playText(String script);

    /** The class name of the running screen ("Main_screen", "RoomCleaning", ...). */
    public static native String screenName();

    /** totalHint, shouldShowExitPopup or isAdReqForReward (booleans as 0 or 1). */
    public static native int sharedValue(String name);

    public static native int storedInt(String key, int fallback);

    public static native boolean storedBool(String key, boolean fallback);

    /** Sets a stored bool and flushes, as the Java part does when it asks for a hint. */
    public static native void setStoredBool(String key, boolean value);

    /** Alert boxes shown so far, each as "title: message". */
    public static native String[] alerts();

    /** Where the first sprite showing {@code file} is on screen, or null. */
    public static native float[] spritePosition(String file);

    public static void main(String[] args) {
        System.exit(run(args));
    }

    private static int run(String[] args) {
        String library = System.getProperty("glintvale.library");
        String replay = null;
        String assets = null;
        String dataDir = null;
        String framesFlag = null;
        Set<String> seen = new HashSet<>();
        for (int i = 0; i < args.length; i++) {
            String a = args[i];
            if (!seen.add(a)) {
                return usage(a + " is given twice; give it once");
            }
            if (i + 1 >= args.length) {
                return usage(a + " needs a value");
            }
            String v = args[++i];
            if (v.startsWith("--")) {
                return usage(a + " needs a value, not the option " + v);
            }
            switch (a) {
                case "--library":
                    library = v;
                    break;
                case "--replay":
                    replay = v;
                    break;
                case "--assets":
                    assets = v;
                    break;
                case "--data-dir":
                    dataDir = v;
                    break;
                case "--frames":
                    framesFlag = v;
                    break;
                default:
                    return usage("unknown option " + a);
            }
        }
        if (library == null) {
            return usage("--library is needed");
        }
        if (assets == null) {
            File dir = new File(library).getAbsoluteFile().getParentFile();
            assets = new File(dir, "assets").getPath();
        }
        try {
            load(library);
        } catch (UnsatisfiedLinkError e) {
            System.err.println("glintvale: cannot load the game's library: " + e.getMessage());
            return 1;
        }
        long frames = 120;
        if (framesFlag != null) {
            frames = framesFlag.matches("[0-9]{1,12}") ? Long.parseLong(framesFlag) : -1;
            if (frames < 0 || frames > maxFrames()) {
                return usage("--frames needs a whole number from 0 to " + maxFrames()
                        + ", got \"" + framesFlag + "\"");
            }
        }
        if (replay != null) {
            // A malformed script stops here, before anything runs.
            String error = scriptError(replay);
            if (error != null) {
                System.err.println("glintvale: " + error);
                return 2;
            }
        }
        try {
            start(assets, dataDir);
        } catch (IllegalArgumentException e) {
            System.err.println("glintvale: " + e.getMessage());
            return 1;
        }
        long total = frames;
        if (replay != null) {
            total += playFile(replay);
        }
        while (total > 0 && exitStatus() < 0) {
            int n = (int) Math.min(total, 1 << 20);
            step(n);
            total -= n;
        }
        String screen = screenName();
        int status = Math.max(exitStatus(), 0);
        stop();
        Map<String, Integer> counts = new LinkedHashMap<>();
        for (String r : Requests.asked()) {
            counts.merge(r, 1, Integer::sum);
        }
        for (Map.Entry<String, Integer> e : counts.entrySet()) {
            System.out.println("asked: " + e.getKey() + " x" + e.getValue());
        }
        System.out.println("screen: " + screen);
        return status;
    }

    private static int usage(String problem) {
        System.err.println("glintvale: " + problem);
        System.err.println(
                "usage: JvmHost --library FILE [--replay FILE] [--frames N] [--assets DIR]"
                        + " [--data-dir DIR]");
        return 2;
    }
}
