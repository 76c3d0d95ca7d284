// Persistent key-value store for a few bools, ints and floats.
//
// Values live in memory and are written by flush() to one small text file in
// the user's data directory. The write is atomic (temporary file, fsync,
// rename), so a crash mid-flush leaves either the old or the new file, never
// a torn one. A missing file reads as empty; a damaged one, one that is not
// a regular file (a FIFO, a link to a device) or one larger than
// kMaxFileBytes is reported once and reads as empty too (the game then sees
// its defaults). A write that cannot complete (a full disk, a file-size
// limit) fails like any other, is reported once and leaves the file as it
// was. Temporary files left by a writer that was killed mid-flush are
// removed at the next start. Thread-safe: the host's callbacks may use it
// from another thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace engine {

class KeyValueStore {
  public:
    // The file holds a handful of short lines; anything near this size is
    // not a settings file.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

    // No file: values live only in memory and flush() does nothing.
    KeyValueStore() = default;
    explicit KeyValueStore(std::filesystem::path file);

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    bool hasKey(const std::string& key) const;
    // Writes the current values; returns false (with a warning) on failure,
    // leaving the previous file in place.
    bool flush();

    const std::filesystem::path& path() const { return file_; }

    // Called after every successful flush with the text just written, on
    // the flushing thread. The web host copies it into the browser's store,
    // where the file system itself does not last.
    void setWriteObserver(std::function<void(const std::string& text)> observer);

    // $XDG_DATA_HOME/glintvale/settings.kv, else ~/.local/share/glintvale/…
    // (HOME, or the user's home in the password database). Empty, said
    // once, if the user has no home: the store then lives in memory only.
    static std::filesystem::path defaultPath();

  private:
    struct Value {
        char type;  // 'b', 'i', 'f'
        std::string text;
    };
    void load();
    void removeStaleTemporaries() const;
    void set(const std::string& key, char type, std::string text);

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    std::function<void(const std::string&)> observer_;
    mutable std::mutex mutex_;
};

}  // namespace engine
