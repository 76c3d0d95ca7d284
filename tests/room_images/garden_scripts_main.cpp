// Writes the input scripts the garden's image tests replay: a child going
// from the main screen into the garden and on, written by the garden's
// test player so they follow the real art wherever it is drawn.
//
//   glintvale-garden-scripts OUT_DIR
#include <functional>
#include <iostream>
#include <string>

#include "tests/garden/garden_player.h"
#include "tests/room_images/script_recorder.h"

using engine::Vec2;

namespace {

using Play = std::function<void(garden_test::Player&)>;

bool write(const std::filesystem::path& file, const std::string& what, const Play& play,
           std::uint64_t shotFrames, const Play& last = nullptr) {
    auto asRuntime = [](const Play& fn) -> room_images::Play {
        if (!fn)
            return nullptr;
        return [fn](platform::HeadlessRuntime& rt) {
            garden_test::Player p(rt);
            fn(p);
        };
    };
    return room_images::recordScript(file, what, asRuntime(play), shotFrames, asRuntime(last));
}

// In the close-up at the watering step: takes up the can, tips it over the
// pot and waters until `count` waterings have counted; the finger stays down.
void waterUntil(garden_test::Player& p, int count) {
    for (int i = 0; i < 10; ++i) {
        FlowerZoomView* z = p.closeUp();
        if (!z || (z->getStep() == 3 && z->getDragTool(3).isIdle()))
            break;
        p.playStep();
    }
    FlowerZoomView* z = p.closeUp();
    if (!z)
        return;
    const toolkit::DragTool& jug = z->getDragTool(3);
    const Vec2 grip = jug.fingerFor(z->getPlantingPoint());
    p.down(testing_support::centreOf(jug.sprite()));
    // Around the pot, not across it, so only the last moves count.
    p.slide(testing_support::centreOf(jug.sprite()), {grip.x + 160, grip.y}, 12);
    p.slide({grip.x + 160, grip.y}, grip, 4);
    for (int i = 0; z->getWaterCounter() < count && i < 100; ++i)
        p.move({grip.x + (i % 2 == 0 ? -6.0f : 6.0f), grip.y});
}

// Into the close-up of pot `pot`, from a garden at its planting step.
void openPot(garden_test::Player& p, int pot) {
    p.potOrder = {pot};
    p.playUntil(2);
    p.playStep();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: glintvale-garden-scripts OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    constexpr std::uint64_t kShort = 12 * 60;
    constexpr std::uint64_t kLong = 60 * 60;
    bool ok = true;
    ok &= write(
        dir / "garden_start.txt", "into the garden", [](auto& p) { p.enterGarden(); }, kShort);
    ok &= write(
        dir / "garden_two_planted.txt", "the garden with pots 1 and 3 planted",
        [](auto& p) {
            p.enterGarden();
            for (int pot : {3, 1}) {
                openPot(p, pot);
                p.plantPot();
            }
            p.wait(0.5);
        },
        kLong);
    ok &= write(
        dir / "garden_near_end.txt", "the garden with its mud wiped and two leaves left",
        [](auto& p) {
            p.enterGarden();
            p.playUntil(4);
            FlowerView* g = p.garden();
            for (int i = 0; i < 12 && g && (g->getLeaf(3)->getOpacity() != 0); ++i) p.playStep();
            p.wait(0.5);
        },
        kLong);
    ok &= write(
        dir / "closeup_dig.txt", "pot 2 close up, the trowel's hint",
        [](auto& p) {
            p.enterGarden();
            openPot(p, 2);
            p.wait(1.0);
        },
        kShort + 8 * 60);
    ok &= write(
        dir / "closeup_sow.txt", "pot 2 close up, dug, the seed bag's hint",
        [](auto& p) {
            p.enterGarden();
            openPot(p, 2);
            p.playStep();
            p.wait(1.0);
        },
        kShort + 8 * 60);
    ok &= write(
        dir / "closeup_water.txt", "pot 2 close up, sown, watering: the flower at its second stage",
        [](auto& p) {
            p.enterGarden();
            openPot(p, 2);
            waterUntil(p, 24);
        },
        kShort + 10 * 60);
    for (int pot = 1; pot <= 4; ++pot) {
        ok &= write(
            dir / ("closeup_grown_" + std::to_string(pot) + ".txt"),
            "pot " + std::to_string(pot) + " close up, its flower just grown",
            [pot](auto& p) {
                p.enterGarden();
                openPot(p, pot);
                waterUntil(p, 39);
            },
            kShort + 12 * 60,
            [](auto& p) {
                if (FlowerZoomView* z = p.closeUp()) {
                    const Vec2 grip = z->getDragTool(3).fingerFor(z->getPlantingPoint());
                    p.move(grip);
                    p.up(grip);
                }
            });
    }
    return ok ? 0 : 1;
}
