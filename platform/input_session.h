// Record and replay of live sessions (desktop window, browser) as input
// scripts.
//
// Live input is quantised to what a script can hold (design units with two
// decimals) before the game sees it, so a replay of the recording feeds the
// game exactly the same numbers and ends in exactly the same state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input_script.h"

namespace platform {

// The event as it reads back from a script line.
InputEvent quantise(const InputEvent& event);

class ScriptRecorder {
  public:
    // Starts a new file; false (and a reason) if it cannot be written.
    bool open(const std::filesystem::path& path, const std::string& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    void record(const InputEvent& event);
    // Written out at every frame's end, so a crash keeps the session so far.
    void flush();

  private:
    std::ofstream out_;
};

class ScriptPlayer {
  public:
    ScriptPlayer() = default;
    explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}
    // The script's events for this frame, in file order. Frames must be
    // asked for in increasing order; events of skipped frames come first.
    std::vector<InputEvent> take(std::uint64_t frame);
    bool finished() const { return next_ >= script_.events.size(); }
    // Frame of the last event (0 for an empty script).
    std::uint64_t lastFrame() const;
    bool empty() const { return script_.events.empty(); }

  private:
    InputScript script_;
    std::size_t next_ = 0;
};

}  // namespace platform
