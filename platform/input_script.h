// Input scripts: a session's touches and back keys as text, one event a
// line, so a recorded desktop session replays headless and a bug report is
// a file.
//
//     # comment
//     <frame> down <x> <y>
//     <frame> move <x> <y>
//     <frame> up <x> <y>
//     <frame> cancel <x> <y>
//     <frame> back
//
// <frame> counts frames from launch (frame 0) at the fixed frame interval;
// events of one frame apply in file order, before that frame is stepped.
// <x> <y> are design units of the 768 × 1024 design area, origin bottom-left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace platform {

struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Back };
    std::uint64_t frame = 0;
    Kind kind = Kind::Down;
    engine::Vec2 position;  // design units; unused for Back
};

// The last frame a script or a run may name: ten hours at 60 frames a
// second. Anything larger is a typo, not a session.
constexpr std::uint64_t kMaxFrame = 10ull * 3600 * 60;

// The largest script file read: a ten-hour session (kMaxFrame) with an
// event on every frame is about 58 MB. Anything larger is not a recording.
constexpr std::size_t kMaxScriptBytes = 64u << 20;

struct InputScript {
    std::vector<InputEvent> events;  // sorted by frame, file order kept
};

// Parses a whole script. On the first malformed line returns nothing and
// sets `error` to "line N: reason". Frames past kMaxFrame are malformed.
std::optional<InputScript> parseInputScript(const std::string& text, std::string& error);
// A folder, a FIFO, a device, a file larger than kMaxScriptBytes or an
// unreadable file is refused, like a malformed line (and never blocks).
std::optional<InputScript> loadInputScript(const std::string& path, std::string& error);

// One line, without the newline, in the form parseInputScript reads.
std::string formatInputEvent(const InputEvent& event);

}  // namespace platform
