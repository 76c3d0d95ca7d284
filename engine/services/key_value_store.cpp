/*
 * Keeps settings as typed text in a sorted map and moves them between memory and one file.
 * Construction clears abandoned temporaries and then loads; after that getters and setters touch
 * only the map, under the mutex, and nothing reaches the disk until flush() prints the map and
 * replaces the file. Each value stays in text form beside its type letter, so number getters parse
 * on each call and a loaded value is written back character for character.
 */
#include "engine/services/key_value_store.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <vector>

#include "engine/base/bounded_file.h"
#include "engine/base/log.h"
#include "engine/base/whole_file.h"

namespace engine {
namespace {

// The first line of a file must equal this text exactly, so changing it makes every settings file
// already on disk read as damaged.
constexpr const char* kHeader = "glintvale-settings 1";

// A key has to survive the "<type> <key>=<value>" line: load() cuts at the first '=' and at line
// ends, so '=', spaces and control characters are refused. Where char is signed, bytes from 0x80
// up compare as negative and are refused too.
bool validKey(const std::string& key) {
    if (key.empty())
        return false;
    for (char c : key) {
        if (c <= ' ' || c == '=' || c == 0x7f)
            return false;
    }
    return true;
}

// The whole string must be the number: "12x" stops at the x and fails, and a value too big for an
// int fails through ec. After a failure out may still have changed, as to 12 here, so callers use
// it only on true.
bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& out) {
    // strtof reads nothing from an empty string and leaves end at its start, which would pass the
    // length test below as 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtof sets errno on a range error such as "1e99" but does not clear it on success, so a
    // leftover error would reject a good number.
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size())
        return false;
    out = v;
    return true;
}

// Said once per file: a full disk would otherwise repeat it at every flush.
void reportWriteFailure(const std::filesystem::path& file, const std::string& what, int error) {
    warnOnce("kvwrite:" + file.string(), "cannot write settings file \"" + what + "\": " +
                                             std::strerror(error) + "; playing on without saving");
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
    removeStaleTemporaries();
    load();
}

// A flush killed between creating its temporary file and renaming it leaves
// "<file>.tmp.<pid>.<n>" behind; the settings themselves are intact.
// Left alone they pile up over many interrupted runs, so each start removes
// those of processes that no longer run (a live one may be mid-flush).
void KeyValueStore::removeStaleTemporaries() const {
    const std::string prefix = file_.filename().string() + ".tmp.";
    std::error_code ec;
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : ".";
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !it->is_regular_file(ec))
            continue;
        const std::string rest = name.substr(prefix.size());
        long pid = 0;
        const auto [p, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // For "settings.kv.tmp.4242.0" the parse stops at the dot and gives 4242. Signal 0 sends
        // nothing and only tests that the process exists; EPERM means it does but belongs to
        // another user. The pid > 0 test must come first, since kill() takes 0 and negative
        // numbers as process groups.
        const bool alive = err == std::errc() && p != rest.data() && pid > 0 &&
                           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (alive)
            continue;
        std::error_code removeError;
        std::filesystem::remove(it->path(), removeError);
    }
}

std::filesystem::path KeyValueStore::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "glintvale" / "settings.kv";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "glintvale" / "settings.kv";
    }
    // No HOME (a service, a stripped environment): the user's own home from
    // the password database. Never a folder under the temporary folder,
    // which every user shares and anyone could have prepared.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A user without an entry gives 0 and a null found, hence both tests. The strings in entry
    // point into buffer, which must outlive their use.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return std::filesystem::path(found->pw_dir) / ".local" / "share" / "glintvale" /
               "settings.kv";
    }
    warnOnce("kv:nohome",
             "no home folder (HOME is not set and the user has none): playing on without saving");
    return {};
}

// Fills a separate map and hands it over only when every line has passed, so one bad line discards
// the whole file and values_ stays empty. It takes no lock, as only the constructor calls it,
// before another thread can know the object.
void KeyValueStore::load() {
    BoundedRead file = readBoundedRegularFile(file_, kMaxFileBytes);
    if (file.status == BoundedRead::Status::Missing)
        return;  // first run: nothing stored yet
    if (!file.ok()) {
        warnOnce("kv:" + file_.string(),
                 "settings file \"" + file_.string() + "\" " + file.problem + "; using defaults");
        return;
    }
    std::istringstream in(std::move(file.text));
    std::map<std::string, Value> loaded;
    std::string line;
    bool ok = static_cast<bool>(std::getline(in, line)) && line == kHeader;
    int lineNo = 1;
    while (ok && std::getline(in, line)) {
        ++lineNo;
        if (line.empty())
            continue;
        // <type> <key>=<value>
        const auto eq = line.find('=');
        if (line.size() < 4 || line[1] != ' ' || eq == std::string::npos) {
            ok = false;
            break;
        }
        const char type = line[0];
        // In "i totalHint=3" the '=' is at 11, so the key is the 9 characters from index 2.
        const std::string key = line.substr(2, eq - 2);
        const std::string text = line.substr(eq + 1);
        int i = 0;
        float f = 0;
        const bool valueOk = (type == 'b' && (text == "0" || text == "1")) ||
                             (type == 'i' && parseInt(text, i)) ||
                             (type == 'f' && parseFloat(text, f));
        if (!validKey(key) || !valueOk) {
            ok = false;
            break;
        }
        loaded[key] = Value{type, text};
    }
    if (!ok) {
        warnOnce("kv:" + file_.string(), "settings file \"" + file_.string() +
                                             "\" is damaged (line " + std::to_string(lineNo) +
                                             "); using defaults");
        return;
    }
    values_ = std::move(loaded);
}

// A key stored under another type counts as absent, here and in the other getters, so the caller
// gets its default and not a conversion.
bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != 'b')
        return defaultValue;
    return it->second.text == "1";
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    int v = 0;
    if (it == values_.end() || it->second.type != 'i' || !parseInt(it->second.text, v))
        return defaultValue;
    return v;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    float v = 0;
    if (it == values_.end() || it->second.type != 'f' || !parseFloat(it->second.text, v))
        return defaultValue;
    return v;
}

bool KeyValueStore::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void KeyValueStore::set(const std::string& key, char type, std::string text) {
    if (!validKey(key)) {
        warnOnce("kvkey:" + key, "settings key \"" + key + "\" is not storable; ignored");
        return;
    }
    std::lock_guard lock(mutex_);
    values_[key] = Value{type, std::move(text)};
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    set(key, 'b', value ? "1" : "0");
}
void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    set(key, 'i', std::to_string(value));
}
void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    char buf[32];
    // Nine significant digits bring a 32-bit float back unchanged: 0.1f is written as 0.100000001
    // and parses to the same bits.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    set(key, 'f', buf);
}

bool KeyValueStore::flush() {
    if (file_.empty())
        return true;
    std::string text;
    {
        // Only the printing holds the lock, so readers on other threads do not wait for the disk.
        std::lock_guard lock(mutex_);
        std::ostringstream out;
        out << kHeader << '\n';
        for (const auto& [key, v] : values_) out << v.type << ' ' << key << '=' << v.text << '\n';
        text = out.str();
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Made new beside the file (never through a link planted at its name),
    // then renamed over it: a flush cut short leaves the old file whole.
    std::filesystem::path tmp;
    const int fd = openExclusiveTemporary(file_, tmp, 0600);
    if (fd < 0) {
        reportWriteFailure(file_, file_.string(), errno);
        return false;
    }
    if (const int error = commitTemporary(fd, tmp, file_, writeAll(fd, text)); error != 0) {
        reportWriteFailure(file_, file_.string(), error);
        return false;
    }
    std::function<void(const std::string&)> observer;
    {
        // The observer is copied out and called with the mutex free: it may use the store, whose
        // methods would otherwise lock the same non-recursive mutex again and hang.
        std::lock_guard lock(mutex_);
        observer = observer_;
    }
    if (observer)
        observer(text);
    return true;
}

void KeyValueStore::setWriteObserver(std::function<void(const std::string& text)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

}  // namespace engine
