/*
 * Sets up and takes down the engine or the whole game around each test, and turns taps and drags
 * in layer coordinates into screen touches. GameTest's SetUp only fills in the options; a test may
 * change them and must then call launch before using the helpers that reach through the runtime.
 * Each GameTest keeps its settings in its own temporary folder, which lasts across launches and
 * goes at teardown.
 */
#include "tests/support/game_test.h"

#include <sys/stat.h>

#include <fstream>
#include <random>

#include "state/game_state.h"

namespace testing_support {

std::filesystem::path assetDir() {
    return GLINTVALE_TEST_ASSET_DIR;
}

std::string readTextFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    // Opened at its end, the file gives its size as the position; a failed query gives -1 and ends
    // as empty text, like an empty file.
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    // Keeps only the bytes really read, in case the read came up short.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::filesystem::path makeTempDir() {
    std::random_device rd;
    for (;;) {
        auto dir =
            std::filesystem::temp_directory_path() / ("glintvale-test-" + std::to_string(rd()));
        std::error_code ec;
        // False for a name already taken, so another number is drawn and the folder returned is
        // always one made here.
        if (std::filesystem::create_directory(dir, ec))
            return dir;
    }
}

// The counter lives inside the returned function: 1, 2, 3 by default. A copy counts on separately
// from where it was copied.
std::function<std::uint64_t()> fixedSeeds(std::uint64_t first) {
    return [next = first]() mutable { return next++; };
}

// A failed assertion leaves only this function; the calling test runs on.
void makeUnfitFile(const std::filesystem::path& at, std::string_view kind) {
    if (kind == "fifo") {
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << at;
    } else if (kind == "link to /dev/zero") {
        std::filesystem::create_symlink("/dev/zero", at);
    } else {
        FAIL() << "no unfit file called " << kind;
    }
}

void EngineTest::SetUp() {
    resetGameState();
    engine::resetWarnings();
    platform::HeadlessOptions o;
    o.assetDir = assetDir();
    runtime = std::make_unique<platform::HeadlessRuntime>(o);
    scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
}

void EngineTest::TearDown() {
    runtime.reset();
}

void EngineTest::step(int frames) {
    // The count must not be negative, as the cast would turn -1 into a huge number of frames.
    runtime->runFrames(static_cast<std::uint64_t>(frames));
}

void GameTest::SetUp() {
    resetGameState();
    engine::resetWarnings();
    tempDir = makeTempDir();
    options.assetDir = assetDir();
    options.storePath = tempDir / "settings.kv";
    // Every run asks the same sums; a test of the real device sets none.
    options.randomSeeds = fixedSeeds();
}

// The runtime goes before the app it was launched with. The error code keeps a failed removal from
// throwing.
void GameTest::TearDown() {
    runtime.reset();
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
}

void GameTest::launch() {
    // A fresh process: the engine of an earlier launch goes first (its
    // runtime, going later, would end the new one's director).
    runtime.reset();
    app.reset();
    runtime = std::make_unique<platform::HeadlessRuntime>(options);
    app = std::make_unique<GameApplication>();
    runtime->launch(*app);
}

engine::Sprite* GameTest::sprite(const std::string& file) const {
    return runtime->findSprite(file);
}

// The null check comes before the tap, so a missing picture is reported by name along with the
// current screen.
void GameTest::tapSprite(const std::string& file) {
    engine::Sprite* s = sprite(file);
    ASSERT_NE(s, nullptr) << "no sprite shows \"" << file << "\" on " << screenName();
    runtime->tap(s);
}

void GameTest::tapLayerPoint(engine::Vec2 p) {
    runtime->tap(runtime->toScreen(p));
}

void GameTest::dragLayer(engine::Vec2 from, engine::Vec2 to, int moves) {
    runtime->drag(runtime->toScreen(from), runtime->toScreen(to), moves);
}

// Each wait outlasts what it waits for, such as 2.5 s for a main screen that listens after 2 s.
void GameTest::goToRoomSelection() {
    advance(2.5);
    tapSprite("PlayBtn.png");
    advance(1.1);
    ASSERT_EQ(screenName(), "Level_screen");
    advance(2.0);
}

bool touchOn() {
    return engine::Director::getInstance()->getEventDispatcher()->isEnabled();
}

// Looks at direct children only, in child order, and returns pointers the screen still owns.
std::vector<engine::ParticleSystem*> effects(engine::Node* screen, const std::string& file) {
    std::vector<engine::ParticleSystem*> out;
    for (const auto& child : screen->getChildren()) {
        auto* p = dynamic_cast<engine::ParticleSystem*>(child.get());
        if (p && p->getFileName() == file)
            out.push_back(p);
    }
    return out;
}

}  // namespace testing_support
