// Every image, particle file, sound and font the code names by a literal
// exists in the built content, so a typo in a file name fails here rather
// than showing a child an empty spot. Numbered series ("Level_%d.png") must
// exist for 1 at least.
#include <fstream>
#include <set>

#include "engine/base/log.h"
#include "tests/support/game_test.h"

namespace fs = std::filesystem;

namespace {

// String literals that look like content file names.
std::vector<std::string> quotedFileNames(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t open = text.find('"'); open != std::string::npos;) {
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        const std::string s = text.substr(open + 1, close - open - 1);
        const bool plain =
            !s.empty() &&
            s.find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_ %.") ==
                std::string::npos;
        for (const char* ext : {".png", ".plist", ".mp3", ".ttf"}) {
            const std::string e = ext;
            if (plain && s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0)
                out.push_back(s);
        }
        open = text.find('"', close + 1);
    }
    return out;
}

TEST(ContentNames, EveryFileTheCodeNamesIsBuilt) {
    const fs::path src = GLINTVALE_SOURCE_DIR;
    std::set<std::string> missing;
    int names = 0;
    for (const char* folder : {"app", "toolkit", "menus", "rooms"}) {
        if (!fs::exists(src / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
                continue;
            const std::string text = testing_support::readTextFile(entry.path());
            for (std::string name : quotedFileNames(text)) {
                if (name.find('%') != std::string::npos) {
                    if (name.find("%d") == std::string::npos)
                        continue;
                    name = engine::stringFormat(name.c_str(), 1);
                }
                ++names;
                if (!fs::exists(testing_support::assetDir() / name))
                    missing.insert(name + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    EXPECT_GT(names, 20);
    for (const auto& m : missing) ADD_FAILURE() << "not in the built content: " << m;
}

}  // namespace
