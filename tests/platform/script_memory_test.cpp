// What loading the largest scripts costs in memory: the heap's peak while a
// script loads, counted by this binary's own operator new (a binary of its
// own, so no other test runs with it).
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "platform/input_script.h"
#include "tests/support/game_test.h"

namespace {
std::atomic<std::size_t> gLive{0}, gPeak{0};

void* counted(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const std::size_t live = gLive += malloc_usable_size(p);
    for (std::size_t peak = gPeak; live > peak && !gPeak.compare_exchange_weak(peak, live);) {
    }
    return p;
}
void uncounted(void* p) {
    if (p) {
        gLive -= malloc_usable_size(p);
        std::free(p);
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

namespace {

// The largest scripts the game accepts, written the cheapest way per event
// (a back key on every line) and as a recording writes them: the loader's
// peak stays under twice the file, whatever the file holds.
TEST(ScriptMemory, TheLargestScriptsPeakUnderTwiceTheirSize) {
    const auto dir = testing_support::makeTempDir();
    struct Case {
        const char* name;
        std::string line;
    } cases[] = {
        {"back keys", "0 back\n"},
        {"recorded moves", "2159999 move 383.57 512.26\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "script.txt";
        std::size_t size = 0;
        {
            std::ofstream out(path, std::ios::binary);
            std::string block;
            while (block.size() < (1u << 20)) block += c.line;
            const std::size_t lines = platform::kMaxScriptBytes / block.size();
            for (std::size_t i = 0; i < lines; ++i) out << block;
            size = lines * block.size();
        }
        std::string error;
        const std::size_t before = gLive;
        gPeak = before;
        const auto script = platform::loadInputScript(path.string(), error);
        ASSERT_TRUE(script) << error;
        const std::size_t peak = gPeak - before;
        std::cout << c.name << ": " << size / 1024 << " KiB file, " << script->events.size()
                  << " events, peak " << peak / 1024 << " KiB ("
                  << static_cast<double>(peak) / static_cast<double>(size) << "x)" << std::endl;
        EXPECT_EQ(script->events.size(), size / c.line.size());
        EXPECT_LT(peak, 2 * size);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
