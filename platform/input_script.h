// Input scripts: a session's touches and back keys as text, one event a
// line, so a recorded desktop session replays headless and a bug report is
// a file.
//
//     # comment
//     <frame> down <x> <y> [<finger>]
//     <frame> move <x> <y> [<finger>]
//     <frame> up <x> <y> [<finger>]
//     <frame> cancel <x> <y> [<finger>]
//     <frame> back
//
// <frame> counts frames from launch (frame 0) at the fixed frame interval;
// events of one frame apply in file order, before that frame is stepped.
// <x> <y> are design units of the 768 × 1024 design area, origin bottom-left.
// <finger> (0 to kMaxFinger, 0 when left out) tells fingers on the glass at
// the same time apart; the mouse and a lone finger are 0.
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
    int finger = 0;         // 0 to kMaxFinger; unused for Back
};

// The highest finger number a script may name: more fingers than a hand
// has are not a child's touch.
constexpr int kMaxFinger = 9;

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
