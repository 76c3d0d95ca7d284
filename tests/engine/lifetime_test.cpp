// Ownership: parents own children, a replaced scene is released whole with
// its listeners, timers and actions, and nothing aimed at it runs again.
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks that nodes are freed when their last owner lets go and that work attached to them dies
// too. Tracked nodes raise this count when built and lower it when destroyed, so a test can build
// a tree, attach timers, actions or listeners, step some frames and read how many nodes are left.
// The count is global and shared by the tests, so SetUp zeroes it before each one.
int gAlive = 0;

struct Tracked : Node {
    Tracked() { ++gAlive; }
    ~Tracked() override { --gAlive; }
    // The reference from new is handed to the autorelease pool, so the node lives past the end of
    // the frame only if a parent or a RefPtr holds it by then.
    static Tracked* create() {
        auto* t = new Tracked();
        t->autorelease();
        return t;
    }
};

class LifetimeTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        gAlive = 0;
    }
};

TEST_F(LifetimeTest, ReplacingASceneReleasesItsTreeAndNothingScheduledOnItEverRuns) {
    Tracked* root = Tracked::create();
    scene->addChild(root);
    Tracked* leaf = Tracked::create();
    root->addChild(leaf);
    bool timerRan = false, actionRan = false, touchSeen = false;
    // This timer and the action below are both due at 0.5 s, frame 30. The scene is replaced after
    // 10 frames, so both are still pending then.
    leaf->scheduleOnce([&](float) { timerRan = true; }, 0.5f, "later");
    leaf->runAction(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { actionRan = true; })}));
    auto* l = EventListenerTouchOneByOne::create();
    // The assignment is also the return value: it records the touch and claims it.
    l->onTouchBegan = [&](Touch*, Event*) { return touchSeen = true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, leaf);
    step(10);
    ASSERT_EQ(gAlive, 2);

    Director::getInstance()->replaceScene(Scene::create());
    runtime->tap(Vec2{5, 5});
    // Sixty more frames go well past frame 30, so a timer or action that outlived its node would
    // show up.
    step(60);
    EXPECT_EQ(gAlive, 0) << "the old tree must be freed";
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(actionRan);
    EXPECT_FALSE(touchSeen);
    // The replacement scene is empty, so these three totals must be exactly zero; a remainder
    // would be left over from the old tree.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->listenerCount(), 0u);
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(Director::getInstance()->getActionManager()->targetCount(), 0u);
}

TEST_F(LifetimeTest, ASceneMayReplaceItselfFromItsOwnCallbacks) {
    Tracked* screen = Tracked::create();
    scene->addChild(screen);
    int laterCallbacks = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&, screen](Touch*, Event*) {
        Director::getInstance()->replaceScene(Scene::create());
        // The old screen is still valid here, and its own work goes nowhere.
        screen->runAction(CallFunc::create([&] { ++laterCallbacks; }));
        // With a delay of 0 this would be due on the next tick, so the 30 frames below give it
        // ample time to run if it were kept.
        screen->scheduleOnce([&](float) { ++laterCallbacks; }, 0, "x");
        return true;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                          screen);
    screen->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([screen] {
                                            Director::getInstance()->replaceScene(Scene::create());
                                            screen->removeFromParent();
                                        })}));
    runtime->tap(Vec2{1, 1});
    step(30);
    EXPECT_EQ(laterCallbacks, 0);
    EXPECT_EQ(gAlive, 0);
}

TEST_F(LifetimeTest, ANodeRemovingItselfInsideItsActionIsFreedSafely) {
    Tracked* litter = Tracked::create();
    scene->addChild(litter);
    // The trailing delay leaves the sequence unfinished when the node removes itself, so the node
    // goes while its own action is still running.
    litter->runAction(Sequence::create({DelayTime::create(0.1f),
                                        CallFunc::create([litter] { litter->removeFromParent(); }),
                                        DelayTime::create(0.1f)}));
    step(30);
    EXPECT_EQ(gAlive, 0);
}

TEST_F(LifetimeTest, UnownedNodesAreFreedAtTheEndOfTheFrame) {
    Tracked::create();
    RefPtr<Tracked> kept(Tracked::create());
    EXPECT_EQ(gAlive, 2);
    step();
    EXPECT_EQ(gAlive, 1);
    // Dropping the last reference destroys the node at once, with no frame step needed.
    kept.reset();
    EXPECT_EQ(gAlive, 0);
}

}  // namespace
