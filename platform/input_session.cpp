/*
 * Carries events to and from script text: quantise passes one through the formatter and the
 * parser, the recorder appends lines to a file, and the player hands out parsed events by frame.
 */
#include "platform/input_session.h"

namespace platform {

InputEvent quantise(const InputEvent& event) {
    std::string error;
    // An x of 10.126 is written as "10.13" and comes back as 10.13.
    auto script = parseInputScript(formatInputEvent(event) + "\n", error);
    // An event the parser refuses, such as one past kMaxFrame, is returned unchanged.
    if (!script || script->events.size() != 1)
        return event;
    return script->events.front();
}

bool ScriptRecorder::open(const std::filesystem::path& path, const std::string& header,
                          std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write " + path.string();
        return false;
    }
    if (!header.empty())
        out_ << "# " << header << '\n';
    return true;
}

void ScriptRecorder::record(const InputEvent& event) {
    if (out_.is_open())
        out_ << formatInputEvent(event) << '\n';
}

void ScriptRecorder::flush() {
    if (out_.is_open())
        out_.flush();
}

std::vector<InputEvent> ScriptPlayer::take(std::uint64_t frame) {
    std::vector<InputEvent> due;
    // Relies on the events being sorted by frame; next_ only moves forward, so each event is
    // handed out once.
    while (next_ < script_.events.size() && script_.events[next_].frame <= frame) {
        due.push_back(script_.events[next_++]);
    }
    return due;
}

std::uint64_t ScriptPlayer::lastFrame() const {
    return script_.events.empty() ? 0 : script_.events.back().frame;
}

}  // namespace platform
