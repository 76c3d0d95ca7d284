#include "engine/base/whole_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace engine {
namespace {

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose
// default action ends the process before write() can return EFBIG. The
// game would rather fail that one write and say so, so the signal is
// ignored, unless a host has installed a handler of its own.
void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace

int openExclusiveTemporary(const std::filesystem::path& target, std::filesystem::path& tmp,
                           mode_t mode) {
    ignoreFileSizeSignal();
    static std::atomic<unsigned> counter{0};
    const std::string stem = target.string() + ".tmp." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + std::to_string(counter.fetch_add(1));
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            tmp = name;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

int writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    // A write cut short (the limit reached half-way) is followed by one
    // that fails and says why: EFBIG, ENOSPC.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

int commitTemporary(int fd, const std::filesystem::path& tmp, const std::filesystem::path& target,
                    int error) {
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(tmp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(tmp.c_str());
    return error;
}

int writeWholeFile(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
    std::filesystem::path tmp;
    const int fd = openExclusiveTemporary(target, tmp, mode);
    if (fd < 0)
        return errno;
    return commitTemporary(fd, tmp, target, writeAll(fd, bytes));
}

}  // namespace engine
