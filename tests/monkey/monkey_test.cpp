// The monkey over the whole game, then each room's finishing player. The
// seed is printed; GLINTVALE_MONKEY_SEED replays a run and
// GLINTVALE_MONKEY_EVENTS sets its length (the long run is 10,000,000).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "engine/base/log.h"
#include "tests/monkey/monkey.h"
#include "tests/support/game_test.h"

namespace {

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

void play(std::uint32_t defaultSeed, std::uint64_t defaultEvents) {
    const auto seed =
        static_cast<std::uint32_t>(fromEnvironment("GLINTVALE_MONKEY_SEED", defaultSeed));
    const std::uint64_t events = fromEnvironment("GLINTVALE_MONKEY_EVENTS", defaultEvents);
    std::cout << "monkey seed " << seed << " (GLINTVALE_MONKEY_SEED=" << seed << " replays it), "
              << events << " events" << std::endl;
    SCOPED_TRACE("monkey seed " + std::to_string(seed));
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
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto& s = m.stats();
        std::cout << "monkey: " << s.events << " events, " << m.framesPlayed() << " frames ("
                  << static_cast<double>(m.framesPlayed()) / 3600.0 << " virtual min), "
                  << s.finishes << " rooms finished, " << s.leaves << " left, " << s.exits
                  << " exits, " << static_cast<double>(s.events) / wall << " events/s, RSS "
                  << rssBefore / 1024 << " -> " << monkey::residentBytes() / 1024 << " KiB"
                  << std::endl;
        for (const auto& [screen, n] : s.eventsOn)
            std::cout << "  " << screen << ": " << n << " events" << std::endl;
        for (const auto& [screen, n] : s.finishesOf)
            std::cout << "  " << screen << ": finished " << n << std::endl;
        EXPECT_GT(s.eventsOn.count("Main_screen"), 0u);
        EXPECT_GT(s.eventsOn.count("Level_screen"), 0u);
        if (events >= 50000) {
            for (const auto& room : monkey::rooms()) {
                // Rooms are entered from room selection; close-ups only as
                // far as random play gets in a room.
                if (!room.tile.empty()) {
                    EXPECT_GT(s.eventsOn.count(room.screen), 0u)
                        << "the monkey never reached " << room.screen;
                }
                if (room.finish && s.eventsOn.count(room.screen)) {
                    EXPECT_GT(s.finishesOf.count(room.screen), 0u)
                        << room.screen << " was reached but never finished";
                }
            }
            EXPECT_GT(s.exits, 0u) << "the exit popup's yes was never pressed";
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Monkey, RandomPlayOverEveryScreenNeverDeadEndsAndEveryRoomStillFinishes) {
    play(20261224u, 100000);
}

TEST(Monkey, ASecondSeed) {
    play(777u, 100000);
}

}  // namespace
