// The `glintvale` command line: runs the game in a window, or headless on
// virtual time for tests, replays and CI. See `glintvale --help`.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "app/game_application.h"
#include "engine/assets/file_utils.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "engine/services/key_value_store.h"
#include "platform/headless/headless_runtime.h"
#include "platform/input_script.h"
#include "state/app_settings.h"
#ifdef GLINTVALE_HAVE_DESKTOP
#include "platform/sdl/desktop_runtime.h"
#endif

namespace fs = std::filesystem;

namespace {

// The figures in this text are typed by hand. When a limit or default changes in the code, such as
// the 120 frames in runHeadless or the 4 seconds in main, change it here too.
constexpr const char* kUsage = R"(usage: glintvale [options]

  --headless            run with no window and no sound, on virtual time
  --frames N            run N frames (headless default 120; a window runs until
                        closed); with --replay, N more frames after the
                        script's last event; at most 2160000 (10 hours);
                        not with --screenshot
  --replay FILE         play an input script (format below; at most 64 MiB)
  --record FILE         window only: write this session's input as a script
  --screenshot FILE     window only: render offscreen, save a PNG, then exit
                        (status 1 if the run ends before the picture)
  --after SECONDS       with --screenshot: how long to play first (default 4)
  --offscreen           window only: use SDL's offscreen video driver (no display)
  --size WxH            window only: window (or screenshot) size in pixels; the
                        game keeps its shape inside, with a border
  --assets DIR          where the built content is (default: next to the binary)
  --data-dir DIR        where settings are stored (default: ~/.local/share/glintvale);
                        made if missing, refused if it cannot be written
  --privacy-url URL     the privacy-policy page to open
  --no-parental-gate    open the privacy page without the grown-up check
  --help                this text

Each option is given once; a value never starts with -- (write ./--name).
--replay, --record and --screenshot name three different files.

Input scripts (--replay, --record) hold one event a line; # starts a comment:
  <frame> down <x> <y>      <frame> move <x> <y>      <frame> up <x> <y>
  <frame> cancel <x> <y>    <frame> back
<frame> counts 1/60 s frames from launch (0 is the first); <x> <y> are units
of the 768 x 1024 design area, origin bottom-left.

Settings are also read from the environment (GLINTVALE_PRIVACY_URL) and from
~/.config/glintvale/glintvale.conf (privacy_url = ..., parental_gate = on|off;
# starts a comment at the start of a line or after a space or tab; at most
64 KiB); the command line wins. Exit status: 0 when the game ends, 1 when it cannot
start, 2 for a wrong command line or script.
)";

// What the command line asked for, before defaults are applied. An optional that is empty means
// the option was not given, which differs from any value: --frames 0 runs no extra frames, while
// leaving it out lets each kind of run choose its own default.
struct Options {
    bool headless = false;
    std::optional<std::uint64_t> frames;
    std::optional<fs::path> replay, record, screenshot, assets, dataDir;
    std::optional<std::string> privacyUrl;
    std::optional<double> after;
    std::optional<std::pair<int, int>> size;
    bool offscreen = false;
    bool noParentalGate = false;
};

fs::path executableDir(const char* argv0) {
    std::error_code ec;
    // On Linux this link leads to the running binary even when it was found through PATH and
    // argv[0] is a bare name. If it cannot be read, argv[0] is taken relative to the current
    // folder.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0, ec);
    return self.parent_path();
}

// Looks next to the binary first, then in the share folder of an installed layout, where a binary
// in prefix/bin finds prefix/share/glintvale/assets. If neither exists the first is returned
// anyway, so that main has a path to name in its error message.
fs::path defaultAssetDir(const char* argv0) {
    const fs::path dir = executableDir(argv0);
    std::error_code ec;
    for (const fs::path& candidate :
         {dir / "assets", dir / ".." / "share" / "glintvale" / "assets"}) {
        if (fs::is_directory(candidate, ec))
            return candidate;
    }
    return dir / "assets";
}

bool parseFrames(const std::string& s, std::uint64_t& out) {
    // Letting only digits through keeps out signs, spaces and fractions, which stoull would partly
    // accept. The limit of 12 digits keeps the number well inside 64 bits, so stoull cannot throw
    // for being out of range.
    if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoull(s);
    // A number above the limit has already been written to out by now, so a caller may use out
    // only when the result is true.
    return out <= platform::kMaxFrame;
}

// Whether two paths name one file, existing or not yet.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // This catches links as well as different spellings of a path, but it needs files that exist.
    // An error counts as no match and goes on to the comparison by name.
    if (fs::equivalent(a, b, ec))
        return true;
    std::error_code ea, eb;
    // For outputs not made yet, the existing part of each path is resolved and the rest tidied by
    // name. With no /tmp/new folder, /tmp/new/../a.txt and /tmp/a.txt come out equal. If either
    // path cannot be worked out, the two are taken as different.
    const fs::path ca = fs::weakly_canonical(a, ea), cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// Returns the exit status for a wrong command line, so that parse and main can report and leave in
// one statement.
int refuse(const std::string& why) {
    std::cerr << "glintvale: " << why << "\n";
    return 2;
}

// Returns 0 to go on, -1 to stop with status 0 (help), or the exit status
// to stop with. Every refusal is one line on stderr.
int parse(int argc, char** argv, Options& o) {
    std::set<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        std::string v;
        // An option that takes a value must be listed here as well as in the chain below. Left out
        // here, its branch would get an empty v, and the value itself would be read as the next
        // option.
        const bool takesValue = a == "--frames" || a == "--after" || a == "--replay" ||
                                a == "--record" || a == "--screenshot" || a == "--assets" ||
                                a == "--data-dir" || a == "--privacy-url" || a == "--size";
        // Said twice, one of the two would be silently ignored.
        if (!seen.insert(a).second)
            return refuse(a + " is given twice; give it once");
        if (takesValue) {
            if (i + 1 >= argc)
                return refuse(a + " needs a value");
            // Moving i on here keeps the value from being taken for an option in the next round.
            // It also stays out of seen, so a value may repeat an earlier one.
            v = argv[++i];
            if (v.empty())
                return refuse(a + " needs a value, not an empty one");
            // "--replay --headless": the value was forgotten. A file whose
            // name starts so is given as ./--name.
            if (v.starts_with("--"))
                return refuse(a + " needs a value, not the option " + v);
        }
        // Help ends the parsing at once: mistakes after it go unreported, while those before it
        // have already been refused.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return -1;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--no-parental-gate") {
            o.noParentalGate = true;
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!parseFrames(v, n)) {
                return refuse("--frames needs a whole number from 0 to " +
                              std::to_string(platform::kMaxFrame) + ", got \"" + v + "\"");
            }
            o.frames = n;
        } else if (a == "--after") {
            char* end = nullptr;
            const double seconds = std::strtod(v.c_str(), &end);
            // The end pointer rejects text with something left over, such as 4s. The range is
            // written as a negated test so that nan, which fails every comparison, is refused too.
            if (end == v.c_str() || *end != '\0' || !(seconds >= 0 && seconds <= 3600))
                return refuse("--after needs seconds between 0 and 3600, got \"" + v + "\"");
            o.after = seconds;
        } else if (a == "--size") {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The fourth conversion is there to catch trailing text: 800x600 fills three fields
            // and passes, 800x600px fills four and is refused, and 800 alone fills one.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 ||
                h < 64 || w > 16384 || h > 16384) {
                return refuse("--size needs WIDTHxHEIGHT in pixels, 64 to 16384 each, got \"" + v +
                              "\"");
            }
            o.size = std::pair{w, h};
        } else if (a == "--replay") {
            o.replay = v;
        } else if (a == "--record") {
            o.record = v;
        } else if (a == "--screenshot") {
            o.screenshot = v;
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--data-dir") {
            o.dataDir = v;
        } else if (a == "--privacy-url") {
            o.privacyUrl = v;
        } else {
            return refuse("unknown option " + a + " (see glintvale --help)");
        }
    }
    // Combinations are checked only after the loop, because the options may come in any order.
    if (o.after && !o.screenshot)
        return refuse("--after only goes with --screenshot");
    // The picture ends a screenshot run; a frame count would end it first,
    // or never matter.
    if (o.frames && o.screenshot)
        return refuse("--frames does not go with --screenshot (--after says when to take it)");
    // A run must not write over the script it plays, nor one output over another.
    const std::pair<const std::optional<fs::path>*, const char*> files[] = {
        {&o.replay, "--replay"}, {&o.record, "--record"}, {&o.screenshot, "--screenshot"}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        // Starting at i + 1 compares each pair once and no file with itself: replay with record,
        // replay with screenshot, then record with screenshot.
        for (std::size_t j = i + 1; j < std::size(files); ++j) {
            const auto& [first, firstName] = files[i];
            const auto& [second, secondName] = files[j];
            if (*first && *second && sameFile(**first, **second)) {
                return refuse(std::string(firstName) + " and " + secondName +
                              " name the same file, " + (*first)->string());
            }
        }
    }
    if (o.headless) {
        // --after needs no entry here: without --screenshot it was refused above, and with it the
        // --screenshot entry refuses the run.
        for (const auto& [given, name] :
             {std::pair{o.record.has_value(), "--record"},
              std::pair{o.screenshot.has_value(), "--screenshot"},
              std::pair{o.offscreen, "--offscreen"}, std::pair{o.size.has_value(), "--size"}}) {
            if (given)
                return refuse(std::string(name) +
                              " needs the window; it does nothing with --headless");
        }
    }
    return 0;
}

// Prints the type name of the running scene's first child, or none when there is no director, no
// running scene or an empty one. The director must therefore still exist when this is called.
void printScreen() {
    std::string name = "none";
    if (auto* d = engine::Director::getInstanceIfExists()) {
        if (auto* scene = d->getRunningScene(); scene && !scene->getChildren().empty()) {
            name = scene->getChildren().front()->typeName();
        }
    }
    std::cout << "screen: " << name << std::endl;
}

// Runs the game for a fixed number of frames with no window and returns the exit status. The
// script, if there is one, has already been parsed by main.
int runHeadless(const Options& o, const fs::path& assets, const fs::path& storePath,
                const std::optional<platform::InputScript>& script) {
    platform::HeadlessOptions ho;
    ho.assetDir = assets;
    ho.storePath = storePath;
    platform::HeadlessRuntime runtime(ho);
    // Declared after the runtime, so it is destroyed before it.
    GameApplication app;
    runtime.launch(app);
    std::uint64_t total = o.frames.value_or(120);
    if (script) {
        runtime.play(*script);
        // Frames count from 0, so the + 1 turns the last event's frame number into the number of
        // frames needed to reach and run it. With the last event at frame 300 and --frames 10,
        // last is 301 and total 311; without --frames the total is 421.
        const std::uint64_t last = script->events.empty() ? 0 : script->events.back().frame + 1;
        total = last + o.frames.value_or(120);
    }
    // The game may ask to end before the count is used up, and no further frame is run after that.
    for (std::uint64_t i = 0; i < total && !runtime.exitRequested(); ++i) runtime.frame();
    engine::Director::getInstance()->getKeyValueStore()->flush();
    printScreen();
    // The status is the one the game asked to end with, or 0 when the frames simply ran out.
    return runtime.services().exitStatus().value_or(0);
}

}  // namespace

// Settles everything that can stop the run before the game starts: the options, the content
// folder, the data folder and the replay script, in that order. After that it fills in the shared
// settings and hands over to the headless or the window run.
int main(int argc, char** argv) {
    // A file-size limit (ulimit -f) must fail a write, not end the game: a
    // settings flush, a recording or a screenshot then says it could not.
    std::signal(SIGXFSZ, SIG_IGN);
    Options o;
    if (int rc = parse(argc, argv, o); rc != 0)
        return rc < 0 ? 0 : rc;

    const fs::path assets = o.assets ? *o.assets : defaultAssetDir(argv[0]);
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as no folder instead of
    // throwing. The result is kept because the message below depends on it.
    const bool folder = fs::is_directory(assets, ec);
    if (!folder || !hasGameContent(assets)) {
        std::cerr << "glintvale: " << (folder ? "no game content in " : "no content folder at ")
                  << assets << " (build the game first, or pass --assets DIR)\n";
        return 1;
    }
    // Only a folder named by the user is checked here; the default store path goes through as it
    // is.
    if (o.dataDir) {
        if (auto problem = dataDirProblem(*o.dataDir))
            return refuse("--data-dir " + o.dataDir->string() + " " + *problem);
    }
    engine::FileUtils::getInstance().setAssetRoot(assets);
    // Both settings are filled in before either branch creates the GameApplication, so they are
    // ready for whatever launching runs.
    appSettings().privacyPolicyUrl = resolvePrivacyUrl(o.privacyUrl, defaultConfigPath(), assets);
    appSettings().parentalGate = resolveParentalGate(o.noParentalGate, defaultConfigPath());
    // The JVM host uses the same file name inside its data folder, so a folder given to either one
    // leads to the same store.
    const fs::path storePath =
        o.dataDir ? *o.dataDir / "settings.kv" : engine::KeyValueStore::defaultPath();

    // A malformed script stops here, before anything runs.
    std::optional<platform::InputScript> script;
    if (o.replay) {
        std::string error;
        script = platform::loadInputScript(o.replay->string(), error);
        if (!script) {
            std::cerr << "glintvale: " << error << "\n";
            return 2;
        }
    }

    // Comes before the #ifdef so that --headless works the same in builds with and without the
    // window.
    if (o.headless)
        return runHeadless(o, assets, storePath, script);

#ifdef GLINTVALE_HAVE_DESKTOP
    platform::sdl::DesktopOptions d;
    d.assetDir = assets;
    d.storePath = storePath;
    d.recordPath = o.record;
    // The script is moved out and must not be read after this; the check after the run asks
    // o.replay instead.
    d.replay = std::move(script);
    d.screenshotPath = o.screenshot;
    d.screenshotAfter = o.after.value_or(4.0);
    // Passed on without a default, unlike the headless count, because a window with no count runs
    // until it is closed.
    d.frames = o.frames;
    d.offscreen = o.offscreen;
    d.size = o.size;
    GameApplication app;
    const int status = platform::sdl::runDesktop(app, d);
    // An ordinary window session prints nothing; the screen is reported only for a picture, a
    // frame count or a replay.
    if (o.screenshot || o.frames || o.replay)
        printScreen();
    // Has to follow printScreen, which finds the screen through the director.
    engine::Director::destroyInstance();
    return status;
#else
    // The run goes on without --headless having been given, so with no --frames and no script it
    // ends after 120 frames.
    std::cerr << "glintvale: built without the desktop window; running headless\n";
    return runHeadless(o, assets, storePath, script);
#endif
}
