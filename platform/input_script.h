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

// Twelve bytes: the largest script holds millions of events, each kept
// smaller than its shortest line's share of twice the file.
struct InputEvent {
    enum class Kind : std::uint8_t { Down, Move, Up, Cancel, Back };
    static constexpr std::uint32_t kFrameBits = (1u << 25) - 1;
    std::uint32_t frame : 25 = 0;  // up to kMaxFrame
    Kind kind : 3 = Kind::Down;
    std::uint32_t finger : 4 = 0;  // 0 to kMaxFinger; unused for Back
    engine::Vec2 position;         // design units; unused for Back

    // A frame past what the field holds (months of play) stays at its top.
    constexpr void setFrame(std::uint64_t f) {
        frame = static_cast<std::uint32_t>(f < kFrameBits ? f : kFrameBits) & kFrameBits;
    }
    constexpr void setFinger(int f) { finger = static_cast<std::uint32_t>(f) & 0xFu; }
    static constexpr InputEvent at(std::uint64_t f, Kind k, engine::Vec2 p = {}, int finger = 0) {
        InputEvent e;
        e.setFrame(f);
        e.kind = k;
        e.position = p;
        e.setFinger(finger);
        return e;
    }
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
static_assert(kMaxFrame < (1u << 25), "a frame fits InputEvent::frame");
static_assert(sizeof(InputEvent) == 12, "events are stored compactly");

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
