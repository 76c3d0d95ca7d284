#include "platform/input_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "engine/base/bounded_file.h"

namespace platform {
namespace {

bool parseFrame(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s.size() > 12)
        return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > kMaxFrame)
        return false;
    out = v;
    return true;
}

bool parseCoord(const std::string& s, float& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    out = static_cast<float>(v);
    return true;
}

// The words of a line, split at white space as a stream would.
void splitWords(std::string_view line, std::vector<std::string>& words) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    words.clear();
    for (auto b = line.find_first_not_of(kSpace); b != std::string_view::npos;
         b = line.find_first_not_of(kSpace, b)) {
        const auto e = std::min(line.find_first_of(kSpace, b), line.size());
        words.emplace_back(line.substr(b, e - b));
        b = e;
    }
}

}  // namespace

std::optional<InputScript> parseInputScript(const std::string& text, std::string& error) {
    InputScript script;
    // Lines and words are cut out of the text in place: a long recording
    // is held once, not copied line by line into streams.
    std::string_view rest(text);
    std::vector<std::string> w;
    int lineNo = 0;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        ++lineNo;
        line = line.substr(0, line.find('#'));
        splitWords(line, w);
        if (w.empty())
            continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        InputEvent e;
        if (!parseFrame(w[0], e.frame))
            return fail("frame must be a whole number up to " + std::to_string(kMaxFrame) +
                        ", got \"" + w[0] + "\"");
        if (w.size() < 2)
            return fail("missing event kind");
        const std::string& kind = w[1];
        if (kind == "back") {
            if (w.size() != 2)
                return fail("\"back\" takes no coordinates");
            e.kind = InputEvent::Kind::Back;
        } else {
            if (kind == "down")
                e.kind = InputEvent::Kind::Down;
            else if (kind == "move")
                e.kind = InputEvent::Kind::Move;
            else if (kind == "up")
                e.kind = InputEvent::Kind::Up;
            else if (kind == "cancel")
                e.kind = InputEvent::Kind::Cancel;
            else
                return fail("unknown event \"" + kind + "\" (down, move, up, cancel, back)");
            if (w.size() != 4 && w.size() != 5)
                return fail("\"" + kind + "\" needs <x> <y> and at most a finger");
            if (!parseCoord(w[2], e.position.x) || !parseCoord(w[3], e.position.y))
                return fail("coordinates must be numbers");
            if (w.size() == 5) {
                if (w[4].size() != 1 || w[4][0] < '0' || w[4][0] > '0' + kMaxFinger)
                    return fail("finger must be a number from 0 to " + std::to_string(kMaxFinger) +
                                ", got \"" + w[4] + "\"");
                e.finger = w[4][0] - '0';
            }
        }
        script.events.push_back(e);
    }
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return script;
}

std::optional<InputScript> loadInputScript(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "input script \"" + path + "\" is a folder, not a file";
        return std::nullopt;
    }
    const engine::BoundedRead file = engine::readBoundedRegularFile(path, kMaxScriptBytes);
    if (!file.ok()) {
        error = "input script \"" + path + "\" " + file.problem;
        return std::nullopt;
    }
    std::string inner;
    auto script = parseInputScript(file.text, inner);
    if (!script)
        error = path + ": " + inner;
    return script;
}

std::string formatInputEvent(const InputEvent& e) {
    const char* kinds[] = {"down", "move", "up", "cancel", "back"};
    const char* kind = kinds[static_cast<int>(e.kind)];
    char buf[96];
    if (e.kind == InputEvent::Kind::Back) {
        std::snprintf(buf, sizeof buf, "%llu back", static_cast<unsigned long long>(e.frame));
    } else {
        const int n = std::snprintf(
            buf, sizeof buf, "%llu %s %.2f %.2f", static_cast<unsigned long long>(e.frame), kind,
            static_cast<double>(e.position.x), static_cast<double>(e.position.y));
        // The first finger is left out, so one-finger scripts read as always.
        if (e.finger != 0 && n > 0 && static_cast<std::size_t>(n) < sizeof buf)
            std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), " %d", e.finger);
    }
    return buf;
}

}  // namespace platform
