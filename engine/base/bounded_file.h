// Reading a small text file that came from outside: a settings file, a
// config file, an input script. Only a regular file is read (a FIFO would
// block the start for ever, a link to /dev/zero would never end), and only
// up to a size the caller names, so a wrong path can neither hang the game
// nor fill its memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

struct BoundedRead {
    enum class Status { Ok, Missing, NotRegular, TooLarge, Unreadable };
    Status status = Status::Missing;
    std::string text;     // the whole file when Ok
    std::string problem;  // when not Ok: "is not a regular file", "is larger than 64 KiB", ...
    bool ok() const { return status == Status::Ok; }
};

// The whole of `path` if it is a regular file (links followed) of at most
// `maxBytes` bytes. Never blocks on a FIFO or a device.
BoundedRead readBoundedRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// The same checks for a caller that reads the file itself (in pieces, say):
// a descriptor open for reading (non-blocking, close it when done) with
// `r.status` Ok and `*size` its size at the check, or -1 with `r` saying
// why. A file that grows past the cap afterwards is the reader's to refuse.
int openBoundedRegularFile(const std::filesystem::path& path, std::size_t maxBytes, BoundedRead& r,
                           std::size_t* size);

// "64 KiB", "64 MiB", "100 bytes": a cap as a person reads it.
std::string describeSize(std::size_t bytes);

}  // namespace engine
