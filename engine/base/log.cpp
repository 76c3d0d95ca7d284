/*
 * Writes messages to stderr and keeps the process-wide warning state. warnOnce passes a message to
 * logWarning only for a new key, and logWarning counts it whether or not it is printed. The key
 * set is guarded by the mutex; the counter and the print switch are atomic and are read without
 * it.
 */
#include "engine/base/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace engine {
namespace {
std::mutex gMutex;
std::set<std::string> gWarned;
std::atomic<int> gWarnings{0};
std::atomic<bool> gPrinted{true};
}  // namespace

void logInfo(const std::string& message) {
    std::fprintf(stderr, "glintvale: %s\n", message.c_str());
}

void logWarning(const std::string& message) {
    ++gWarnings;
    if (gPrinted)
        std::fprintf(stderr, "glintvale: warning: %s\n", message.c_str());
}

bool warnOnce(const std::string& key, const std::string& message) {
    {
        std::lock_guard lock(gMutex);
        // The insert tests and records the key in one step, so two threads with the same key give
        // one warning. The lock ends before the printing.
        if (!gWarned.insert(key).second)
            return false;
    }
    logWarning(message);
    return true;
}

void setWarningsPrinted(bool printed) {
    gPrinted = printed;
}

void resetWarnings() {
    std::lock_guard lock(gMutex);
    gWarned.clear();
    gWarnings = 0;
}

int warningCount() {
    return gWarnings.load();
}

std::string stringFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures the length first. This pass uses up its argument list, hence the copy.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra byte for the terminator vsnprintf writes, cut off again afterwards. An empty
        // result or a format error gives an empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

}  // namespace engine
