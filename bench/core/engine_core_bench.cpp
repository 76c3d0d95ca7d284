// The engine's per-frame CPU cost: a big tree of sprites all running
// repeating sequences, and one touch dispatched through many listeners.
// Run: build/release/glintvale-bench-core
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

using namespace engine;

namespace {

// A fresh engine setup for each call of a benchmark function, built outside the timed loop.
// Members are destroyed in reverse order, so the texture reference is dropped before the runtime
// goes.
struct World {
    World() {
        platform::HeadlessOptions o;
        o.assetDir = ".";
        runtime = std::make_unique<platform::HeadlessRuntime>(o);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        texture =
            Texture::createFromPixels(26, 37, std::vector<std::uint8_t>(26 * 37 * 4, 255), "bunny");
    }
    std::unique_ptr<platform::HeadlessRuntime> runtime;
    // Not owned here: a plain pointer that World never releases.
    Scene* scene;
    RefPtr<Texture> texture;
};

// One frame (actions, scheduler, visit and quad submission) of a tree of
// sprites each running a repeating move-and-pulse sequence.
void BM_FrameOfAnimatedSprites(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    Layer* layer = Layer::create();
    w.scene->addChild(layer);
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(w.texture.get());
        s->setPosition(static_cast<float>(i % 768), static_cast<float>(i % 1024));
        // Cycling through z orders 0, 1 and 2 makes the drawing order differ from the order of
        // insertion.
        layer->addChild(s, i % 3);
        // One round lasts 0.5 + 0.25 + 0.25 + 0.5 = 1.5 s, or 90 steps. Repeating forever keeps
        // the load steady however many iterations the library chooses.
        s->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(0.5f, {static_cast<float>((i * 7) % 768), 100}),
                              ScaleTo::create(0.25f, 0.9f, 1.0f), ScaleTo::create(0.25f, 1.0f),
                              MoveTo::create(0.5f, {static_cast<float>(i % 768), 900})})));
    }
    Director* d = Director::getInstance();
    // An untimed first step keeps the new scene's one-off work out of the measurement.
    d->step(1.0f / 60);
    for (auto _ : state) d->step(1.0f / 60);
    // The rate is nodes per second, and inverting it gives seconds per node: 1,000 iterations over
    // 1,000 nodes in 0.2 s yield 2e-7, which the console shows as 200n. The raw value is therefore
    // in seconds, despite the counter's name.
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Two sizes show whether the cost per node holds as the tree grows tenfold.
BENCHMARK(BM_FrameOfAnimatedSprites)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same tree, actions only (no drawing): what the ActionManager costs.
void BM_ActionsOnly(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::createWithTexture(w.texture.get());
        w.scene->addChild(s);
        s->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(0.5f, {100, 100}), MoveTo::create(0.5f, {0, 0})})));
    }
    auto* actions = Director::getInstance()->getActionManager();
    // Calling the manager directly bypasses the director's step, so no visit or quad submission is
    // timed.
    for (auto _ : state) actions->update(1.0f / 60);
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActionsOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A touch (down and up) through many listeners, none swallowing.
void BM_DispatchTouch(benchmark::State& state) {
    World w;
    const auto n = static_cast<int>(state.range(0));
    // The listeners capture this by reference, so it has to outlive the last dispatch.
    int seen = 0;
    for (int i = 0; i < n; ++i) {
        Node* node = Node::create();
        w.scene->addChild(node, i % 5);
        auto* l = EventListenerTouchOneByOne::create();
        // Returning true claims the touch, so the listener is also called when it ends.
        l->onTouchBegan = [&seen](Touch*, Event*) {
            ++seen;
            return true;
        };
        l->onTouchEnded = [&seen](Touch*, Event*) { ++seen; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                              node);
    }
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Touch touch(0, {100, 100}, {100, 100});
    for (auto _ : state) {
        dispatcher->dispatchTouch(TouchPhase::Began, touch);
        dispatcher->dispatchTouch(TouchPhase::Ended, touch);
    }
    // Makes the count an observed result, so the compiler cannot drop the increments as unused.
    benchmark::DoNotOptimize(seen);
    // Doubled because an iteration reaches each listener twice, at began and at ended: 1,000
    // listeners make 2,000 calls, so a 100 µs iteration comes to 50 ns a call.
    state.counters["ns_per_listener"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * 2,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchTouch)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
