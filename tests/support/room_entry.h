// Getting into a room the way a child does, from whatever screen is
// running: past the main screen's play button, the room's tile on room
// selection, or out of another room through its leave-room popup.
#pragma once

#include <functional>
#include <string>

#include "platform/headless/headless_runtime.h"

namespace testing_support {

// Ends on a fresh `screen` (its class name) that takes touches, opened by
// the room-selection tile showing `tile`.
void enterRoom(platform::HeadlessRuntime& rt, const std::string& tile, const std::string& screen);
// The same, ending as soon as `arrived()` holds (a room with close-ups is
// reached when any of its screens runs).
void enterRoom(platform::HeadlessRuntime& rt, const std::string& tile,
               const std::function<bool()>& arrived);

}  // namespace testing_support
