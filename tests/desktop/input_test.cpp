// Desktop input: SDL events to script events, and scripts played back frame
// by frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/director/gl_view.h"
#include "platform/input_session.h"
#include "platform/sdl/input_translator.h"

namespace {

using platform::InputEvent;
using platform::sdl::InputTranslator;
using platform::sdl::ViewGeometry;
using Kind = InputEvent::Kind;

// Coordinates are window points from the top-left corner, as SDL reports them. A `which` of 0
// stands for a real mouse; passing SDL_TOUCH_MOUSEID makes the event look like the mouse copy SDL
// synthesises from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// `state` is the mask of buttons held during the motion, so it takes SDL_BUTTON_LMASK and not the
// button number SDL_BUTTON_LEFT; 0 means hovering.
SDL_Event mouseMotion(int x, int y, Uint32 state, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    e.motion.which = which;
    return e;
}

// Unlike the mouse helpers, x and y are fractions of the window, 0 to 1 from the top-left, so
// (0.5, 0.5) is the centre whatever the window size.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero `repeat` marks a key event generated by holding the key down.
SDL_Event keyUp(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// SDL gives every window event the same type; what happened is told by the second field,
// `window.event`.
SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// y counts up from the bottom here, the opposite of the SDL events above. Mouse cases leave
// `finger` out because the mouse is expected as finger 0.
struct Expect {
    Kind kind;
    float x, y;      // design units
    int finger = 0;  // the script's finger number
};

// `expected` is the whole output of all the events joined in order, so an empty list demands that
// nothing at all comes out.
struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<Expect> expected;
};

// A 384 × 512 window over the 768 × 1024 design area: one window point is
// two design units; origin flips from top-left to bottom-left.
class InputTranslatorTest : public ::testing::Test {
  protected:
    // The fixture keeps its own reference to the view, so the raw pointer stays valid through the
    // test body; TearDown gives it back before draining the pool.
    void SetUp() override {
        view = engine::GLView::createHeadless({384, 512});
        view->retain();
        view->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::ExactFit);
    }
    void TearDown() override {
        view->release();
        engine::AutoreleasePool::current().drain();
    }

    // Feeds the events through one translator, each in a frame of its own, and joins the results.
    // The translator is the caller's, so touches carry over from event to event and the caller can
    // ask about its state afterwards. The default geometry has equal window and drawable sizes,
    // meaning no high-DPI scaling.
    std::vector<InputEvent> run(InputTranslator& t, const std::vector<SDL_Event>& events,
                                ViewGeometry g = {384, 512, 384, 512}) {
        std::vector<InputEvent> out;
        std::uint64_t frame = 0;
        for (const SDL_Event& e : events) {
            // One SDL event can give none, one or several script events: losing focus with two
            // fingers down gives two Cancels, both with this frame number.
            for (const InputEvent& ev : t.translate(e, g, *view, frame)) out.push_back(ev);
            ++frame;
        }
        return out;
    }
    engine::GLView* view = nullptr;
};

TEST_F(InputTranslatorTest, DeviceInputBecomesOneFingerAndTheBackKey) {
    const Uint32 L = SDL_BUTTON_LMASK;
    // Mouse example: (10, 20) in points becomes x = 10 * 2 = 20 and y = (512 - 20) * 2 = 984.
    // Finger example: (0.1, 0.1) becomes x = 0.1 * 768 = 76.8 and y = (1 - 0.1) * 1024 = 921.6.
    // Finger numbers are the lowest free ones, not SDL's ids: with 7 and 8 down as 0 and 1,
    // lifting 7 frees 0 for finger 9, and 7 coming back gets 2. After a Cancel the touch is over,
    // so the later release of the same finger or button must give nothing.
    const std::vector<Case> cases = {
        {"mouse click and drag",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(30, 40, L),
          mouseButton(SDL_MOUSEBUTTONUP, 50, 60)},
         {{Kind::Down, 20, 984}, {Kind::Move, 60, 944}, {Kind::Up, 100, 904}}},
        {"hovering is not touching",
         {mouseMotion(30, 40, 0), mouseButton(SDL_MOUSEBUTTONUP, 50, 60)},
         {}},
        {"right button is not a finger",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), mouseMotion(30, 40, L)},
         {}},
        {"mouse copies of touches are ignored",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {}},
        {"every finger is passed on, numbered in the order they went down",
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
          finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), finger(SDL_FINGERMOTION, 7, 0.25f, 0.75f),
          finger(SDL_FINGERUP, 8, 0.2f, 0.2f), finger(SDL_FINGERUP, 7, 0.25f, 0.75f)},
         {{Kind::Down, 384, 512, 0},
          {Kind::Down, 76.8f, 921.6f, 1},
          {Kind::Move, 153.6f, 819.2f, 1},
          {Kind::Move, 192, 256, 0},
          {Kind::Up, 153.6f, 819.2f, 1},
          {Kind::Up, 192, 256, 0}}},
        {"a lifted finger's number is the next finger's",
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f),
          finger(SDL_FINGERUP, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),
          finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)},
         {{Kind::Down, 384, 512, 0},
          {Kind::Down, 384, 512, 1},
          {Kind::Up, 384, 512, 0},
          {Kind::Down, 384, 512, 0},
          {Kind::Down, 384, 512, 2}}},
        {"focus lost cancels every finger where it was",
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 8, 0.25f, 0.75f),
          windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), finger(SDL_FINGERUP, 8, 0.5f, 0.5f)},
         {{Kind::Down, 384, 512, 0},
          {Kind::Down, 192, 256, 1},
          {Kind::Cancel, 384, 512, 0},
          {Kind::Cancel, 192, 256, 1}}},
        {"a finger while the mouse is down is ignored",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
          mouseButton(SDL_MOUSEBUTTONUP, 10, 20)},
         {{Kind::Down, 20, 984}, {Kind::Up, 20, 984}}},
        {"mouse while a finger is down is ignored",
         {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
          finger(SDL_FINGERUP, 7, 0.5f, 0.5f)},
         {{Kind::Down, 384, 512}, {Kind::Up, 384, 512}}},
        {"focus lost mid-drag cancels where the finger was",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(30, 40, L),
          windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), mouseButton(SDL_MOUSEBUTTONUP, 50, 60)},
         {{Kind::Down, 20, 984}, {Kind::Move, 60, 944}, {Kind::Cancel, 60, 944}}},
        {"focus lost with no touch says nothing",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_MINIMIZED)},
         {}},
        {"minimising mid-drag cancels",
         {finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), windowEvent(SDL_WINDOWEVENT_MINIMIZED)},
         {{Kind::Down, 384, 512}, {Kind::Cancel, 384, 512}}},
        {"back key: Escape, Backspace, AC_BACK, on release, not repeats",
         {keyUp(SDLK_ESCAPE), keyUp(SDLK_BACKSPACE), keyUp(SDLK_AC_BACK), keyUp(SDLK_ESCAPE, 1),
          keyUp(SDLK_a), keyUp(SDLK_RETURN)},
         {{Kind::Back, 0, 0}, {Kind::Back, 0, 0}, {Kind::Back, 0, 0}}},
    };
    for (const Case& c : cases) {
        // A new translator for each case, because some cases end with fingers still down and those
        // would block or renumber the touches of the next one.
        InputTranslator t;
        const auto got = run(t, c.events);
        // Has to be an ASSERT: the loop below indexes `expected` by the length of `got`.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << c.name << " #" << i;
            // Back has no place on the screen; the zeros in its expected entries only fill the
            // fields.
            if (got[i].kind == Kind::Back)
                continue;
            EXPECT_EQ(got[i].finger, c.expected[i].finger) << c.name << " #" << i;
            // The margin leaves room for rounding to two decimals, at most 0.005, plus a little
            // float error.
            EXPECT_NEAR(got[i].position.x, c.expected[i].x, 0.006) << c.name << " #" << i;
            EXPECT_NEAR(got[i].position.y, c.expected[i].y, 0.006) << c.name << " #" << i;
        }
        // Left touching: some finger went down and was not lifted.
        int down = 0;
        // Each Down adds a finger and each Up or Cancel takes one away; Move and Back change
        // nothing. The case with the reused number has four Downs and one Up, so 3 remain and the
        // translator must still report a touch.
        for (const Expect& x : c.expected)
            down += x.kind == Kind::Down                             ? 1
                    : (x.kind == Kind::Up || x.kind == Kind::Cancel) ? -1
                                                                     : 0;
        EXPECT_EQ(t.isTouching(), down > 0) << c.name;
    }
}

TEST_F(InputTranslatorTest, HighDpiWindowPointsAreScaledToDrawablePixels) {
    // The window is 384 × 512 points but 768 × 1024 pixels; the view (and
    // so the frame size) is the drawable.
    view->setFrameSize({768, 1024});
    InputTranslator t;
    // Point (100, 100) is pixel (200, 200). The frame now matches the design area one to one, so x
    // stays 200 and y flips to 1024 - 200 = 824. Without the scaling the result would be (100,
    // 924).
    const auto got = run(t, {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100)}, {384, 512, 768, 1024});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0].position.x, 200, 0.006);
    EXPECT_NEAR(got[0].position.y, 824, 0.006);
}

TEST_F(InputTranslatorTest, EventsCarryTheFrameTheyArriveIn) {
    InputTranslator t;
    // `run` numbers frames by event, so the press is in frame 0 and Escape in frame 1. The button
    // is still held, which must not keep the back key from getting through.
    const auto got = run(t, {mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1), keyUp(SDLK_ESCAPE)});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame, 0u);
    EXPECT_EQ(got[1].frame, 1u);
}

TEST(ScriptRecordReplay, LiveEventsAreExactlyWhatTheirScriptLineReadsBack) {
    // A window pixel maps to a design point with many decimals; the game
    // must see the two-decimal value a recording keeps.
    InputEvent e;
    e.frame = 12;
    e.kind = Kind::Move;
    e.position = {123.456789f, 0.123456f};
    // Rounds the position to (123.46, 0.12) and leaves the frame alone.
    const InputEvent q = platform::quantise(e);
    std::string error;
    const auto script = platform::parseInputScript(platform::formatInputEvent(q) + "\n", error);
    ASSERT_TRUE(script) << error;
    // Exact equality on purpose: once rounded, a position must survive being written as text and
    // parsed again without changing a bit, and rounding it a second time must do nothing.
    // Otherwise a replay would drift from the live session.
    EXPECT_EQ(script->events[0].position, q.position);
    EXPECT_EQ(platform::quantise(q).position, q.position);
    EXPECT_NEAR(q.position.x, 123.46f, 1e-4);
    EXPECT_EQ(q.frame, 12u);
}

TEST(ScriptRecordReplay, RecorderWritesAScriptThePlayerReplaysByFrame) {
    // The process id keeps test processes running side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("glintvale-record-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope destroys the recorder before the file is read back.
        platform::ScriptRecorder rec;
        std::string error;
        ASSERT_TRUE(rec.open(path, "test session", error)) << error;
        // Two events share frame 0, and there are gaps before 5 and 9, so the player meets a
        // shared frame, an empty one and a skipped one.
        const InputEvent events[] = {
            InputEvent::at(0, Kind::Down, {1, 2}),
            InputEvent::at(0, Kind::Move, {3, 4}),
            InputEvent::at(5, Kind::Up, {3, 4}),
            InputEvent::at(9, Kind::Back, {0, 0}),
        };
        for (const auto& e : events) rec.record(e);
        rec.flush();
    }
    std::string error;
    auto script = platform::loadInputScript(path.string(), error);
    // Removed before the assertion, so a failed load does not leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(script) << error;
    platform::ScriptPlayer player(*script);
    EXPECT_EQ(player.lastFrame(), 9u);
    // `take` hands out each event once: these two do not come back in the later calls, which
    // return only what has become due since.
    EXPECT_EQ(player.take(0).size(), 2u);
    EXPECT_TRUE(player.take(4).empty());
    const auto late = player.take(7);  // frame 5's event is overdue: it comes now
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].kind, Kind::Up);
    EXPECT_FALSE(player.finished());
    EXPECT_EQ(player.take(9).size(), 1u);
    EXPECT_TRUE(player.finished());
}

TEST(ScriptRecordReplay, RecorderReportsAnUnwritablePath) {
    platform::ScriptRecorder rec;
    std::string error;
    // The missing parent directory makes this fail even for root, which a permission check would
    // not. The message has to name the file.
    EXPECT_FALSE(rec.open("/nonexistent-dir/for/sure/rec.txt", "", error));
    EXPECT_NE(error.find("rec.txt"), std::string::npos);
}

TEST(Letterbox, TheGamesShapeIsKeptInAWindowOfAnyShape) {
    struct Window {
        int w, h;
        // The first four values are fillers and are not compared.
        ViewGeometry want;  // picture x, y, w, h only
    } cases[] = {
        {1200, 700, {0, 0, 0, 0, 390, 0, 420, 700}},   // wide: borders left and right
        {600, 1000, {0, 0, 0, 0, 0, 0, 600, 1000}},    // exactly 3:5
        {600, 2000, {0, 0, 0, 0, 0, 500, 600, 1000}},  // tall: above and below
        {1, 1, {0, 0, 0, 0, 0, 0, 1, 1}},              // never empty
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The largest 3:5 picture that fits, centred. At 1200 × 700 the height limits it: 700 * 3
        // / 5 = 420 wide, with (1200 - 420) / 2 = 390 on each side. At 600 × 2000 the width does:
        // 600 * 5 / 3 = 1000 high, with 500 above and below. At 1 × 1 the width works out at 0.6
        // and must still come out as 1.
        const ViewGeometry g = platform::sdl::letterbox(c.w, c.h, c.w, c.h, 3, 5);
        EXPECT_EQ(g.pictureX, c.want.pictureX);
        EXPECT_EQ(g.pictureY, c.want.pictureY);
        EXPECT_EQ(g.pictureW, c.want.pictureW);
        EXPECT_EQ(g.pictureH, c.want.pictureH);
    }
}

TEST_F(InputTranslatorTest, TouchesOnTheBorderDoNothingAndADragOntoItStopsAtTheEdge) {
    // A 1200 × 700 window: the 420 × 700 picture starts at x = 390. The
    // view is the picture, 420 × 700 pixels over the design area.
    view->setFrameSize({420, 700});
    const ViewGeometry g = platform::sdl::letterbox(1200, 700, 1200, 700, 3, 5);
    const Uint32 L = SDL_BUTTON_LMASK;
    // The picture spans x = 390 to 810. A press at 600 is 210 of 420 pixels in, so 384 in design
    // units; the drag to 1100 is held at the right edge, 768. The finger at 0.99 * 1200 = 1188 is
    // outside. A press that begins on the border stays dead even when the pointer then moves into
    // the picture at 500.
    const std::vector<Case> cases = {
        {"a click on the border",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 350), mouseMotion(500, 350, L),
          mouseButton(SDL_MOUSEBUTTONUP, 500, 350)},
         {}},
        {"a finger on the border", {finger(SDL_FINGERDOWN, 1, 0.99f, 0.5f)}, {}},
        {"a drag from the picture onto the border",
         {mouseButton(SDL_MOUSEBUTTONDOWN, 600, 350), mouseMotion(1100, 350, L),
          mouseButton(SDL_MOUSEBUTTONUP, 1100, 350)},
         {{Kind::Down, 384, 512}, {Kind::Move, 768, 512}, {Kind::Up, 768, 512}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputTranslator t;
        const auto got = run(t, c.events, g);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << i;
            EXPECT_NEAR(got[i].position.x, c.expected[i].x, 0.01) << i;
            EXPECT_NEAR(got[i].position.y, c.expected[i].y, 0.01) << i;
        }
        // The drag is released over the border, and that Up must still arrive, or the finger would
        // stay down for good.
        EXPECT_FALSE(t.isTouching());
    }
}

}  // namespace
