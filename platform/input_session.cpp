/*
 * Turns live events into script text and hands script events back frame by frame. The recorder
 * gathers lines in memory; flush() moves them to the temporary file, and close() flushes once more
 * before commitTemporary settles the result. The player walks one index forward through events
 * already sorted by frame.
 */
#include "platform/input_session.h"

#include <cerrno>
#include <cstring>

#include "engine/base/log.h"
#include "engine/base/whole_file.h"

namespace platform {

InputEvent quantise(const InputEvent& event) {
    // The trip through text does the rounding, so this cannot differ from what a replay parses; an
    // event that does not read back as exactly one comes back unchanged.
    std::string error;
    auto script = parseInputScript(formatInputEvent(event) + "\n", error);
    if (!script || script->events.size() != 1)
        return event;
    return script->events.front();
}

ScriptRecorder::~ScriptRecorder() {
    std::string error;
    if (isOpen() && !close(error))
        engine::logWarning("record: " + error);
}

bool ScriptRecorder::open(const std::filesystem::path& path, const std::string& header,
                          std::string& error) {
    std::string ignored;
    close(ignored);
    fd_ = engine::openExclusiveTemporary(path, tmp_, 0666);
    if (fd_ < 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    error_ = 0;
    pending_.clear();
    if (!header.empty())
        pending_ += "# " + header + '\n';
    return true;
}

void ScriptRecorder::record(const InputEvent& event) {
    if (isOpen())
        pending_ += formatInputEvent(event) + '\n';
}

void ScriptRecorder::flush() {
    if (!isOpen() || pending_.empty())
        return;
    // After a failed write nothing more is written, but the text is still dropped so pending_
    // cannot grow.
    if (error_ == 0)
        error_ = engine::writeAll(fd_, pending_);
    pending_.clear();
}

bool ScriptRecorder::close(std::string& error) {
    if (!isOpen())
        return true;
    flush();
    const int failed = engine::commitTemporary(fd_, tmp_, path_, error_);
    fd_ = -1;
    if (failed != 0) {
        error = "cannot write " + path_.string() + ": " + std::strerror(failed) +
                "; the recording is not kept";
        return false;
    }
    return true;
}

std::vector<InputEvent> ScriptPlayer::take(std::uint64_t frame) {
    std::vector<InputEvent> due;
    // With events at frames 3, 3 and 7, take(5) returns the first two and take(7) the last.
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
        due.push_back(script_.events[next_++]);
    }
    return due;
}

std::uint64_t ScriptPlayer::lastFrame() const {
    return script_.events.empty() ? 0 : script_.events.back().frame;
}

}  // namespace platform
