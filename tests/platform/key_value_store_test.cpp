// The persisted store: round trip, defaults, damaged files, atomic replace.
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/services/key_value_store.h"
#include "tests/support/game_test.h"

using engine::KeyValueStore;

namespace {

class KeyValueStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::resetWarnings();
        dir = testing_support::makeTempDir();
        file = dir / "nested" / "settings.kv";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string read() { return testing_support::readTextFile(file); }
    std::filesystem::path dir, file;
};

TEST_F(KeyValueStoreTest, ValuesSurviveAFlushAndANewStore) {
    {
        KeyValueStore s(file);
        s.setBoolForKey("isRequestedHint", true);
        s.setIntegerForKey("totalHint", 41);
        s.setFloatForKey("adScaleRatio", 1.0f);
        s.setFloatForKey("odd", 0.1f);
        ASSERT_TRUE(s.flush());
    }
    KeyValueStore s(file);
    EXPECT_TRUE(s.getBoolForKey("isRequestedHint", false));
    EXPECT_EQ(s.getIntegerForKey("totalHint", 0), 41);
    EXPECT_EQ(s.getFloatForKey("adScaleRatio", 0), 1.0f);
    EXPECT_EQ(s.getFloatForKey("odd", 0), 0.1f) << "floats round-trip bit for bit";
    EXPECT_EQ(engine::warningCount(), 0);
}

TEST_F(KeyValueStoreTest, MissingKeysAndAMissingFileReadAsDefaultsWithoutWarning) {
    KeyValueStore s(file);
    EXPECT_FALSE(s.getBoolForKey("isRequestedHint", false));
    EXPECT_EQ(s.getIntegerForKey("totalHint", 0), 0);
    EXPECT_EQ(s.getIntegerForKey("totalHint", 7), 7);
    EXPECT_EQ(s.getFloatForKey("x", 2.5f), 2.5f);
    s.setIntegerForKey("n", 3);
    EXPECT_FALSE(s.getBoolForKey("n", false)) << "a key of another type reads as the default";
    EXPECT_EQ(engine::warningCount(), 0);
}

TEST_F(KeyValueStoreTest, ADamagedFileReadsAsDefaultsWithOneWarningAndIsRepairedByTheNextFlush) {
    const char* damaged[] = {
        "",                                           // empty (crash before any write, old format)
        "glintvale-settings 1\ni totalHint=12abc\n",  // bad number
        "glintvale-settings 1\nb isRequestedHint=1\ni tot",  // torn write
        "\x7f"
        "ELF\x02\x01\x01 binary junk",
        "glintvale-settings 99\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        engine::resetWarnings();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        KeyValueStore s(file);
        EXPECT_EQ(s.getIntegerForKey("totalHint", 0), 0);
        EXPECT_FALSE(s.getBoolForKey("isRequestedHint", false));
        EXPECT_EQ(engine::warningCount(), 1);
        s.setIntegerForKey("totalHint", 1);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(KeyValueStore(file).getIntegerForKey("totalHint", 0), 1);
    }
}

TEST_F(KeyValueStoreTest, AFlushReplacesTheFileWholeAndNeverWritesIntoTheOldOne) {
    KeyValueStore s(file);
    s.setIntegerForKey("totalHint", 1);
    ASSERT_TRUE(s.flush());
    // A second name for the old file: if the flush wrote in place, the
    // old contents would change under it; a rename leaves them whole.
    const auto oldLink = dir / "old-link";
    std::filesystem::create_hard_link(file, oldLink);
    const std::string before = read();
    s.setIntegerForKey("totalHint", 2);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(testing_support::readTextFile(oldLink), before);
    EXPECT_EQ(KeyValueStore(file).getIntegerForKey("totalHint", 0), 2);
    // No temporary files are left behind.
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
        entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
}

TEST_F(KeyValueStoreTest, AFlushThatCannotWriteSaysSoAndKeepsTheValuesInMemory) {
    // The data folder's place is taken by a plain file: nothing can be written.
    std::ofstream(dir / "not-a-folder") << "x";
    KeyValueStore s(dir / "not-a-folder" / "settings.kv");
    s.setIntegerForKey("totalHint", 6);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(engine::warningCount(), 1);
    EXPECT_EQ(s.getIntegerForKey("totalHint", 0), 6);
}

TEST_F(KeyValueStoreTest, TheWriteObserverGetsExactlyWhatEachSuccessfulFlushWrote) {
    // The browser keeps its copy of the settings from this text alone.
    std::vector<std::string> seen;
    KeyValueStore s(file);
    s.setWriteObserver([&](const std::string& text) { seen.push_back(text); });
    s.setIntegerForKey("totalHint", 2);
    ASSERT_TRUE(s.flush());
    s.setIntegerForKey("sound", 0);
    ASSERT_TRUE(s.flush());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), read());
    EXPECT_NE(seen.front().find("i totalHint=2"), std::string::npos);
    EXPECT_EQ(seen.front().find("sound"), std::string::npos);

    std::ofstream(dir / "not-a-folder") << "x";
    KeyValueStore broken(dir / "not-a-folder" / "settings.kv");
    bool told = false;
    broken.setWriteObserver([&](const std::string&) { told = true; });
    broken.setIntegerForKey("totalHint", 6);
    EXPECT_FALSE(broken.flush());
    EXPECT_FALSE(told) << "a failed write is not passed on as if it had been kept";
}

TEST_F(KeyValueStoreTest, KeysThatCannotBeStoredAreRefusedNotWritten) {
    KeyValueStore s(file);
    s.setIntegerForKey("bad key", 1);
    s.setIntegerForKey("a=b", 1);
    s.setIntegerForKey("line\nbreak", 1);
    s.setIntegerForKey("good", 2);
    ASSERT_TRUE(s.flush());
    KeyValueStore again(file);
    EXPECT_EQ(engine::warningCount(), 3);
    EXPECT_EQ(again.getIntegerForKey("good", 0), 2);
    EXPECT_FALSE(again.hasKey("bad key"));
}

}  // namespace
