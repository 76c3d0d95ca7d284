// Every image, particle file, sound and font the code names by a literal
// exists in the built content, so a typo in a file name fails here rather
// than showing a child an empty spot. Numbered series ("Level_%d.png") must
// exist for 1 at least.
#include <fstream>
#include <regex>
#include <set>

#include "engine/base/log.h"
#include "tests/support/game_test.h"

namespace fs = std::filesystem;

namespace {

TEST(ContentNames, EveryFileTheCodeNamesIsBuilt) {
    const fs::path src = GLINTVALE_SOURCE_DIR;
    const std::regex literal(R"re("([A-Za-z0-9_ %.]+\.(png|plist|mp3|ttf))")re");
    std::set<std::string> missing;
    int names = 0;
    for (const char* folder : {"app", "toolkit", "menus", "rooms"}) {
        if (!fs::exists(src / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) {
                std::string name = (*it)[1];
                if (name.find('%') != std::string::npos) {
                    if (name.find("%d") == std::string::npos) continue;
                    name = engine::stringFormat(name.c_str(), 1);
                }
                ++names;
                if (!fs::exists(testing_support::assetDir() / name)) missing.insert(name + " (" + entry.path().filename().string() + ")");
            }
        }
    }
    EXPECT_GT(names, 20);
    for (const auto& m : missing) ADD_FAILURE() << "not in the built content: " << m;
}

}  // namespace
