// A session written down as an input script plays back to the same state:
// the same screen, every node at the same place with the same opacity.
#include <functional>
#include <sstream>

#include "state/game_state.h"

#include "tests/support/game_test.h"

using namespace engine;
using testing_support::GameTest;

namespace {

// Every node of the running scene, in tree order: type, position, opacity.
std::string snapshot() {
    std::ostringstream out;
    std::function<void(Node*)> walk = [&](Node* n) {
        out << n->typeName() << ' ' << n->getPositionX() << ',' << n->getPositionY() << ' '
            << int(n->getOpacity()) << ' ' << n->getScaleX() << ' ' << n->getRotation() << '\n';
        for (auto& c : n->getChildren()) walk(c.get());
    };
    walk(Director::getInstance()->getRunningScene());
    return out.str();
}

class ReplayTest : public GameTest {};

TEST_F(ReplayTest, ARecordedSessionReplaysToTheSameState) {
    launch();
    rt().startRecording();
    goToRoomSelection();
    rt().drag(rt().screenCenter(sprite("Level_2.png")), {700, 200}, 5);  // a stray drag
    rt().back();
    advance(3.0);
    tapSprite("PlayBtn.png");
    advance(3.2);
    tapSprite("Level_Flower_1.png");
    advance(0.5);
    const std::string expected = snapshot();
    const std::string expectedScreen = screenName();
    const auto frameCount = rt().frameNumber();

    std::string text;
    for (const auto& e : rt().recorded().events) text += platform::formatInputEvent(e) + "\n";
    std::string error;
    auto script = platform::parseInputScript(text, error);
    ASSERT_TRUE(script) << error;

    runtime.reset();
    app.reset();
    resetGameState();
    launch();
    rt().play(*script);
    rt().runFrames(frameCount);
    EXPECT_EQ(screenName(), expectedScreen);
    EXPECT_EQ(snapshot(), expected);
}

}  // namespace
