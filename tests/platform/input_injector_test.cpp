// Several fingers on the glass, one touch for the game: the first finger
// down plays, except a resting palm near the bottom edge, which gives the
// touch up to a finger that moves.
#include <cmath>
#include <string>
#include <vector>

#include "platform/input_injector.h"
#include "tests/support/game_test.h"

using namespace engine;
using platform::InputInjector;
using testing_support::EngineTest;

namespace {

// One finger's action, in design units.
struct Act {
    enum Kind { Down, Move, Up, Cancel } kind;
    // Must lie in 0 to kMaxFinger: the sweep after each case cancels only those, so a finger
    // beyond them would stay down into the next case.
    int finger;
    // y grows upward, so 40 is near the bottom edge and 600 far above it.
    Vec2 at;
};

struct Case {
    const char* name;
    std::vector<Act> acts;
    std::vector<std::string> seen;  // what the screen hears, "<phase> x,y"
};

// Records what a listener on a node in the scene hears while a list of acts goes through the
// runtime's touch calls, so the injector is judged by the touches it lets through.
class InputInjectorTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* screen = Node::create();
        scene->addChild(screen);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch* t, Event*) {
            note("began", t);
            // Claims the touch: a one-by-one listener that returns false here hears no move, end
            // or cancel for it.
            return true;
        };
        l->onTouchMoved = [this](Touch* t, Event*) { note("moved", t); };
        l->onTouchEnded = [this](Touch* t, Event*) { note("ended", t); };
        l->onTouchCancelled = [this](Touch* t, Event*) { note("cancelled", t); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            l, screen);
    }
    void note(const char* phase, const Touch* t) {
        const Vec2 p = t->getLocation();
        // Rounding to whole units makes the texts exact to compare: a position that comes back as
        // 397.9997 still reads 398.
        seen.push_back(std::string(phase) + " " + std::to_string(std::lround(p.x)) + "," +
                       std::to_string(std::lround(p.y)));
    }
    void play(const std::vector<Act>& acts) {
        for (const Act& a : acts) {
            switch (a.kind) {
                case Act::Down:
                    runtime->touchDown(a.at, a.finger);
                    break;
                case Act::Move:
                    runtime->touchMove(a.at, a.finger);
                    break;
                case Act::Up:
                    runtime->touchUp(a.at, a.finger);
                    break;
                case Act::Cancel:
                    runtime->touchCancel(a.at, a.finger);
                    break;
            }
            step();
        }
    }
    std::vector<std::string> seen;
};

using K = Act::Kind;
// The cases build positions from this radius but spell out the expected texts as numbers, which
// hold for a radius of 16: 384 + 16 - 2 is 398 and 384 + 16 + 4 is 404. A new radius needs new
// texts too.
constexpr float kStill = InputInjector::kStillRadius;

// A takeover needs three things at once: the finger that has the touch started low, it has stayed
// within the still radius, and another finger has moved beyond that radius. Cases that take one of
// these away expect the touch to stay where it was. A start at y 99 counts as low and one at 110
// does not.
TEST_F(InputInjectorTest, AStillFingerLowOnTheGlassGivesItsTouchToAFingerThatMoves) {
    // In the first case finger 1 goes down unheard; its move of 30 passes the radius of 16, so the
    // palm is cancelled and finger 1 begins. It begins at 200,600, where it went down, and 230,600
    // follows as a move, so the drag loses none of its start. The cancel carries the palm's latest
    // place: in the second case 398,40, not 384,40.
    const std::vector<Case> cases = {
        {"a palm resting low, then a finger drags: the finger plays",
         {{K::Down, 0, {384, 40}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {230, 600}},
          {K::Move, 1, {260, 620}},
          {K::Up, 1, {260, 620}},
          {K::Up, 0, {384, 40}}},
         {"began 384,40", "cancelled 384,40", "began 200,600", "moved 230,600", "moved 260,620",
          "ended 260,620"}},
        {"the palm's jitter keeps it still",
         {{K::Down, 0, {384, 40}},
          {K::Move, 0, {384 + kStill - 2, 40}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {240, 600}},
          {K::Up, 1, {240, 600}}},
         {"began 384,40", "moved 398,40", "cancelled 398,40", "began 200,600", "moved 240,600",
          "ended 240,600"}},
        {"a finger that only trembles takes nothing",
         {{K::Down, 0, {384, 40}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {200 + kStill - 2, 600}},
          {K::Up, 1, {200 + kStill - 2, 600}},
          {K::Up, 0, {384, 40}}},
         {"began 384,40", "ended 384,40"}},
        {"a low finger that moved is playing: it keeps the touch",
         {{K::Down, 0, {384, 40}},
          {K::Move, 0, {384 + kStill + 4, 60}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {260, 600}},
          {K::Up, 1, {260, 600}},
          {K::Up, 0, {404, 60}}},
         {"began 384,40", "moved 404,60", "ended 404,60"}},
        {"a still finger that started high keeps the touch",
         {{K::Down, 0, {384, 110}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {260, 600}},
          {K::Up, 1, {260, 600}},
          {K::Up, 0, {384, 110}}},
         {"began 384,110", "ended 384,110"}},
        {"just inside the band is low",
         {{K::Down, 0, {384, 99}}, {K::Down, 1, {200, 600}}, {K::Move, 1, {260, 600}}},
         {"began 384,99", "cancelled 384,99", "began 200,600", "moved 260,600"}},
        {"two movers: the first one down plays",
         {{K::Down, 0, {300, 500}},
          {K::Move, 0, {340, 500}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {260, 600}},
          {K::Move, 0, {380, 500}},
          {K::Up, 0, {380, 500}},
          {K::Move, 1, {300, 600}},
          {K::Up, 1, {300, 600}}},
         {"began 300,500", "moved 340,500", "moved 380,500", "ended 380,500"}},
        {"once given up, the palm's moves and lift say nothing",
         {{K::Down, 0, {384, 40}},
          {K::Down, 1, {200, 600}},
          {K::Move, 1, {260, 600}},
          {K::Move, 0, {300, 80}},
          {K::Up, 0, {300, 80}},
          {K::Move, 1, {280, 600}},
          {K::Up, 1, {280, 600}}},
         {"began 384,40", "cancelled 384,40", "began 200,600", "moved 260,600", "moved 280,600",
          "ended 280,600"}},
        {"a finger down after the game's finger lifted plays; one left down does not",
         {{K::Down, 0, {300, 500}},
          {K::Down, 1, {200, 600}},
          {K::Up, 0, {300, 500}},
          {K::Move, 1, {260, 600}},
          {K::Down, 2, {100, 700}},
          {K::Up, 2, {100, 700}}},
         {"began 300,500", "ended 300,500", "began 100,700", "ended 100,700"}},
        {"a cancelled palm lets the next finger down play",
         {{K::Down, 0, {384, 40}},
          {K::Cancel, 0, {384, 40}},
          {K::Down, 1, {200, 600}},
          {K::Up, 1, {200, 600}}},
         {"began 384,40", "cancelled 384,40", "began 200,600", "ended 200,600"}},
        {"a finger that goes down again lost its last touch",
         {{K::Down, 0, {300, 500}}, {K::Down, 0, {100, 100}}, {K::Up, 0, {100, 100}}},
         {"began 300,500", "cancelled 300,500", "began 100,100", "ended 100,100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sweep after the previous case may itself be heard as a cancel, as when the band case
        // leaves finger 1 holding the touch; such notes are dropped here.
        seen.clear();
        play(c.acts);
        EXPECT_EQ(seen, c.seen);
        // Whatever was left down is lifted, so the next case starts bare.
        for (int f = 0; f <= platform::kMaxFinger; ++f) runtime->touchCancel({0, 0}, f);
        // A touch still held here would make the next case's first finger a second one, and its
        // began would go missing.
        EXPECT_FALSE(runtime->isTouching());
    }
}

}  // namespace
