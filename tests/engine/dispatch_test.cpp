// Touch and key routing: front-most first, nobody swallows, claims decide
// who hears the rest of a touch, and the dispatcher can be switched off.
#include <string>
#include <vector>

#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Sends made-up taps, drags and back presses through the dispatcher and checks which listeners
// hear them and in what order. A test builds nodes with child(), hangs touch listeners on them
// with listen(), drives the runtime, then compares log with the expected "name:phase" entries. The
// log belongs to the fixture, and googletest builds a new fixture for each test, so entries don't
// carry over. The callbacks reach the log through the fixture pointer, so the fixture has to
// outlive every touch it sends.
class DispatchTest : public EngineTest {
  protected:
    // Adds a listener on `node` that logs "<name>:<phase>" and claims when asked.
    void listen(Node* node, const std::string& name, bool claim = true) {
        auto* l = EventListenerTouchOneByOne::create();
        // Name and claim are captured by copy because both are gone once listen() returns, while
        // the callback runs later.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [=, this](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                              node);
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    std::vector<std::string> log;
};

TEST_F(DispatchTest, FrontMostNodeHearsFirstAndEveryoneHearsTheTouch) {
    Node* room = child(scene, 0);
    Node* panel = child(room, 1000);
    Node* hint = child(room, 100);
    Node* behind = child(room, -1);
    Node* laterSibling = child(room, 100);  // same z as hint, added later: drawn later, so in front
    listen(room, "room");
    listen(panel, "panel");
    listen(hint, "hint");
    listen(behind, "behind");
    listen(laterSibling, "later");
    // Expected order: z 1000, then the two at z 100 with the later one first, then the parent
    // itself, then its child at z -1, which is drawn behind it.
    runtime->tap(Vec2{10, 10});
    // Only the five began entries are compared in order; the ended ones are just counted, 5 + 5 =
    // 10.
    const std::vector<std::string> began(log.begin(), log.begin() + 5);
    EXPECT_EQ(began, (std::vector<std::string>{"panel:began", "later:began", "hint:began",
                                               "room:began", "behind:began"}));
    EXPECT_EQ(log.size(), 10u) << "each claimed touch also ends once per listener";
}

TEST_F(DispatchTest, OnlyListenersThatClaimedATouchHearItsMovesAndEnd) {
    Node* a = child(scene, 1);
    Node* b = child(scene, 0);
    listen(a, "a", /*claim=*/false);
    listen(b, "b", /*claim=*/true);
    // Two move steps give b two moved entries; a declined the touch, so it hears the began and no
    // more.
    runtime->drag(Vec2{0, 0}, Vec2{50, 50}, 2);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:began", "b:began", "b:moved", "b:moved", "b:ended"}));
}

TEST_F(DispatchTest, ADisabledDispatcherDropsTouchesAndKeys) {
    Node* a = child(scene, 0);
    listen(a, "a");
    int keys = 0;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode code, Event*) { keys += code == KeyCode::Back; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, a);
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    runtime->tap(Vec2{1, 1});
    runtime->back();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(keys, 0);
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    runtime->tap(Vec2{1, 1});
    runtime->back();
    // One tap logs a began and an ended. Had the dropped input been queued instead, there would be
    // four entries here and two keys.
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(keys, 1);
}

TEST_F(DispatchTest, ListenersOfNodesOffStageAreSkippedAndRemovedWithTheirNode) {
    Node* onStage = child(scene, 0);
    // The RefPtr keeps this parentless node alive, so its silence comes from being off stage and
    // not from having been freed.
    RefPtr<Node> offStage(Node::create());
    listen(onStage, "on");
    listen(offStage.get(), "off");
    runtime->tap(Vec2{1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"on:began", "on:ended"}));
    const auto before = Director::getInstance()->getEventDispatcher()->listenerCount();
    onStage->removeFromParent();
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), before - 1);
}

TEST_F(DispatchTest, TouchLocationsArriveInDesignSpaceWhateverTheWindowSize) {
    // The old runtime is destroyed first; assigning over it would construct the new one while the
    // old still existed.
    runtime.reset();
    platform::HeadlessOptions o;
    o.assetDir = testing_support::assetDir();
    o.frameSize = {2048, 1536};  // a landscape window
    runtime = std::make_unique<platform::HeadlessRuntime>(o);
    scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Vec2 seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        seen = t->getLocation();
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // The location must come back as the numbers given here, although the window measures 2048 by
    // 1536.
    runtime->tap(Vec2{384, 100});
    EXPECT_NEAR(seen.x, 384, 0.01);
    EXPECT_NEAR(seen.y, 100, 0.01);
}

}  // namespace
