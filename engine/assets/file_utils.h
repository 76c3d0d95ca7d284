// Finds asset files by name under one asset root.
//
// Names come from game code and data files (a particle file names its
// texture), so a name is only accepted if it stays inside the root: no
// absolute paths, no ".." components. Anything else is refused with a
// warning and reads as missing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& getInstance();

    void setAssetRoot(std::filesystem::path root);
    const std::filesystem::path& getAssetRoot() const { return root_; }

    // Full path of an asset name, or nothing if the name is unsafe.
    std::optional<std::filesystem::path> resolve(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Whole file, or nothing if missing/unreadable/unsafe (no warning: the
    // caller knows what kind of file it wanted and says so).
    std::optional<std::vector<std::uint8_t>> readFile(const std::string& name) const;

    static bool isSafeAssetName(const std::string& name);

  private:
    std::filesystem::path root_ = ".";
};

}  // namespace engine
