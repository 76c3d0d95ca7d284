#include "engine/services/key_value_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr const char* kHeader = "glintvale-settings 1";

bool validKey(const std::string& key) {
    if (key.empty())
        return false;
    for (char c : key) {
        if (c <= ' ' || c == '=' || c == 0x7f)
            return false;
    }
    return true;
}

bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size())
        return false;
    out = v;
    return true;
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

std::filesystem::path KeyValueStore::defaultPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "glintvale" / "settings.kv";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "glintvale" / "settings.kv";
    }
    return std::filesystem::temp_directory_path() / "glintvale" / "settings.kv";
}

void KeyValueStore::load() {
    std::ifstream in(file_);
    if (!in)
        return;  // first run: nothing stored yet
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
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    set(key, 'f', buf);
}

bool KeyValueStore::flush() {
    if (file_.empty())
        return true;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        std::ostringstream out;
        out << kHeader << '\n';
        for (const auto& [key, v] : values_) out << v.type << ' ' << key << '=' << v.text << '\n';
        text = out.str();
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Unique per process and thread, so two flushes cannot share a temp file.
    std::ostringstream tmpName;
    tmpName << file_.string() << ".tmp." << ::getpid() << '.'
            << std::hash<std::thread::id>{}(std::this_thread::get_id());
    const std::string tmp = tmpName.str();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        logWarning("cannot write settings file \"" + tmp + "\": " + std::strerror(errno));
        return false;
    }
    const char* p = text.data();
    std::size_t left = text.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = std::rename(tmp.c_str(), file_.c_str()) == 0;
    if (!ok) {
        logWarning("cannot write settings file \"" + file_.string() +
                   "\": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    std::function<void(const std::string&)> observer;
    {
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
