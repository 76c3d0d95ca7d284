/*
 * Reads a file into memory with a hard limit on its size. The path is opened first and the open
 * descriptor is then examined, so the checks and the reads concern the same file. The size found
 * there only sizes the first buffer; the read loop counts the bytes itself and applies the cap
 * again. Failures come back as a status and a phrase in BoundedRead, with the text left empty.
 */
#include "engine/base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine {

std::string describeSize(std::size_t bytes) {
    // Only exact multiples get a unit, so no size is rounded: 65536 gives "64 KiB", 1536 gives
    // "1536 bytes". MiB is tried first because its multiples also divide by 1024.
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

int openBoundedRegularFile(const std::filesystem::path& path, std::size_t maxBytes, BoundedRead& r,
                           std::size_t* size) {
    // Non-blocking, so opening a FIFO with no writer returns at once; the
    // type is then checked on what was opened, not on the name.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.status = errno == ENOENT || errno == ENOTDIR ? BoundedRead::Status::Missing
                                                       : BoundedRead::Status::Unreadable;
        r.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.status = BoundedRead::Status::Unreadable;
        r.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        r.status = BoundedRead::Status::NotRegular;
        r.problem = "is not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        r.status = BoundedRead::Status::TooLarge;
        r.problem = "is larger than " + describeSize(maxBytes);
    } else {
        r.status = BoundedRead::Status::Ok;
        // Only this path hands the descriptor to the caller; every other branch falls through to
        // the close below.
        if (size)
            *size = static_cast<std::size_t>(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

BoundedRead readBoundedRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    BoundedRead r;
    std::size_t size = 0;
    const int fd = openBoundedRegularFile(path, maxBytes, r, &size);
    if (fd < 0)
        return r;
    {
        // Read one byte past the cap: a file that grew since fstat is
        // still refused rather than cut short.
        std::string text(size + 1, '\0');
        std::size_t got = 0;
        bool failed = false;
        for (;;) {
            // Growing before each read keeps the requested length above zero, so a result of 0 can
            // only mean end of file. With a cap of 10 and a size of 3, the buffer goes 4, 8, 11;
            // filling 11 proves the file too large.
            if (got == text.size()) {
                if (text.size() > maxBytes)
                    break;
                text.resize(std::min(maxBytes + 1, text.size() * 2));
            }
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failed = true;
                r.problem = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (failed) {
            r.status = BoundedRead::Status::Unreadable;
        } else if (got > maxBytes) {
            r.status = BoundedRead::Status::TooLarge;
            r.problem = "is larger than " + describeSize(maxBytes);
        } else {
            // Drops the unused zero bytes at the buffer's end.
            text.resize(got);
            r.text = std::move(text);
            r.status = BoundedRead::Status::Ok;
        }
    }
    ::close(fd);
    return r;
}

}  // namespace engine
