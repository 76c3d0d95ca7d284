// Soak: the game on the headless runtime for an hour of virtual time (or
// the seconds given), cycling through every room the way a child does
// (play, a tile, the room finished by its player, back to room selection),
// printing the resident memory after a round of rooms every ten virtual
// minutes. Flat memory means nothing accumulates per frame, per visit or
// per sound.
//
//   glintvale-soak [VIRTUAL_SECONDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "state/game_state.h"
#include "tests/monkey/monkey.h"
#include "tests/support/game_test.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
    const auto dir = testing_support::makeTempDir();
    platform::HeadlessOptions options;
    options.assetDir = testing_support::assetDir();
    options.storePath = dir / "settings.kv";
    resetGameState();
    int failures = 0;
    {
        platform::HeadlessRuntime rt(options);
        GameApplication app;
        rt.launch(app);
        const auto frameOf = [](double s) { return static_cast<std::uint64_t>(s * 60); };
        const std::uint64_t end = frameOf(seconds);
        std::uint64_t nextReport = 0, visits = 0;
        std::size_t next = 0;
        const auto started = std::chrono::steady_clock::now();
        // The rooms entered from room selection (close-ups are reached from them).
        std::vector<monkey::Room> entered;
        for (const auto& r : monkey::rooms()) {
            if (!r.tile.empty() && r.finish)
                entered.push_back(r);
        }
        const std::uint64_t firstRss = monkey::residentBytes() / 1024;
        std::uint64_t warmRss = 0, lastRss = 0, peakRss = 0;
        while (rt.frameNumber() < end) {
            const std::string screen = rt.screenName();
            const monkey::Room& room = entered[next % entered.size()];
            if (screen == "Main_screen") {
                rt.advance(2.5);
                if (auto* play = rt.findSprite("PlayBtn.png"))
                    rt.tap(play);
                rt.advance(1.1);
            } else if (screen == "Level_screen") {
                rt.advance(2.1);
                if (auto* tile = rt.findSprite(room.tile))
                    rt.tap(tile);
                rt.advance(1.1);
                rt.frame();
            } else if (screen == room.screen && room.finish) {
                room.finish(rt);
                ++visits;
                ++next;
                // Memory is compared at the same point of each round: just
                // after its last room, back on room selection.
                if (next % entered.size() == 0) {
                    const std::uint64_t rss = monkey::residentBytes() / 1024;
                    lastRss = rss;
                    peakRss = std::max(peakRss, rss);
                    if (warmRss == 0)
                        warmRss = rss;
                    if (rt.frameNumber() >= nextReport) {
                        std::printf("virtual %6.0f s  visits %5llu  RSS %llu KiB\n",
                                    static_cast<double>(rt.frameNumber()) / 60.0,
                                    static_cast<unsigned long long>(visits),
                                    static_cast<unsigned long long>(rss));
                        std::fflush(stdout);
                        nextReport += frameOf(600);
                    }
                }
                if (rt.screenName() == screen) {
                    std::fprintf(stderr, "soak: %s was not finished\n", screen.c_str());
                    ++failures;
                    break;
                }
            } else {
                std::fprintf(stderr, "soak: unexpected screen %s\n", screen.c_str());
                ++failures;
                break;
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const auto kib = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
        std::printf(
            "soak: %.0f virtual s, %llu room visits; RSS at launch %llu KiB, after the first round "
            "of rooms %llu KiB, after the last %llu KiB, highest %llu KiB; %.1f s wall\n",
            static_cast<double>(rt.frameNumber()) / 60.0, kib(visits), kib(firstRss), kib(warmRss),
            kib(lastRss), kib(peakRss), wall);
        if (engine::warningCount() > 0) {
            std::fprintf(stderr, "soak: the engine warned\n");
            ++failures;
        }
    }
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
