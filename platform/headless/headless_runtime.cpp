/*
 * Steps a game through the process-wide director, after plugging in the renderer, audio, services
 * and store owned here. Touch helpers convert design points to view points for the injector, while
 * a queued script feeds the same injector from inside frame(). The frame counter ties the two
 * together: it numbers recorded touches and decides when script events fall due. The finders walk
 * the running scene and return plain pointers into its tree.
 */
#include "platform/headless/headless_runtime.h"

#include <cmath>

#include "engine/assets/file_utils.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"

namespace platform {

using engine::Director;
using engine::Node;
using engine::Vec2;

HeadlessRuntime::HeadlessRuntime(const HeadlessOptions& options) {
    Director::destroyInstance();  // start from nothing, as a fresh process would
    engine::FileUtils::getInstance().setAssetRoot(options.assetDir);
    store_ = options.storePath.empty() ? std::make_unique<engine::KeyValueStore>()
                                       : std::make_unique<engine::KeyValueStore>(options.storePath);
    Director* d = Director::getInstance();
    d->setRenderer(&renderer_);
    d->setAudio(&audio_);
    services_.setRandomSeeds(options.randomSeeds);
    d->setPlatformServices(&services_);
    d->setKeyValueStore(store_.get());
    d->setOpenGLView(engine::GLView::createHeadless(options.frameSize));
    setHostBridge(&bridge_);
}

// The director goes first, while the services and store it points to still exist, as members are
// destroyed only after this body. The bridge stays set until that teardown is done.
HeadlessRuntime::~HeadlessRuntime() {
    Director::destroyInstance();
    setHostBridge(nullptr);
}

// The app is kept as a plain pointer, so it must outlive later background and foreground calls.
void HeadlessRuntime::launch(engine::Application& app) {
    app_ = &app;
    app.initGLContextAttrs();
    app.applicationDidFinishLaunching();
    frame_ = 0;
    scriptBase_ = 0;
}

void HeadlessRuntime::frame() {
    // A script queued at frame 10 has its frame 3 event applied when the counter is 13, before
    // that step. Events are taken in list order, so a late one holds back earlier ones listed
    // after it. They bypass note() and are not recorded.
    while (nextEvent_ < script_.events.size() &&
           script_.events[nextEvent_].frame + scriptBase_ <= frame_) {
        input_.apply(script_.events[nextEvent_]);
        ++nextEvent_;
    }
    Director* d = Director::getInstance();
    d->step(static_cast<float>(d->getAnimationInterval()));
    // Counted after the step, so a touch given between frames is recorded under the frame about to
    // run.
    ++frame_;
}

void HeadlessRuntime::runFrames(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) frame();
}

void HeadlessRuntime::advance(double seconds) {
    const double interval = Director::getInstance()->getAnimationInterval();
    // Rounded, since a quotient just under 30 would lose a frame if cut. At 1/60 s, 0.01 s is 0.6
    // and runs one frame, 0.005 s runs none.
    runFrames(static_cast<std::uint64_t>(std::llround(seconds / interval)));
}

void HeadlessRuntime::enterBackground() {
    if (app_)
        app_->applicationDidEnterBackground();
}
void HeadlessRuntime::enterForeground() {
    if (app_)
        app_->applicationWillEnterForeground();
}

// Keeps the design point, so a replay can convert it for the view it runs in.
void HeadlessRuntime::note(InputEvent::Kind kind, Vec2 p, int finger) {
    if (recording_)
        recorded_.events.push_back(InputEvent::at(frame_, kind, p, finger));
}

void HeadlessRuntime::touchDown(Vec2 p, int finger) {
    note(InputEvent::Kind::Down, p, finger);
    input_.down(Director::getInstance()->convertToUI(p), finger);
}
void HeadlessRuntime::touchMove(Vec2 p, int finger) {
    note(InputEvent::Kind::Move, p, finger);
    input_.move(Director::getInstance()->convertToUI(p), finger);
}
void HeadlessRuntime::touchUp(Vec2 p, int finger) {
    note(InputEvent::Kind::Up, p, finger);
    input_.up(Director::getInstance()->convertToUI(p), finger);
}
void HeadlessRuntime::touchCancel(Vec2 p, int finger) {
    note(InputEvent::Kind::Cancel, p, finger);
    input_.cancel(Director::getInstance()->convertToUI(p), finger);
}
void HeadlessRuntime::back() {
    note(InputEvent::Kind::Back, {});
    input_.back();
}

void HeadlessRuntime::tap(Vec2 p) {
    touchDown(p);
    frame();
    touchUp(p);
    frame();
}

void HeadlessRuntime::drag(Vec2 from, Vec2 to, int moves) {
    touchDown(from);
    frame();
    // Starts at 1 because the start point is already pressed: 4 moves from x 0 to 100 visit 25,
    // 50, 75 and 100. With 0 moves the touch goes straight to its release.
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        touchMove(from + (to - from) * t);
        frame();
    }
    touchUp(to);
    frame();
}

void HeadlessRuntime::tap(const Node* node) {
    tap(screenCenter(node));
}

void HeadlessRuntime::play(const InputScript& script) {
    script_ = script;
    nextEvent_ = 0;
    scriptBase_ = frame_;
}

Node* HeadlessRuntime::screen() const {
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty())
        return nullptr;
    return scene->getChildren().front().get();
}

std::string HeadlessRuntime::screenName() const {
    Node* s = screen();
    return s ? s->typeName() : "none";
}

namespace {
// Adds a parent before its children, so the first entry is the first match in tree order.
void collect(Node* node, const std::function<bool(Node*)>& match, std::vector<Node*>& out) {
    if (match(node))
        out.push_back(node);
    for (const auto& child : node->getChildren()) collect(child.get(), match, out);
}
}  // namespace

std::vector<engine::Sprite*> HeadlessRuntime::findSprites(const std::string& file) const {
    std::vector<Node*> nodes;
    if (auto* scene = Director::getInstance()->getRunningScene()) {
        collect(
            scene,
            [&](Node* n) {
                auto* s = dynamic_cast<engine::Sprite*>(n);
                return s && s->getFileName() == file;
            },
            nodes);
    }
    std::vector<engine::Sprite*> out;
    // The cast needs no check, as the match above let only sprites through.
    for (Node* n : nodes) out.push_back(static_cast<engine::Sprite*>(n));
    return out;
}

engine::Sprite* HeadlessRuntime::findSprite(const std::string& file) const {
    auto all = findSprites(file);
    return all.empty() ? nullptr : all.front();
}

Node* HeadlessRuntime::findNode(const std::function<bool(Node*)>& match) const {
    std::vector<Node*> nodes;
    if (auto* scene = Director::getInstance()->getRunningScene())
        collect(scene, match, nodes);
    return nodes.empty() ? nullptr : nodes.front();
}

Vec2 HeadlessRuntime::screenCenter(const Node* node) {
    const auto size = node->getContentSize();
    return node->convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

Vec2 HeadlessRuntime::toScreen(Vec2 layerPoint) const {
    Node* s = screen();
    return s ? s->convertToWorldSpace(layerPoint) : layerPoint;
}

// Tests for presence, so a status of 0 counts too.
bool HeadlessRuntime::exitRequested() const {
    return services_.exitStatus().has_value();
}

}  // namespace platform
