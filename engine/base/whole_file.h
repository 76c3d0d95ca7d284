// Files the game writes are whole or not there: the bytes go into a
// temporary file beside the target, which is renamed over the target only
// once every byte is on disk. A write that fails (a full disk, a file-size
// limit) leaves the target as it was and no temporary file behind.
//
// A temporary file is always made new (O_EXCL) and never opened through a
// link (O_NOFOLLOW), so nothing planted at its name beforehand is written
// through or written over.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Opens "<target>.tmp.<pid>.<n>" for writing, made new, never through a
// link. Returns the descriptor and sets `tmp`, or -1 with errno set.
int openExclusiveTemporary(const std::filesystem::path& target, std::filesystem::path& tmp,
                           mode_t mode);

// Writes all of `bytes` to `fd` (short writes resumed, EINTR retried).
// Returns 0, or the errno of the write that failed (EFBIG, ENOSPC, ...).
int writeAll(int fd, std::string_view bytes);

// Flushes `fd` to disk, closes it and renames `tmp` over `target`; on any
// failure (including `error` already set by the caller) removes `tmp`.
// Returns 0 or the errno that stopped it.
int commitTemporary(int fd, const std::filesystem::path& tmp, const std::filesystem::path& target,
                    int error = 0);

// All of the above: `bytes` become `target`, whole, or `target` is left as
// it was. Returns 0 or the errno that stopped it.
int writeWholeFile(const std::filesystem::path& target, std::string_view bytes, mode_t mode);

}  // namespace engine
