// Records the input scripts the room image tests replay: a child's play on
// the headless runtime, from launch, written in the input-script format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

#include "app/game_application.h"
#include "platform/headless/headless_runtime.h"
#include "state/game_state.h"

namespace room_images {

using Play = std::function<void(platform::HeadlessRuntime&)>;

// Plays `play` from launch; the screenshot is taken at `shotFrames`, so the
// play must end a second before it. With `last`, the runtime then waits
// until `settleFrames` before the screenshot and plays `last`, so the
// picture shows the moment just after it (a flower that has just grown).
inline bool recordScript(const std::filesystem::path& file, const std::string& what,
                         const Play& play, std::uint64_t shotFrames, const Play& last = nullptr,
                         std::uint64_t settleFrames = 30) {
    resetGameState();
    platform::HeadlessOptions o;
    o.assetDir = GLINTVALE_TEST_ASSET_DIR;
    platform::HeadlessRuntime rt(o);
    GameApplication app;
    rt.launch(app);
    rt.startRecording();
    play(rt);
    const std::uint64_t end = last ? shotFrames - settleFrames : shotFrames - 60;
    if (rt.frameNumber() + (last ? 2 : 0) > end) {
        std::cerr << file << ": " << what << " takes " << rt.frameNumber() << " frames, more than "
                  << end << "\n";
        return false;
    }
    if (last) {
        rt.runFrames(end - rt.frameNumber());
        last(rt);
    }
    std::ofstream out(file);
    out << "# " << what << "\n# Written by the room players; do not edit.\n";
    for (const auto& e : rt.recorded().events) out << platform::formatInputEvent(e) << "\n";
    return static_cast<bool>(out);
}

}  // namespace room_images
