// The persisted store: round trip, defaults, damaged files, atomic replace.
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/whole_file.h"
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

// Also a settings path that is no settings file: it must not hang the
// start (a FIFO with no writer), read for ever (/dev/zero) or fill memory.
TEST_F(KeyValueStoreTest,
       ADamagedOrUnfitFileReadsAsDefaultsWithOneWarningAndIsRepairedByTheNextFlush) {
    using Make = std::function<void(const std::filesystem::path&)>;
    const auto text = [](std::string t) -> Make {
        return [t](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << t; };
    };
    const auto unfit = [](const char* kind) -> Make {
        return [kind](const std::filesystem::path& f) { testing_support::makeUnfitFile(f, kind); };
    };
    const std::pair<const char*, Make> cases[] = {
        {"empty (crash before any write, old format)", text("")},
        {"bad number", text("glintvale-settings 1\ni totalHint=12abc\n")},
        {"torn write", text("glintvale-settings 1\nb isRequestedHint=1\ni tot")},
        {"binary junk", text("\x7f"
                             "ELF\x02\x01\x01 binary junk")},
        {"later format", text("glintvale-settings 99\n")},
        {"fifo", unfit("fifo")},
        {"link to /dev/zero", unfit("link to /dev/zero")},
        // Well-formed all through, only too long for a settings file.
        {"too large",
         [](const std::filesystem::path& f) {
             std::ofstream out(f);
             out << "glintvale-settings 1\ni totalHint=5\n";
             for (std::size_t n = 0; n < KeyValueStore::kMaxFileBytes / 12; ++n)
                 out << "i key" << n + 100000 << "=1\n";
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        engine::resetWarnings();
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        make(file);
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

// Under a file-size limit (ulimit -f) a write past it is a failed flush,
// said once, with the old file left whole: not the end of the process.
TEST_F(KeyValueStoreTest, AFlushPastTheFileSizeLimitFailsOnceAndLeavesTheOldFile) {
    {
        KeyValueStore s(file);
        s.setIntegerForKey("totalHint", 7);
        ASSERT_TRUE(s.flush());
    }
    const std::string before = read();
    ASSERT_GT(before.size(), 8u);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As a shell starts the game: the signal at its default, which ends
        // the process.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{8, 8};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        engine::resetWarnings();
        engine::setWarningsPrinted(false);
        KeyValueStore s(file);
        s.setIntegerForKey("totalHint", 8);
        s.setIntegerForKey("sound", 0);
        const bool first = s.flush(), second = s.flush();
        const int code = first ? 11 : second ? 12 : engine::warningCount() != 1 ? 13 : 0;
        ::_exit(s.getIntegerForKey("totalHint", 0) == 8 ? code : 14);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 setrlimit, 11/12 a flush passed, 13 warnings, 14 value";
    EXPECT_EQ(read(), before);
    const std::filesystem::directory_iterator entries(file.parent_path());
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1)
        << "the cut-short temporary file is removed";
}

// Someone who can write to the settings folder plants links where this
// process would put its next temporary files (and at the per-thread name):
// the flush makes a file of its own and writes through none of them.
TEST_F(KeyValueStoreTest, AFlushNeverWritesThroughALinkPlantedAtItsTemporaryName) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path victim = dir / "victim";
    std::ofstream(victim) << "keep";
    std::filesystem::path probe;
    const int fd = engine::openExclusiveTemporary(file, probe, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::filesystem::remove(probe);
    const std::string name = probe.string();
    const auto dot = name.rfind('.');
    const unsigned next = static_cast<unsigned>(std::stoul(name.substr(dot + 1))) + 1;
    const std::string stem = name.substr(0, dot + 1);
    std::vector<std::filesystem::path> planted;
    for (unsigned n = next; n < next + 8; ++n) planted.emplace_back(stem + std::to_string(n));
    planted.emplace_back(stem +
                         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    for (const auto& link : planted) std::filesystem::create_symlink(victim, link);

    KeyValueStore s(file);
    s.setIntegerForKey("totalHint", 9);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(testing_support::readTextFile(victim), "keep");
    EXPECT_NE(read().find("i totalHint=9"), std::string::npos);
    for (const auto& link : planted) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
}

// A whole-file write that the disk refuses leaves neither the target nor a
// temporary file; one that succeeds replaces the target.
TEST_F(KeyValueStoreTest, AWholeFileIsWrittenWholeOrNotAtAll) {
    const std::filesystem::path target = dir / "shot.png";
    ASSERT_EQ(engine::writeWholeFile(target, "first", 0644), 0);
    ASSERT_EQ(engine::writeWholeFile(target, "second", 0644), 0);
    EXPECT_EQ(testing_support::readTextFile(target), "second");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{0, 0};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        const int error = engine::writeWholeFile(dir / "new.png", "never", 0644);
        const int over = engine::writeWholeFile(target, "third", 0644);
        ::_exit(error == EFBIG && over == EFBIG ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 a write past the limit passed";
    EXPECT_EQ(testing_support::readTextFile(target), "second");
    const std::filesystem::directory_iterator entries(dir);
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1) << "only the old picture is there";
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

namespace {

// What a flush killed between writing its temporary file and renaming it
// leaves: the old file whole, and "settings.kv.tmp.<pid>.<thread>".
TEST_F(KeyValueStoreTest, TemporariesOfKilledWritersAreRemovedAtTheNextStart) {
    {
        KeyValueStore s(file);
        s.setIntegerForKey("totalHint", 7);
        ASSERT_TRUE(s.flush());
    }
    std::vector<std::filesystem::path> stale;
    for (int i = 0; i < 20; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string tmp =
                file.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(i);
            std::ofstream(tmp) << "glintvale-settings 1\ni totalHint=";
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        stale.push_back(file.string() + ".tmp." + std::to_string(child) + "." + std::to_string(i));
        ASSERT_TRUE(std::filesystem::exists(stale.back()));
    }
    // A writer that still runs (this process) may be mid-flush: keep its file.
    const std::filesystem::path live = file.string() + ".tmp." + std::to_string(::getpid()) + ".1";
    const std::filesystem::path other = dir / "nested" / "notes.tmp.1";
    std::ofstream(live) << "x";
    std::ofstream(other) << "x";

    KeyValueStore s(file);
    EXPECT_EQ(s.getIntegerForKey("totalHint", 0), 7) << "the settings survived every kill";
    for (const auto& p : stale) EXPECT_FALSE(std::filesystem::exists(p)) << p;
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace

namespace {

// Where the settings go when HOME is not set or empty: the user's own home
// from the password database, never a folder under the shared temporary
// folder that anyone could have made first.
TEST(KeyValueStorePath, WithNoHomeTheSettingsStayInTheUsersOwnHome) {
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto home = saved("HOME"), xdg = saved("XDG_DATA_HOME");
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const std::filesystem::path own =
        std::filesystem::path(user->pw_dir) / ".local" / "share" / "glintvale" / "settings.kv";
    ::unsetenv("XDG_DATA_HOME");
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(value ? "HOME empty" : "HOME unset");
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
        const std::filesystem::path path = KeyValueStore::defaultPath();
        EXPECT_EQ(path, own);
        EXPECT_FALSE(path.string().starts_with(std::filesystem::temp_directory_path().string()));
    }
    for (const auto& [name, value] : {std::pair{"HOME", home}, std::pair{"XDG_DATA_HOME", xdg}}) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
}

}  // namespace
