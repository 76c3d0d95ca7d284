// Record and replay of live sessions (desktop window, browser) as input
// scripts.
//
// Live input is quantised to what a script can hold (design units with two
// decimals) before the game sees it, so a replay of the recording feeds the
// game exactly the same numbers and ends in exactly the same state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_script.h"

namespace platform {

// The event as it reads back from a script line.
InputEvent quantise(const InputEvent& event);

// A recording takes its file's name only when it is whole: until close()
// it is written to a temporary file beside it ("<file>.tmp.<pid>.<n>"),
// which a crash leaves behind with the session so far. A write that fails
// (a full disk, a file-size limit) spoils the recording: close() says so
// and leaves nothing by its name.
class ScriptRecorder {
  public:
    ScriptRecorder() = default;
    // A recording never closed is closed here (a failure is said once).
    ~ScriptRecorder();
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // Starts a new recording; false (and a reason) if it cannot be written.
    bool open(const std::filesystem::path& path, const std::string& header, std::string& error);
    bool isOpen() const { return fd_ >= 0; }
    void record(const InputEvent& event);
    // Written out at every frame's end, so a crash keeps the session so far.
    void flush();
    // Ends the recording: on disk whole under its name, or false with the
    // reason and no file by that name.
    bool close(std::string& error);

  private:
    std::filesystem::path path_, tmp_;
    int fd_ = -1;
    std::string pending_;
    int error_ = 0;  // the first write that failed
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
