// The config file: what a line means, and that a config path which is no
// config file is ignored at once, with one warning.
#include "state/app_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "tests/support/game_test.h"

namespace {

// Gives each test a folder of its own and a config path in it where nothing exists until the test
// puts something there. Warnings are reset first so that the count starts from zero, whatever
// earlier tests reported.
class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::resetWarnings();
        dir = testing_support::makeTempDir();
        file = dir / "glintvale.conf";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the code under test reads it; trunc drops the previous case.
    void write(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
    std::filesystem::path dir, file;
};

TEST_F(ConfigFileTest, AHashStartsACommentOnlyAtTheStartOfALineOrAfterWhiteSpace) {
    struct Case {
        const char* text;
        std::optional<std::string> url;
    } cases[] = {
        {"privacy_url = https://example.org/p#kids\n", "https://example.org/p#kids"},
        {"privacy_url=https://example.org/p#kids # the children's page\n",
         "https://example.org/p#kids"},
        {"privacy_url = https://example.org/p\t# tab, then a comment\n", "https://example.org/p"},
        {"# privacy_url = https://example.org/commented\n", std::nullopt},
        {"   # privacy_url = https://example.org/indented\n", std::nullopt},
        {"privacy_url = # nothing but a comment\n", std::nullopt},
        {"privacy_url = https://a.example/#x\nprivacy_url = https://b.example/#y\n",
         "https://b.example/#y"},
        {"privacy_url = https://a.example/\r\n", "https://a.example/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        EXPECT_EQ(readPrivacyUrlFromConfig(file), c.url);
    }
    // None of these lines is malformed, not even the one whose value is only a comment, so nothing
    // may be reported.
    EXPECT_EQ(engine::warningCount(), 0);

    // The same rule for the grown-ups' check: a trailing comment is no value.
    write("parental_gate = off # for the test rig\n");
    EXPECT_FALSE(resolveParentalGate(false, file));
}

TEST_F(ConfigFileTest, AConfigPathThatIsNoConfigFileIsIgnoredAtOnceWithOneWarning) {
    for (const std::string kind : {"fifo", "link to /dev/zero", "too large"}) {
        SCOPED_TRACE(kind);
        // Each kind starts from a zero count and an absent path, so the single warning expected
        // below belongs to this kind alone.
        engine::resetWarnings();
        std::filesystem::remove(file);
        if (kind == "too large") {
            // A valid line first, then more than a config file holds.
            write("privacy_url = https://example.org/big\n" + std::string(kMaxConfigBytes, '#'));
        } else {
            testing_support::makeUnfitFile(file, kind);
        }
        // The oversized file opens with a valid address, so getting no value shows that the file
        // is refused whole rather than cut at the limit.
        EXPECT_EQ(readPrivacyUrlFromConfig(file), std::nullopt);
        EXPECT_TRUE(resolveParentalGate(false, file));
        EXPECT_EQ(engine::warningCount(), 1) << "said once, though read for each setting";
    }
}

}  // namespace
