/*
 * Maps asset names to paths under one root and reads whole files from there. exists() and
 * readFile() both go through resolve(), so a refused name looks the same to their callers as a
 * missing file.
 */
#include "engine/assets/file_utils.h"

#include <fstream>

#include "engine/base/log.h"

namespace engine {

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setAssetRoot(std::filesystem::path root) {
    root_ = std::move(root);
}

bool FileUtils::isSafeAssetName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    const std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return false;
    // Compares whole components, so "a..b" passes while "a/../b" does not.
    for (const auto& part : p) {
        if (part == "..")
            return false;
    }
    return name.find('\\') == std::string::npos;
}

std::optional<std::filesystem::path> FileUtils::resolve(const std::string& name) const {
    if (!isSafeAssetName(name)) {
        // The name is part of the key, so each refused name gets its own warning.
        warnOnce("unsafe:" + name,
                 "refusing asset name outside the asset folder: \"" + name + "\"");
        return std::nullopt;
    }
    return root_ / name;
}

bool FileUtils::exists(const std::string& name) const {
    auto path = resolve(name);
    std::error_code ec;
    // The error_code overload reports trouble as false instead of throwing.
    return path && std::filesystem::is_regular_file(*path, ec);
}

std::optional<std::vector<std::uint8_t>> FileUtils::readFile(const std::string& name) const {
    auto path = resolve(name);
    if (!path)
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // One read of the whole file: byte-wise stream iteration is many times
    // slower on the big pictures and the font.
    std::vector<std::uint8_t> data;
    char chunk[1 << 16];
    // The last read usually falls short and fails, yet gcount() still holds its bytes: 70000 bytes
    // arrive as 65536 and 4464. An empty file gives an empty vector, not nullopt.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        data.insert(data.end(), chunk, chunk + in.gcount());
        if (in.eof())
            break;
    }
    if (in.bad())
        return std::nullopt;
    return data;
}

}  // namespace engine
