// Getting into a room the way a child does, from whatever screen is
// running: past the main screen's play button, the room's tile on room
// selection, or out of another room through its leave-room popup.
#pragma once

#include <string>

#include "platform/headless/headless_runtime.h"

namespace testing_support {

// Ends on a fresh `screen` (its class name) that takes touches, opened by
// the room-selection tile showing `tile`.
void enterRoom(platform::HeadlessRuntime& rt, const std::string& tile, const std::string& screen);

}  // namespace testing_support
