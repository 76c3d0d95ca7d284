// The monkey over the whole game, then each room's finishing player. The
// seed is printed; GLINTVALE_MONKEY_SEED replays a run and
// GLINTVALE_MONKEY_EVENTS sets its length (the long run is 10,000,000).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/base/log.h"
#include "tests/monkey/monkey.h"
#include "tests/support/game_test.h"

namespace {

// Plays the monkey over the whole game from a numbered seed and turns what it reports, and what
// its counts show afterwards, into test failures. The seed and length come from the environment
// when set there; an unset or empty variable gives the caller's default. A run builds a game on a
// new temporary directory, lets the monkey play, prints the totals, then checks which screens were
// reached and which rooms were finished. Two further tests need different evidence: one compares
// the monkey's list with the screens found in the source, the other plays one seed twice and
// compares the counts as text.
std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

void play(std::uint32_t defaultSeed, std::uint64_t defaultEvents) {
    // The cast keeps the low 32 bits, so 4294967297 plays as seed 1. The seed printed below is the
    // one after the cast, so the printed value is the one that replays.
    const auto seed =
        static_cast<std::uint32_t>(fromEnvironment("GLINTVALE_MONKEY_SEED", defaultSeed));
    const std::uint64_t events = fromEnvironment("GLINTVALE_MONKEY_EVENTS", defaultEvents);
    std::cout << "monkey seed " << seed << " (GLINTVALE_MONKEY_SEED=" << seed << " replays it), "
              << events << " events" << std::endl;
    SCOPED_TRACE("monkey seed " + std::to_string(seed));
    // An engine warning ends a run as a problem, so warnings counted by an earlier test in this
    // process are cleared first.
    engine::resetWarnings();
    const auto dir = testing_support::makeTempDir();
    platform::HeadlessOptions options;
    options.assetDir = testing_support::assetDir();
    options.storePath = dir / "settings.kv";
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t rssBefore = monkey::residentBytes();
    {
        monkey::Monkey m(options, seed);
        m.run(events, [](const std::string& why) { ADD_FAILURE() << why; });
        // The clock started before the monkey was built, so launching the game counts towards the
        // rate: 100000 events in 50 s print as 2000 events/s.
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto& s = m.stats();
        // Frames are 1/60 s each, so 3600 make a virtual minute: 7200 frames print as 2.
        std::cout << "monkey: " << s.events << " events, " << m.framesPlayed() << " frames ("
                  << static_cast<double>(m.framesPlayed()) / 3600.0 << " virtual min), "
                  << s.finishes << " rooms finished, " << s.closeUpsOpened
                  << " close-ups opened by players, " << s.leaves << " left, " << s.exits
                  << " exits, " << static_cast<double>(s.events) / wall << " events/s, RSS "
                  << rssBefore / 1024 << " -> " << monkey::residentBytes() / 1024 << " KiB"
                  << std::endl;
        // Random events per screen: every screen the game has, a nought
        // shown as such.
        const std::vector<std::string> screens = monkey::screens();
        // A screen with no random events has no entry in the map, and the stats are const, so
        // operator[] cannot be used; a missing entry reads as 0.
        const auto eventsOn = [&s](const std::string& screen) -> std::uint64_t {
            const auto n = s.eventsOn.find(screen);
            return n == s.eventsOn.end() ? 0 : n->second;
        };
        for (const std::string& screen : screens)
            std::cout << "  " << screen << ": " << eventsOn(screen) << " events" << std::endl;
        for (const auto& [screen, n] : s.finishesOf)
            std::cout << "  " << screen << ": finished " << n << std::endl;
        for (const auto& [screen, visits] : s.visitsOf) {
            EXPECT_NE(std::find(screens.begin(), screens.end(), screen), screens.end())
                << "the monkey came upon " << screen << ", a screen it does not know";
        }
        EXPECT_GT(eventsOn("Main_screen"), 0u);
        EXPECT_GT(eventsOn("Level_screen"), 0u);
        // Full coverage is asked only of runs long enough to expect it; a shorter length set from
        // the environment is held to the two menus alone.
        if (events >= 50000) {
            for (const std::string& screen : screens) {
                EXPECT_GT(eventsOn(screen), 0u)
                    << "no random events on " << screen << " in " << s.events << " events";
            }
            // A room without random events has already failed in the loop above, so it is passed
            // over here and reported once. Rooms with no finishing player are exempt.
            for (const auto& room : monkey::rooms()) {
                if (room.finish && eventsOn(room.screen) > 0) {
                    EXPECT_GT(s.finishesOf.count(room.screen), 0u)
                        << room.screen << " was reached but never finished";
                }
            }
            EXPECT_GT(s.exits, 0u) << "the exit popup's yes was never pressed";
        }
    }
    // The monkey ended with the block above, so the directory holding its store goes after the
    // game that used it.
    std::filesystem::remove_all(dir);
}

// The monkey's list of screens is the game's: every screen some code opens
// is in it, and it names none the game cannot open.
TEST(Monkey, KnowsEveryScreenTheGameOpens) {
    const std::set<std::string> opened = monkey::screensOpenedIn(GLINTVALE_SOURCE_DIR);
    const std::vector<std::string> listed = monkey::screens();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), opened);
    // The set comparison above cannot see a repeat, since a set drops it: three names with one
    // repeated give a set of 2 against a list of 3.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
        << "a screen is listed twice";
}

TEST(Monkey, RandomPlayOverEveryScreenNeverDeadEndsAndEveryRoomStillFinishes) {
    play(20261224u, 100000);
}

TEST(Monkey, ASecondSeed) {
    play(777u, 100000);
}

// A printed seed names one run: played again in the same process (as the
// two seeds above are when GLINTVALE_MONKEY_SEED gives both the same one),
// it makes the same events over the same frames on the same screens.
TEST(Monkey, ASeedPlayedTwiceInOneProcessPlaysTheSameRun) {
    // The seed follows the environment but the length does not, so a long run set for the other
    // tests does not make this one play it twice over.
    const auto seed = static_cast<std::uint32_t>(fromEnvironment("GLINTVALE_MONKEY_SEED", 4242u));
    const std::uint64_t events = 30000;
    // Each call starts from a new directory and store, so settings saved by the first run cannot
    // steer the second; what could still differ is state the process itself carries over.
    const auto once = [&] {
        engine::resetWarnings();
        const auto dir = testing_support::makeTempDir();
        platform::HeadlessOptions options;
        options.assetDir = testing_support::assetDir();
        options.storePath = dir / "settings.kv";
        monkey::Monkey m(options, seed);
        m.run(events, [](const std::string& why) { ADD_FAILURE() << why; });
        const monkey::Stats s = m.stats();
        std::ostringstream out;
        out << s.events << " events, " << m.framesPlayed() << " frames, " << s.finishes
            << " finished, " << s.leaves << " left, " << s.exits << " exits, " << s.launches
            << " launches, " << s.closeUpsOpened << " close-ups\n";
        // The maps iterate in key order, so equal counts give equal text, and a mismatch shows
        // which screen's line differs.
        for (const auto& [screen, n] : s.eventsOn) out << screen << " events " << n << "\n";
        for (const auto& [screen, n] : s.visitsOf) out << screen << " visits " << n << "\n";
        for (const auto& [screen, n] : s.finishesOf) out << screen << " finished " << n << "\n";
        std::filesystem::remove_all(dir);
        return out.str();
    };
    const std::string first = once();
    const std::string second = once();
    EXPECT_EQ(first, second) << "monkey seed " << seed;
}

}  // namespace
