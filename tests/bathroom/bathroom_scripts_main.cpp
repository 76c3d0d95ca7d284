// Writes the input scripts the bathroom image tests replay: a child going
// from the main screen into the bathroom, into each close-up, and on
// through its first steps. The scripts come from the same player the
// bathroom tests use, so they follow the real art wherever it is drawn.
//
//   glintvale-bathroom-scripts OUT_DIR
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "tests/bathroom/bathroom_player.h"
#include "tests/room_images/script_recorder.h"

namespace {

// Frames the screenshots wait from launch; a script must end well before.
constexpr std::uint64_t kStartFrames = 10 * 60;
constexpr std::uint64_t kMidwayFrames = 40 * 60;

bool write(const std::filesystem::path& file, const std::string& what,
           const std::function<void(bathroom_test::Player&)>& play, std::uint64_t limit) {
    return room_images::recordScript(
        file, what,
        [&play](platform::HeadlessRuntime& rt) {
            bathroom_test::Player player(rt);
            player.enterBathroom();
            play(player);
        },
        limit);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-bathroom-scripts OUT_DIR\n";
        return 2;
    }
    using bathroom_test::Player;
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    ok &= write(
        dir / "bathroom_hub.txt", "into the bathroom", [](Player&) {}, kStartFrames);
    ok &= write(
        dir / "bathroom_hub_one_done.txt", "the bathroom hub after the washbasin is clean",
        [](Player& p) {
            p.openCloseUp(bathroom_test::kWashbasin);
            p.finishCloseUp();
        },
        kMidwayFrames);
    struct CloseUp {
        const char* name;
        int n;
        int midwayStep;
        const char* midway;
    };
    const CloseUp closeUps[] = {
        {"bathtub", bathroom_test::kBathtub, 6, "the bathtub with its toys put away and foam laid"},
        {"toilet", bathroom_test::kToilet, 3,
         "the toilet with its litter thrown away and stains wet"},
        {"washbasin", bathroom_test::kWashbasin, 4,
         "the washbasin with the tap off, mug and soap put away"},
    };
    for (const CloseUp& c : closeUps) {
        const int n = c.n;
        const int step = c.midwayStep;
        ok &= write(
            dir / (std::string(c.name) + "_start.txt"), std::string("into the ") + c.name,
            [n](Player& p) { p.openCloseUp(n); }, kStartFrames);
        ok &= write(
            dir / (std::string(c.name) + "_midway.txt"), c.midway,
            [n, step](Player& p) {
                p.openCloseUp(n);
                p.playUntil(step);
            },
            kMidwayFrames);
    }
    return ok ? 0 : 1;
}
