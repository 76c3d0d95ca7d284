// The input-script format shared by recording, replay and tests.
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_test.h"

using platform::InputEvent;
using platform::parseInputScript;

namespace {

// Seven lines give five events: the comment line and the blank one give none, and leading spaces
// do no harm. The back at 200 is written before the lines for 140 and 150 yet comes out last,
// while the two events at 130 keep their written order, so an up cannot slip ahead of its down.
TEST(InputScript, ParsesEveryEventKindInFrameOrderKeepingFileOrderWithinAFrame) {
    std::string error;
    auto s = parseInputScript(
        "# play, then back\n"
        "130 down 154 552.8\n"
        "130 up 154 552.8   # same frame: file order\n"
        "\n"
        "  200 back\n"
        "140 move -3.5 1e2\n"
        "150 cancel 0 0\n",
        error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events.size(), 5u);
    EXPECT_EQ(s->events[0].kind, InputEvent::Kind::Down);
    EXPECT_EQ(s->events[1].kind, InputEvent::Kind::Up);
    EXPECT_EQ(s->events[2].frame, 140u);
    EXPECT_FLOAT_EQ(s->events[2].position.x, -3.5f);
    EXPECT_FLOAT_EQ(s->events[2].position.y, 100.0f);
    EXPECT_EQ(s->events[3].kind, InputEvent::Kind::Cancel);
    EXPECT_EQ(s->events[4].kind, InputEvent::Kind::Back);
}

TEST(InputScript, AMalformedLineIsRefusedWithItsLineNumber) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1 down 1 2\nx down 1 2\n", "line 2:"},
        {"1 tap 1 2\n", "line 1:"},
        {"1 down 1\n", "line 1:"},
        {"1 down 1 2 3 4\n", "line 1:"},
        {"1 down 1 2 10\n", "line 1:"},
        {"1 down 1 2 -1\n", "line 1:"},
        {"1 up 1 2 one\n", "line 1:"},
        {"1 back 3 4\n", "line 1:"},
        {"\n\n-1 up 1 2\n", "line 3:"},
        {"1 move one two\n", "line 1:"},
        {"1 move nan 2\n", "line 1:"},
        {"1\n", "line 1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseInputScript(c.text, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(InputScript, FormattedEventsParseBackToThemselves) {
    // Listed in rising frame order, because the parser orders by frame and the loop below compares
    // by index.
    const InputEvent events[] = {
        InputEvent::at(0, InputEvent::Kind::Down, {154.25f, 552.75f}),
        InputEvent::at(17, InputEvent::Kind::Move, {0, 1024}),
        InputEvent::at(18, InputEvent::Kind::Up, {768, 0}),
        InputEvent::at(19, InputEvent::Kind::Cancel, {1.5f, 2.5f}),
        InputEvent::at(20, InputEvent::Kind::Down, {10, 20}, 1),
        InputEvent::at(21, InputEvent::Kind::Move, {10, 40}, platform::kMaxFinger),
        InputEvent::at(400, InputEvent::Kind::Back, {})};
    std::string text;
    for (const auto& e : events) text += platform::formatInputEvent(e) + "\n";
    // The first finger is left out, so a one-finger script reads as always.
    EXPECT_EQ(platform::formatInputEvent(events[0]), "0 down 154.25 552.75");
    EXPECT_EQ(platform::formatInputEvent(events[4]), "20 down 10.00 20.00 1");
    std::string error;
    auto s = parseInputScript(text, error);
    ASSERT_TRUE(s) << error;
    ASSERT_EQ(s->events.size(), std::size(events));
    for (std::size_t i = 0; i < std::size(events); ++i) {
        EXPECT_EQ(s->events[i].frame, events[i].frame);
        EXPECT_EQ(s->events[i].kind, events[i].kind);
        EXPECT_EQ(s->events[i].finger, events[i].finger);
        // Positions are written with two decimals, so rounding can move one by up to half of 0.01.
        EXPECT_NEAR(s->events[i].position.x, events[i].position.x, 0.005);
        EXPECT_NEAR(s->events[i].position.y, events[i].position.y, 0.005);
    }
}

// A path given as a script that is no script file is refused at once:
// never read for ever, never blocked on, never held in memory whole.
TEST(InputScript, OnlyARegularFileOfBoundedSizeIsLoaded) {
    const auto dir = testing_support::makeTempDir();
    testing_support::makeUnfitFile(dir / "fifo", "fifo");
    testing_support::makeUnfitFile(dir / "zero", "link to /dev/zero");
    // Sparse: as large as it says, without the disk it would take.
    std::ofstream(dir / "huge").close();
    // One byte over the limit is the smallest size that must be refused.
    std::filesystem::resize_file(dir / "huge", platform::kMaxScriptBytes + 1);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // it is loaded.
    std::ofstream(dir / "fits") << "1 back\n";
    // A size check alone would not do: /dev/zero reports a size of 0 yet never ends, and opening a
    // FIFO for reading normally blocks until a writer comes. A link is judged by what it points
    // to.
    struct Case {
        std::filesystem::path path;
        const char* problem;  // empty: loads
    } cases[] = {
        {"/dev/zero", "is not a regular file"},
        {dir / "fifo", "is not a regular file"},
        {dir / "zero", "is not a regular file"},
        {dir / "huge", "is larger than 64 MiB"},
        {dir, "is a folder, not a file"},
        {dir / "missing", "cannot be read"},
        {dir / "fits", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        const auto script = platform::loadInputScript(c.path.string(), error);
        EXPECT_EQ(script.has_value(), *c.problem == 0);
        // An empty problem is found at 0 in any text, so this line holds for a script that loads
        // as well.
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
