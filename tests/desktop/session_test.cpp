// The real game in a desktop session on SDL's offscreen driver: input is
// pushed as SDL events between frames, as a window system would deliver it.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "engine/assets/file_utils.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/director/frame_clock.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/services/audio.h"
#include "engine/services/key_value_store.h"
#include "platform/headless/headless_runtime.h"
#include "platform/input_script.h"
#include "platform/sdl/desktop_session.h"
#include "platform/sdl/screenshot.h"
#include "state/game_state.h"
#include "tests/desktop/image_diff.h"
#include "tests/support/game_test.h"

namespace {

namespace fs = std::filesystem;
using engine::Director;
using platform::sdl::DesktopOptions;
using platform::sdl::DesktopSession;

std::string screenName() {
    auto* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty())
        return "none";
    return scene->getChildren().front()->typeName();
}

engine::Sprite* findSprite(engine::Node* node, const std::string& file) {
    if (auto* s = dynamic_cast<engine::Sprite*>(node); s && s->getFileName() == file)
        return s;
    for (const auto& child : node->getChildren()) {
        if (auto* found = findSprite(child.get(), file))
            return found;
    }
    return nullptr;
}

// Everything a replay must reproduce, node by node in tree order.
void describe(const engine::Node* node, int depth, std::ostringstream& out) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    out << depth << ' ' << node->typeName() << ' ' << (sprite ? sprite->getFileName() : "")
        << " pos=" << node->getPositionX() << ',' << node->getPositionY()
        << " opacity=" << int{node->getOpacity()} << " scale=" << node->getScaleX() << ','
        << node->getScaleY() << " rot=" << node->getRotation() << " z=" << node->getLocalZOrder()
        << " visible=" << node->isVisible() << " actions=" << node->getNumberOfRunningActions()
        << '\n';
    for (const auto& child : node->getChildren()) describe(child.get(), depth + 1, out);
}

std::string describeScene() {
    std::ostringstream out;
    if (auto* scene = Director::getInstance()->getRunningScene())
        describe(scene, 0, out);
    return out.str();
}

class DesktopSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        resetGameState();
        engine::resetWarnings();
        dir = testing_support::makeTempDir();
        engine::FileUtils::getInstance().setAssetRoot(testing_support::assetDir());
        options.assetDir = testing_support::assetDir();
        options.storePath = dir / "settings.kv";
        options.offscreen = true;
    }
    void TearDown() override {
        session.reset();
        app.reset();
        Director::destroyInstance();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void start() {
        app = std::make_unique<GameApplication>();
        session = std::make_unique<DesktopSession>(*app, options);
        ASSERT_TRUE(session->ok()) << session->error();
    }
    // A fresh process, as far as the game can tell.
    void restart() {
        session.reset();
        app.reset();
        Director::destroyInstance();
        resetGameState();
        start();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(session->runFrame()) << "frame " << i;
    }
    // Window coordinates of a design point.
    SDL_Point windowPoint(engine::Vec2 design) const {
        const engine::Vec2 view = Director::getInstance()->convertToUI(design);
        const auto g = session->geometry();
        const float x = view.x + static_cast<float>(g.pictureX);
        const float y = view.y + static_cast<float>(g.pictureY);
        return {
            static_cast<int>(x * static_cast<float>(g.windowW) / static_cast<float>(g.drawableW)),
            static_cast<int>(y * static_cast<float>(g.windowH) / static_cast<float>(g.drawableH))};
    }
    void push(Uint32 type, SDL_Point p, Uint32 buttonState = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = p.x;
            e.motion.y = p.y;
            e.motion.state = buttonState;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Clicks the middle of the sprite showing `file`, with a small wobble
    // while the button is down (a real click rarely stands still).
    void click(const std::string& file) {
        engine::Sprite* s = findSprite(Director::getInstance()->getRunningScene(), file);
        ASSERT_NE(s, nullptr) << file << " on " << screenName();
        const engine::Size size = s->getContentSize();
        const SDL_Point p = windowPoint(s->convertToWorldSpace({size.width / 2, size.height / 2}));
        push(SDL_MOUSEBUTTONDOWN, p);
        frames(1);
        push(SDL_MOUSEMOTION, {p.x + 1, p.y}, SDL_BUTTON_LMASK);
        frames(1);
        push(SDL_MOUSEBUTTONUP, {p.x + 1, p.y});
        frames(1);
    }

    // The window resized by its user: the session hears of it before the
    // next frame.
    void resize(int w, int h) {
        SDL_SetWindowSize(session->window(), w, h);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // The picture of the next frame, drawn into a target of the window's
    // size (an offscreen window's own buffer keeps the size it opened at).
    desktop_test::Image nextPicture(int w, int h) {
        platform::sdl::OffscreenTarget target(w, h);
        EXPECT_TRUE(target.isComplete());
        session->invalidatePicture();  // a new target holds no picture yet
        frames(1);
        return {w, h, target.readPixels()};
    }

    void pushBackKey() {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = SDLK_ESCAPE;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    bool exitPopupOpen() {
        auto* popup = findSprite(Director::getInstance()->getRunningScene(), "Exit_Popup.png");
        return popup && popup->getParent()->getPosition() == engine::Vec2{0, 0};
    }

    fs::path dir;
    DesktopOptions options;
    std::unique_ptr<GameApplication> app;
    std::unique_ptr<DesktopSession> session;
};

TEST_F(DesktopSessionTest, ARecordedSessionReplaysToTheSameState) {
    const fs::path script = dir / "session.txt";
    options.recordPath = script;
    start();
    frames(150);  // the main screen listens after 2 s
    EXPECT_EQ(screenName(), "Main_screen");
    click("PlayBtn.png");
    frames(60);
    EXPECT_EQ(screenName(), "Level_screen");
    frames(90);
    const std::uint64_t total = session->frame();
    const std::string recorded = describeScene();
    session.reset();  // the recording takes its name, whole, as the session ends

    const std::string text = testing_support::readTextFile(script);
    EXPECT_NE(text.find("150 down "), std::string::npos) << text;
    EXPECT_NE(text.find("151 move "), std::string::npos) << text;
    EXPECT_NE(text.find("152 up "), std::string::npos) << text;

    options.recordPath.reset();
    std::string error;
    options.replay = platform::loadInputScript(script.string(), error);
    ASSERT_TRUE(options.replay) << error;
    options.frames = total - 153;  // the script's last event is in frame 152
    restart();
    while (session->runFrame()) {
    }
    EXPECT_EQ(session->frame(), total);
    EXPECT_EQ(screenName(), "Level_screen");
    EXPECT_EQ(describeScene(), recorded);
}

TEST_F(DesktopSessionTest, ADesktopRecordingReplaysHeadlessToTheSameState) {
    // A bug report is a recording: it must play the same on the headless
    // runtime, whose view is 768 × 1024 rather than the window's size.
    const fs::path script = dir / "session.txt";
    options.recordPath = script;
    start();
    frames(150);
    click("PlayBtn.png");
    frames(150);
    ASSERT_EQ(screenName(), "Level_screen");
    const std::uint64_t total = session->frame();
    const std::string recorded = describeScene();
    session.reset();
    app.reset();
    Director::destroyInstance();
    resetGameState();

    std::string error;
    const auto events = platform::loadInputScript(script.string(), error);
    ASSERT_TRUE(events) << error;
    platform::HeadlessOptions headless;
    headless.assetDir = testing_support::assetDir();
    platform::HeadlessRuntime runtime(headless);
    GameApplication game;
    runtime.launch(game);
    runtime.play(*events);
    runtime.runFrames(total);
    EXPECT_EQ(runtime.screenName(), "Level_screen");
    EXPECT_EQ(describeScene(), recorded);
}

TEST_F(DesktopSessionTest, MenusDrawInAFewCallsAFrame) {
    start();
    std::size_t mainMax = 0, levelMax = 0;
    for (int i = 0; i < 240; ++i) {
        frames(1);
        mainMax = std::max(mainMax, session->rendererStats().drawCalls);
    }
    const auto mainSettled = session->rendererStats();
    EXPECT_EQ(screenName(), "Main_screen");
    click("PlayBtn.png");
    for (int i = 0; i < 300; ++i) {
        frames(1);
        const std::string name = screenName();
        std::size_t& slot = name == "Level_screen" ? levelMax : mainMax;
        slot = std::max(slot, session->rendererStats().drawCalls);
    }
    const auto levelSettled = session->rendererStats();
    EXPECT_EQ(screenName(), "Level_screen");
    std::cout << "draw calls: Main_screen " << mainSettled.drawCalls << " (" << mainSettled.quads
              << " quads, most in any frame " << mainMax << "), Level_screen "
              << levelSettled.drawCalls << " (" << levelSettled.quads << " quads, most " << levelMax
              << "), texture pages " << levelSettled.pages << "\n";
    RecordProperty("main_screen_draw_calls", static_cast<int>(mainSettled.drawCalls));
    RecordProperty("level_screen_draw_calls", static_cast<int>(levelSettled.drawCalls));
    EXPECT_LE(mainMax, 8u);
    EXPECT_LE(levelMax, 8u);
    EXPECT_GT(mainSettled.quads, 5u);
    EXPECT_GT(levelSettled.quads, 5u);
}

TEST_F(DesktopSessionTest, EveryScreenATileLeadsToDrawsInAtMostEightCalls) {
    // Rooms join room selection as they are built; a tile whose room is
    // not there yet leaves room selection running, which is measured too.
    const char* tiles[] = {"Level_1.png", "Level_2.png",        "Level_3.png",
                           "Level_4.png", "Level_Flower_1.png", "Level_Flower_2.png"};
    std::map<std::string, std::size_t> most;
    for (const char* tile : tiles) {
        SCOPED_TRACE(tile);
        restart();
        frames(150);
        click("PlayBtn.png");
        frames(60 + 150);
        ASSERT_EQ(screenName(), "Level_screen");
        click(tile);
        for (int i = 0; i < 240; ++i) {
            frames(1);
            std::size_t& m = most[screenName()];
            m = std::max(m, session->rendererStats().drawCalls);
            std::cout << screenName() << " calls=" << session->rendererStats().drawCalls
                      << " pages=" << session->rendererStats().pages
                      << " quads=" << session->rendererStats().quads
                      << " repacks=" << session->rendererStats().repacks << "\n";
        }
    }
    std::cout << "most draw calls in a frame:";
    for (const auto& [screen, calls] : most) {
        std::cout << ' ' << screen << '=' << calls;
        EXPECT_LE(calls, 8u) << screen;
    }
    std::cout << '\n';
}

TEST_F(DesktopSessionTest, PicturesDrawnOnlyWhereTheyChangedAreThePicturesDrawnWhole) {
    // A child's way through: the main screen swaying and dusting, its
    // play button, room selection settling, a room with its hint hand.
    // Every few frames the picture as drawn (only what changed, over what
    // the window kept) is read back, then the same frame is drawn whole
    // and read back: the two must be the same, byte for byte.
    start();
    const auto g = session->geometry();
    const auto readBack = [&] {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(g.drawableW) * g.drawableH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, g.drawableW, g.drawableH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    int checked = 0, partial = 0, severalRects = 0;
    double leastRedrawn = 1;
    const auto play = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_NO_FATAL_FAILURE(frames(1));
            const double redrawn = session->rendererStats().redrawn;
            if (redrawn < 1) {
                ++partial;
                severalRects += session->rendererStats().redrawnRects > 1;
                leastRedrawn = std::min(leastRedrawn, redrawn);
            }
            if (i % 3 != 0)
                continue;
            const std::vector<std::uint8_t> asDrawn = readBack();
            session->renderer().setTargetAge(0);
            Director::getInstance()->drawScene();
            const std::vector<std::uint8_t> whole = readBack();
            ++checked;
            if (asDrawn != whole) {
                std::size_t differ = 0, first = 0;
                for (std::size_t k = 0; k < whole.size(); k += 4) {
                    if (std::memcmp(&asDrawn[k], &whole[k], 4) != 0 && differ++ == 0)
                        first = k / 4;
                }
                FAIL() << screenName() << " frame " << session->frame() << ": " << differ
                       << " pixels differ from the picture drawn whole, the first at ("
                       << first % static_cast<std::size_t>(g.drawableW) << ", "
                       << first / static_cast<std::size_t>(g.drawableW) << " from the bottom)";
            }
        }
    };
    ASSERT_NO_FATAL_FAILURE(play(240));
    ASSERT_EQ(screenName(), "Main_screen");
    click("PlayBtn.png");
    ASSERT_NO_FATAL_FAILURE(play(210));
    ASSERT_EQ(screenName(), "Level_screen");
    click("Level_1.png");
    ASSERT_NO_FATAL_FAILURE(play(420));
    EXPECT_NE(screenName(), "Level_screen");
    std::cout << "back buffer " << session->backBufferMethod() << ": " << checked
              << " pictures compared, " << partial << " drawn in part (" << severalRects
              << " in several rectangles), the least " << leastRedrawn * 100
              << "% of the picture\n";
    EXPECT_GT(checked, 250);
    EXPECT_GT(partial, 100) << "the offscreen window's single buffer keeps its picture: most "
                               "animated frames draw only what changed";
    EXPECT_GT(severalRects, 20) << "the title's sway and the dust apart";
}

TEST_F(DesktopSessionTest, AResizedWindowKeepsTouchesOnTheirDesignPoints) {
    start();
    frames(1);
    SDL_SetWindowSize(session->window(), 300, 500);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&e);
    frames(1);
    const engine::Size frame = Director::getInstance()->getOpenGLView()->getFrameSize();
    EXPECT_EQ(frame, (engine::Size{300, 500}));
    EXPECT_EQ(Director::getInstance()->getWinSize(), (engine::Size{768, 1024}));
    // The window's bottom-right corner is still the design area's.
    const engine::Vec2 corner = Director::getInstance()->convertToGL({300, 500});
    EXPECT_FLOAT_EQ(corner.x, 768);
    EXPECT_FLOAT_EQ(corner.y, 0);
}

TEST_F(DesktopSessionTest, TheBackKeyOnTheMainScreenOpensTheExitPopup) {
    // The shipped session, not a bridge installed by the test: no closes
    // the popup, yes ends the run with status 0.
    start();
    frames(150);  // the main screen listens after 2 s
    ASSERT_EQ(screenName(), "Main_screen");
    pushBackKey();
    frames(2);
    ASSERT_TRUE(exitPopupOpen());
    click("Exit_No.png");
    EXPECT_FALSE(exitPopupOpen());

    pushBackKey();
    frames(2);
    ASSERT_TRUE(exitPopupOpen());
    auto* yes = findSprite(Director::getInstance()->getRunningScene(), "Exit_Yes.png");
    ASSERT_NE(yes, nullptr);
    const engine::Size size = yes->getContentSize();
    push(SDL_MOUSEBUTTONDOWN,
         windowPoint(yes->convertToWorldSpace({size.width / 2, size.height / 2})));
    int more = 0;
    while (session->runFrame()) ASSERT_LT(++more, 10) << "the run did not end";
    EXPECT_EQ(session->exitStatus(), 0);
}

TEST_F(DesktopSessionTest, TheGameRunsAtSixtyStepsASecondWhateverTheSwapDoes) {
    // The offscreen swap returns at once, like a driver that ignores vsync.
    // Each frame the injected clock moves on by 1 ms; idling moves it on by
    // what was asked (a real sleep) in the second case, not at all in the
    // first (a busy host).
    for (const bool sleeps : {false, true}) {
        SCOPED_TRACE(sleeps ? "idle sleeps" : "idle returns at once");
        engine::VirtualFrameClock clock;
        options.clock = &clock;
        options.wait = [&](double seconds) {
            if (sleeps)
                clock.advance(seconds);
        };
        restart();
        int calls = 0;
        while (clock.now() < 10.0) {
            ASSERT_TRUE(session->runFrame());
            clock.advance(0.001);
            ++calls;
        }
        EXPECT_NEAR(static_cast<double>(session->frame()), 600, 2) << calls << " host frames";
        EXPECT_NEAR(static_cast<double>(session->presented()), 600, 2);
        options.clock = nullptr;
        options.wait = nullptr;
    }
}

TEST_F(DesktopSessionTest, AStallIsCaughtUpByAFewStepsOnly) {
    engine::VirtualFrameClock clock;
    options.clock = &clock;
    options.wait = [](double) {};
    start();
    frames(1);
    const std::uint64_t before = session->frame();
    clock.advance(5.0);  // a debugger, a swapped-out machine
    frames(1);
    EXPECT_LE(session->frame() - before, 5u);
    EXPECT_GE(session->frame() - before, 1u);
    options.clock = nullptr;
    options.wait = nullptr;
}

TEST_F(DesktopSessionTest, AWideWindowShowsTheGameAtItsShapeAndIgnoresTheBorder) {
    // 1200 × 700: the picture is 420 × 700 in the middle; the design area
    // is exactly as it is, inside it.
    const fs::path script = dir / "session.txt";
    options.size = std::pair{1200, 700};
    options.recordPath = script;
    start();
    frames(150);
    const auto g = session->geometry();
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), (engine::Size{420, 700}));
    EXPECT_EQ(Director::getInstance()->getWinSize(), (engine::Size{768, 1024}));
    EXPECT_EQ(g.pictureX * g.windowW / g.drawableW, 390);
    // A click left of the picture, level with the play button, is no touch.
    const SDL_Point play = windowPoint({154, 512 + (560 - 512) * 0.85f});
    push(SDL_MOUSEBUTTONDOWN, {play.x - 300, play.y});
    frames(1);
    push(SDL_MOUSEBUTTONUP, {play.x - 300, play.y});
    frames(1);
    // The picture itself still answers.
    click("SoundOnBtn.png");
    EXPECT_EQ(sound, 0);
    session.reset();
    const std::string text = testing_support::readTextFile(script);
    EXPECT_EQ(text.find(" down "), text.rfind(" down ")) << "only the sound button's click\n"
                                                         << text;
}

TEST_F(DesktopSessionTest, ATallWindowDrawsFromTheTwiceAsDenseContentAtTheSameLayout) {
    struct Case {
        int w, h;
        int scale;
    } cases[] = {{1296, 2160, 2}, {768, 1280, 1}, {1152, 1920, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        options.size = std::pair{c.w, c.h};
        restart();
        frames(2);
        EXPECT_EQ(Director::getInstance()->getTextureCache()->getContentScale(), c.scale);
        auto* bg = findSprite(Director::getInstance()->getRunningScene(), "MainScreen_BG.png");
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(bg->getContentSize(), (engine::Size{768, 1280}));
        EXPECT_EQ(bg->getTexture()->getPixelsWide(), 768 * c.scale);
    }
}

TEST_F(DesktopSessionTest, ResizingAcrossTheDensityThresholdDrawsAsAWindowOpenedAtTheNewSize) {
    // The main screen at 4 s, in a window resized across the 2x threshold
    // after 2 s (or within it), against the same screen in a window opened
    // at the new size, by the same GL: alike to the pixel, but for a few
    // shades. A picture read with another density's crop shows streaks,
    // blocks and slivers over a few thousand pixels only, which the image
    // tests' tolerance for another Mesa would let pass. At 768 x 1280 the
    // picture is also the committed reference, within that tolerance.
    struct Case {
        int fromW, fromH, toW, toH;
        int fromScale, toScale;
        const char* reference;  // under tests/desktop/reference, or none
    } cases[] = {
        {1272, 2120, 900, 1500, 2, 1, nullptr},
        {1272, 2120, 768, 1280, 2, 1, "main_screen.png"},
        {768, 1280, 1296, 2160, 1, 2, nullptr},
        {1296, 2160, 1272, 2120, 2, 2, nullptr},  // the density stays: nothing is read again
    };
    desktop_test::Thresholds sameGl;
    sameGl.maxMeanAbs = 0.05;
    sameGl.minWithin = 0.9999;
    const auto expectAlike = [](const desktop_test::Image& actual,
                                const desktop_test::Image& expected,
                                const desktop_test::Thresholds& t, const char* what) {
        const auto d = desktop_test::compareImages(actual, expected, t.tolerance);
        EXPECT_TRUE(desktop_test::acceptable(d, t))
            << what << ": mean difference " << d.meanAbs[0] << ", " << d.meanAbs[1] << ", "
            << d.meanAbs[2] << "; " << d.fractionWithin * 100 << " % of pixels alike";
        return desktop_test::acceptable(d, t);
    };
    constexpr int kFrames = 240, kResizeAt = 120;
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.toW) + "x" + std::to_string(c.toH);
        const std::string name =
            std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + size;
        SCOPED_TRACE(name);
        options.size = std::pair{c.toW, c.toH};
        restart();
        frames(kFrames - 1);
        const desktop_test::Image opened = nextPicture(c.toW, c.toH);

        options.size = std::pair{c.fromW, c.fromH};
        restart();
        engine::TextureCache* cache = Director::getInstance()->getTextureCache();
        frames(kResizeAt);
        ASSERT_EQ(cache->getContentScale(), c.fromScale);
        const std::size_t beforeSwitch = cache->decodedCount();
        resize(c.toW, c.toH);
        frames(1);
        ASSERT_EQ(cache->getContentScale(), c.toScale);
        // Once switched, frames read nothing more from the files.
        const std::size_t settled = cache->decodedCount();
        frames(kFrames - kResizeAt - 2);
        EXPECT_EQ(cache->decodedCount(), settled);
        std::cout << name << ": " << settled - beforeSwitch << " decodes in the switch's frame ("
                  << cache->size() << " images), none in the " << kFrames - kResizeAt - 2
                  << " after; texture pages " << session->rendererStats().pages << ", draw calls "
                  << session->rendererStats().drawCalls << "\n";
        if (c.fromScale == c.toScale) {
            EXPECT_EQ(settled, beforeSwitch);
        }
        const desktop_test::Image actual = nextPicture(c.toW, c.toH);
        ASSERT_EQ(session->frame(), static_cast<std::uint64_t>(kFrames));
        EXPECT_EQ(screenName(), "Main_screen");
        bool alike = expectAlike(actual, opened, sameGl, "against a window opened at this size");
        if (c.reference) {
            std::string error;
            const auto ref = desktop_test::loadPng(
                fs::path(GLINTVALE_SOURCE_DIR) / "tests/desktop/reference" / c.reference, error);
            ASSERT_TRUE(ref) << error;
            alike = expectAlike(actual, *ref, desktop_test::Thresholds{}, c.reference) && alike;
        }
        if (!alike) {
            // Kept for a look beside the build's other pictures.
            std::string error;
            platform::sdl::writePng(fs::path(GLINTVALE_BINARY_DIR) / "tests/desktop" /
                                        ("resized_from_" + std::to_string(c.fromW) + "x" +
                                         std::to_string(c.fromH) + "_to_" + size + ".png"),
                                    actual.width, actual.height, actual.rgba, error);
        }
    }
}

TEST_F(DesktopSessionTest, AnUnwritableRecordingStopsTheStartWithAReason) {
    options.recordPath = dir / "no-such-folder" / "session.txt";
    app = std::make_unique<GameApplication>();
    session = std::make_unique<DesktopSession>(*app, options);
    EXPECT_FALSE(session->ok());
    EXPECT_NE(session->error().find("session.txt"), std::string::npos) << session->error();
    EXPECT_FALSE(session->runFrame());
}

TEST_F(DesktopSessionTest, MinimiseAndRestoreGoThroughTheApplication) {
    start();
    frames(2);
    auto* audio = Director::getInstance()->getAudio();
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.15f);
    const std::uint64_t before = Director::getInstance()->getTotalFrames();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    frames(1);
    EXPECT_FALSE(session->inBackground());
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    // Back with sound on: full volume, not the launch volume.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), before + 1);
}

TEST_F(DesktopSessionTest, TheRunEndsOnQuitExitRequestOrFrameLimit) {
    struct Case {
        const char* name;
        int exitStatus;  // -1: push SDL_QUIT; -2: frame limit; else requestExit(status)
        int expectedStatus;
    };
    const Case cases[] = {
        {"window closed", -1, 0}, {"exit requested", 4, 4}, {"frame limit", -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.exitStatus == -2)
            options.frames = 5;
        restart();
        frames(1);
        if (c.exitStatus == -1) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        } else if (c.exitStatus >= 0) {
            Director::getInstance()->getPlatformServices()->requestExit(c.exitStatus);
        }
        while (session->runFrame()) {
        }
        EXPECT_EQ(session->exitStatus(), c.expectedStatus);
        if (c.exitStatus == -2) {
            EXPECT_EQ(session->frame(), 5u);
        }
        // The launch defaults were flushed to the store on the way out.
        engine::KeyValueStore reread(options.storePath);
        EXPECT_TRUE(reread.hasKey("isRequestedHint"));
        options.frames.reset();
        fs::remove(options.storePath);
    }
}

TEST_F(DesktopSessionTest, AScreenshotIsTheDesignWidthAtThreeToFive) {
    options.screenshotPath = dir / "shot.png";
    options.screenshotAfter = 0.5;
    start();
    int n = 0;
    while (session->runFrame()) ++n;
    EXPECT_EQ(session->exitStatus(), 0);
    EXPECT_EQ(session->frame(), 30u);
    std::ifstream png(*options.screenshotPath, std::ios::binary);
    ASSERT_TRUE(png);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    const auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 768);
    EXPECT_EQ(be32(20), 1280);
}

// A run that was to end in a picture but ended first (a frame limit, the
// game asking to exit) failed: status 1, and no file pretends otherwise.
TEST_F(DesktopSessionTest, AScreenshotRunThatEndsBeforeItsPictureFails) {
    options.screenshotPath = dir / "shot.png";
    options.screenshotAfter = 5;
    for (const bool exitAsked : {false, true}) {
        SCOPED_TRACE(exitAsked ? "exit asked" : "frame limit");
        options.frames = exitAsked ? std::nullopt : std::optional<std::uint64_t>(10);
        restart();
        if (exitAsked)
            Director::getInstance()->getPlatformServices()->requestExit(0);
        while (session->runFrame()) {
        }
        EXPECT_LT(session->frame(), 300u);
        EXPECT_EQ(session->exitStatus(), 1);
        EXPECT_FALSE(fs::exists(*options.screenshotPath));
    }
}

}  // namespace

TEST_F(DesktopSessionTest, AStillScreenPresentsNothingUntilTheWindowNeedsItsPictureAgain) {
    start();
    frames(2);
    auto* still = engine::Scene::create();
    still->addChild(engine::Sprite::create("Arrow.png"));
    Director::getInstance()->replaceScene(still);
    frames(1);
    const std::uint64_t shown = session->presented();
    frames(30);
    EXPECT_EQ(session->presented(), shown) << "nothing changed: nothing drawn or presented";
    EXPECT_EQ(session->frame(), 33u) << "the steps still ran";
    struct Case {
        const char* what;
        Uint8 event;
    } cases[] = {{"exposed", SDL_WINDOWEVENT_EXPOSED},
                 {"resized", SDL_WINDOWEVENT_SIZE_CHANGED},
                 {"restored", SDL_WINDOWEVENT_RESTORED},
                 {"shown", SDL_WINDOWEVENT_SHOWN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = session->presented();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        frames(5);
        EXPECT_EQ(session->presented(), before + 1);
    }
}
