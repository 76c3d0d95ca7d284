#include "platform/input_script.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/base/bounded_file.h"

namespace platform {
namespace {

bool parseFrame(const std::string& s, std::uint64_t& out) {
    // Twelve digits keep v below 10^12, far from overflowing 64 bits, so the range check can wait
    // until after the loop. kMaxFrame is 2160000, seven digits; the spare room takes leading
    // zeros.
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
    // The number must fill the whole word, so "12px" is refused because strtod stops at the p.
    // strtod also reads "nan" and "inf", hence the finite check.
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
        // The last word has no space after it, so the search gives npos and min caps it at the
        // line's end. For "12 up" the words are [0, 2) and [3, 5).
        const auto e = std::min(line.find_first_of(kSpace, b), line.size());
        words.emplace_back(line.substr(b, e - b));
        b = e;
    }
}

// One line of a script (its newline cut off); false with `error` set if it
// is malformed. Lines and words are cut out of the text in place: a long
// recording is never copied line by line into streams.
bool parseLine(std::string_view line, int lineNo, std::vector<std::string>& w, InputScript& script,
               std::string& error) {
    line = line.substr(0, line.find('#'));
    splitWords(line, w);
    if (w.empty())
        return true;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    InputEvent e;
    std::uint64_t frame = 0;
    if (!parseFrame(w[0], frame))
        return fail("frame must be a whole number up to " + std::to_string(kMaxFrame) + ", got \"" +
                    w[0] + "\"");
    e.setFrame(frame);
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
            e.setFinger(w[4][0] - '0');
        }
    }
    script.events.push_back(e);
    return true;
}

// Events of one frame keep their file order. A script is nearly always in
// frame order already (every recording is), and then it is left as it is:
// the sort would borrow half the events' size again.
void sortByFrame(InputScript& script) {
    const auto byFrame = [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; };
    if (!std::is_sorted(script.events.begin(), script.events.end(), byFrame))
        std::stable_sort(script.events.begin(), script.events.end(), byFrame);
}

}  // namespace

std::optional<InputScript> parseInputScript(const std::string& text, std::string& error) {
    InputScript script;
    std::string_view rest(text);
    std::vector<std::string> w;
    int lineNo = 0;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        if (!parseLine(line, ++lineNo, w, script, error))
            return std::nullopt;
    }
    sortByFrame(script);
    return script;
}

std::optional<InputScript> loadInputScript(const std::string& path, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "input script \"" + path + "\" is a folder, not a file";
        return std::nullopt;
    }
    engine::BoundedRead check;
    std::size_t size = 0;
    const int fd = engine::openBoundedRegularFile(path, kMaxScriptBytes, check, &size);
    if (fd < 0) {
        error = "input script \"" + path + "\" " + check.problem;
        return std::nullopt;
    }
    // Read in pieces, never whole: the events are what is kept, and the
    // text of a large script would cost as much again. A first pass counts
    // the lines, so the events are allocated once, at their size.
    std::vector<char> piece(1 << 20);
    const auto readAll = [&](const std::function<bool(std::string_view)>& take) {
        std::size_t total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, piece.data(), piece.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error =
                    "input script \"" + path + "\" cannot be read (" + std::strerror(errno) + ")";
                return false;
            }
            if (n == 0)
                return true;
            total += static_cast<std::size_t>(n);
            if (total > kMaxScriptBytes) {
                error = "input script \"" + path + "\" is larger than " +
                        engine::describeSize(kMaxScriptBytes);
                return false;
            }
            if (!take(std::string_view(piece.data(), static_cast<std::size_t>(n))))
                return false;
        }
    };
    // Lines with something before any '#': at most one event each, and
    // never more than the shortest event line ("0 back" and its newline)
    // fits into the file.
    std::size_t lines = 0;
    bool content = false, comment = false;
    bool ok = readAll([&](std::string_view text) {
        for (const char c : text) {
            if (c == '\n') {
                lines += content ? 1 : 0;
                content = comment = false;
            } else if (c == '#') {
                comment = true;
            } else if (!comment && c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
                content = true;
            }
        }
        return true;
    });
    lines += content ? 1 : 0;
    lines = std::min(lines, (size + 1) / 7);
    InputScript script;
    std::string carry;  // a line cut by the end of a piece
    std::vector<std::string> w;
    int lineNo = 0;
    std::string inner;
    if (ok && ::lseek(fd, 0, SEEK_SET) != 0) {
        error = "input script \"" + path + "\" cannot be read (" + std::strerror(errno) + ")";
        ok = false;
    }
    if (ok) {
        script.events.reserve(lines);
        ok = readAll([&](std::string_view text) {
            while (!text.empty()) {
                const auto newline = text.find('\n');
                if (newline == std::string_view::npos) {
                    carry.append(text);
                    return true;
                }
                std::string_view line = text.substr(0, newline);
                text.remove_prefix(newline + 1);
                if (!carry.empty()) {
                    carry.append(line);
                    line = carry;
                }
                const bool parsed = parseLine(line, ++lineNo, w, script, inner);
                carry.clear();
                if (!parsed)
                    return false;
            }
            return true;
        });
        if (ok && !carry.empty())
            ok = parseLine(carry, ++lineNo, w, script, inner);
    }
    ::close(fd);
    if (!ok) {
        if (!inner.empty())
            error = path + ": " + inner;
        return std::nullopt;
    }
    sortByFrame(script);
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
