// Writes the input scripts the room image tests replay (a child going from
// the main screen into each room, and on through its first steps) and the
// whole-room scripts the browser tests replay.
// The scripts come from the same players the room tests use, so they
// follow the real art wherever it is drawn.
//
//   glintvale-room-scripts OUT_DIR
#include <iostream>

#include "tests/bathroom/bathroom_player.h"
#include "tests/bedroom/bedroom_player.h"
#include "tests/garden/garden_player.h"
#include "tests/kitchen/kitchen_player.h"
#include "tests/living/living_room_player.h"
#include "tests/room_images/script_recorder.h"

namespace {

// Frames the screenshot waits from launch; a script must end well before.
constexpr std::uint64_t kStartFrames = 9 * 60;
constexpr std::uint64_t kMidwayFrames = 40 * 60;
// The kitchen's return from washing the dishes comes later.
constexpr std::uint64_t kReturnFrames = 60 * 60;
constexpr std::uint64_t kFullFrames = 180 * 60;

bool write(const std::filesystem::path& file, const std::string& what,
           const std::function<int(platform::HeadlessRuntime&)>& play, std::uint64_t limit) {
    int refused = 0;
    const bool ok = room_images::recordScript(
        file, what, [&](platform::HeadlessRuntime& rt) { refused = play(rt); }, limit);
    // A script may only hold touches a finger can make on the glass.
    if (refused != 0) {
        std::cerr << file << ": " << what << " needed " << refused << " touches off the screen\n";
        return false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-room-scripts OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    ok &= write(
        dir / "living_start.txt", "into the living room",
        [](platform::HeadlessRuntime& rt) {
            living_test::Player p(rt);
            p.enterLivingRoom();
            return p.refusedTouches();
        },
        kStartFrames);
    ok &= write(
        dir / "living_midway.txt", "the living room after its first six steps",
        [](platform::HeadlessRuntime& rt) {
            living_test::Player p(rt);
            p.enterLivingRoom();
            for (int i = 0; i < 6; ++i) p.playStep();
            return p.refusedTouches();
        },
        kMidwayFrames);
    ok &= write(
        dir / "bedroom_start.txt", "into the bedroom",
        [](platform::HeadlessRuntime& rt) {
            bedroom_test::Player p(rt);
            p.enterBedroom();
            return p.refusedTouches();
        },
        kStartFrames);
    ok &= write(
        dir / "bedroom_midway.txt", "the bedroom with its clothes put away and its dust cleaned",
        [](platform::HeadlessRuntime& rt) {
            bedroom_test::Player p(rt);
            p.enterBedroom();
            p.playUntil(3);
            return p.refusedTouches();
        },
        kMidwayFrames);
    ok &= write(
        dir / "kitchen_start.txt", "into the kitchen",
        [](platform::HeadlessRuntime& rt) {
            kitchen_test::Player p(rt);
            p.enterKitchen();
            return p.refusedTouches();
        },
        kStartFrames);
    ok &= write(
        dir / "kitchen_midway.txt", "the kitchen with its fridge filled and two plates in the sink",
        [](platform::HeadlessRuntime& rt) {
            kitchen_test::Player p(rt);
            p.enterKitchen();
            p.playUntil(8);
            return p.refusedTouches();
        },
        kMidwayFrames);
    ok &= write(
        dir / "kitchen_return.txt", "back in the kitchen after washing the dishes",
        [](platform::HeadlessRuntime& rt) {
            kitchen_test::Player p(rt);
            p.enterCloseUp();
            for (int i = 0; i < 10 && p.zoom(); ++i) p.playStep(false);
            return p.refusedTouches();
        },
        kReturnFrames);
    ok &= write(
        dir / "dishes_start.txt", "into dish washing",
        [](platform::HeadlessRuntime& rt) {
            kitchen_test::Player p(rt);
            p.enterCloseUp();
            return p.refusedTouches();
        },
        kMidwayFrames);
    ok &= write(
        dir / "dishes_midway.txt", "dish washing with the tap on and the top plate clean",
        [](platform::HeadlessRuntime& rt) {
            kitchen_test::Player p(rt);
            p.enterCloseUp();
            p.playStep(false);  // the tap on
            KitchenZoomView* z = p.zoom();
            const engine::Vec2 at = z->scrubFinger();
            p.dragTo(kitchen_test::reachableCentre(z->getBrush()), at, 15);
            p.scrub(
                at, [z] { return z->getScrubCounter() >= 160; }, 400);
            p.up(at);
            p.wait(1.2);
            return p.refusedTouches();
        },
        kMidwayFrames);
    // Whole rooms, from the main screen back to room selection: the browser
    // tests replay these in the web build.
    const auto finish = [](platform::HeadlessRuntime& rt, const std::function<void()>& step) {
        for (int i = 0; i < 60 && rt.screenName() != "Level_screen"; ++i) step();
        rt.advance(1.0);
    };
    ok &= write(
        dir / "living_full.txt", "the whole living room, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            living_test::Player p(rt);
            p.enterLivingRoom();
            finish(rt, [&] { p.playStep(); });
            return p.refusedTouches();
        },
        kFullFrames);
    ok &= write(
        dir / "bedroom_full.txt", "the whole bedroom, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            bedroom_test::Player p(rt);
            p.enterBedroom();
            finish(rt, [&] { p.playStep(false); });
            return p.refusedTouches();
        },
        kFullFrames);
    // The rooms with close-ups, by their players' finishers.
    const auto whole = [](bool (*finisher)(platform::HeadlessRuntime&)) {
        return [finisher](platform::HeadlessRuntime& rt) {
            finisher(rt);
            rt.advance(1.0);
        };
    };
    ok &= write(
        dir / "kitchen_full.txt", "the whole kitchen, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            kitchen_test::Player(rt).enterKitchen();
            whole([](platform::HeadlessRuntime& r) { return kitchen_test::finishKitchen(r); })(rt);
            return 0;  // the finishers make their own players, checked by their tests
        },
        kFullFrames);
    ok &= write(
        dir / "garden_full.txt", "the whole garden, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            garden_test::Player(rt).enterGarden();
            whole(garden_test::finishGarden)(rt);
            return 0;
        },
        kFullFrames);
    ok &= write(
        dir / "bathroom_full.txt", "the whole bathroom, back to room selection",
        [&](platform::HeadlessRuntime& rt) {
            bathroom_test::Player(rt).enterBathroom();
            whole(bathroom_test::finishBathroom)(rt);
            return 0;
        },
        kFullFrames);
    return ok ? 0 : 1;
}
