// What a recording service remembers of a long run: the most recent entries
// in order, how many there were in all, and how many of each kind, in a
// size that does not grow with the length of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

template <typename T>
class BoundedLog {
  public:
    // Enough for any one test to read back everything it caused.
    static constexpr std::size_t kRecent = 1024;

    // `kind` is what count() groups by (a call's text, a sound's file).
    void add(T entry, const std::string& kind) {
        if (recent_.size() == kRecent)
            recent_.pop_front();
        recent_.push_back(std::move(entry));
        ++total_;
        ++counts_[kind];
    }
    std::vector<T> recent() const { return {recent_.begin(), recent_.end()}; }
    std::uint64_t total() const { return total_; }
    std::size_t count(const std::string& kind) const {
        auto it = counts_.find(kind);
        return it == counts_.end() ? 0 : it->second;
    }
    void clear() {
        recent_.clear();
        counts_.clear();
        total_ = 0;
    }

  private:
    std::deque<T> recent_;
    std::map<std::string, std::size_t> counts_;
    std::uint64_t total_ = 0;
};

}  // namespace platform
