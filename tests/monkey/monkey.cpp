/*
 * Plays the game at random through the headless runtime and reports engine warnings and rooms that
 * cannot be left or finished. Until its budget of events is spent, run() either lets a room's
 * player finish it, opens a close-up, or takes one random action; it then launches again if the
 * game has ended. Touches pass through touch(), which logs and counts them and plays a frame, so a
 * failure can list what led up to it. The choices made here draw on one seeded generator, whose
 * state, like the statistics, carries over from launch to launch.
 */
#include "tests/monkey/monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "engine/engine.h"
#include "platform/bridge/native_callbacks.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"

using engine::Node;
using engine::Rect;
using engine::Sprite;
using engine::Vec2;

namespace monkey {
namespace {

// The playing area in design units. Sprite boxes are cut to it so that no tap is aimed outside.
constexpr Rect kGlass{0, 0, 768, 1024};
// Length of the ring that note() writes to; older events are overwritten.
constexpr std::size_t kRecentEvents = 200;
// Events on one screen before the monkey is made to move on (a child gets
// bored); leaving must then work.
constexpr std::uint64_t kBoredAfter = 4000;
// One random action in this many, in a room with close-ups, has the room's
// player open one (once every close-up has had some random play).
constexpr std::uint32_t kCloseUpOdds = 300;

// A node's box as it is on the glass, in design units.
Rect onGlass(const Node* node) {
    // The box is in the parent's coordinates, so it is the parent, not the node, that converts it
    // below.
    const Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    if (!parent)
        return box;
    const Vec2 a = parent->convertToWorldSpace(box.origin);
    const Vec2 b = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
    // A mirrored parent can swap the corners: with a.x = 300 and b.x = 200 this still gives x =
    // 200 and width 100.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// One hidden ancestor hides the node, but only the node's own opacity is looked at, not that of
// its parents. The node must not be null.
bool shown(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    return node->getOpacity() > 0;
}

// A box wholly off the glass comes out with a negative size: x from 800 to 900 gives 768 - 800 =
// -32. Callers must test the size before using the result.
Rect clipped(const Rect& r) {
    const float x0 = std::max(r.getMinX(), kGlass.getMinX()),
                x1 = std::min(r.getMaxX(), kGlass.getMaxX());
    const float y0 = std::max(r.getMinY(), kGlass.getMinY()),
                y1 = std::min(r.getMaxY(), kGlass.getMaxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

void collectSprites(Node* node, std::vector<Sprite*>& out) {
    if (auto* s = dynamic_cast<Sprite*>(node); s && shown(s)) {
        const Rect r = clipped(onGlass(s));
        // Drops slivers at the edge and pictures almost as wide as the 768 glass, since aiming at
        // one of those is little different from aiming anywhere.
        if (r.size.width > 1 && r.size.height > 1 && r.size.width < 760)
            out.push_back(s);
    }
    // Children are visited even when this node was not taken, because a plain node or a wide
    // background may carry buttons.
    for (const auto& c : node->getChildren()) collectSprites(c.get(), out);
}

}  // namespace

// The first two numbers in statm are the total and the resident size, both in pages. If the file
// cannot be read the result is 0.
std::uint64_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

std::vector<std::string> screens() {
    // The two menus are not in the room table, so they are named here.
    std::vector<std::string> all = {"Main_screen", "Level_screen"};
    for (const Room& r : rooms()) all.push_back(r.screen);
    return all;
}

namespace {

// The class names in `text` whose `Name::createScene()` is called, not
// defined ("Scene* Name::createScene() {"), or whose factory is handed on.
// Scanned by hand: GCC 12 at -O2 warns inside std::regex, and warnings are
// errors.
void addCreateSceneCalls(const std::string& text, std::set<std::string>& opened) {
    // This is a plain text search, so a call inside a comment or a string counts too.
    static constexpr std::string_view kCall = "::createScene()";
    const auto isWord = [](char c) {
        // The cast is needed because isalnum is undefined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
    };
    for (std::size_t at = text.find(kCall); at != std::string::npos;
         at = text.find(kCall, at + kCall.size())) {
        // Walks back from the "::" to the start of the name: for "Level_screen::createScene()" it
        // stops at the L.
        std::size_t begin = at;
        while (begin > 0 && isWord(text[begin - 1])) --begin;
        if (begin == at || std::isdigit(static_cast<unsigned char>(text[begin])) != 0)
            continue;
        std::size_t before = begin;
        while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])) != 0)
            --before;
        bool definition = false;
        // "Scene* Name::createScene()" has a star and then Scene in front of the name. In "Scene*
        // s = Name::createScene()" the character before the name is "=", so that is a call.
        if (before > 0 && text[before - 1] == '*') {
            std::size_t type = before - 1;
            while (type > 0 && std::isspace(static_cast<unsigned char>(text[type - 1])) != 0)
                --type;
            // Only the last five letters are compared, so "engine::Scene*" matches as well. The
            // length test comes first to keep type - 5 from wrapping below zero.
            definition = type >= 5 && text.compare(type - 5, 5, "Scene") == 0;
        }
        if (!definition)
            opened.insert(text.substr(begin, at - begin));
    }
    // A factory handed on ("&Name::createScene"): the screen table, whose
    // screens the others open by name, or a close-up moving on to its hub.
    static constexpr std::string_view kFactory = "::createScene";
    for (std::size_t at = text.find(kFactory); at != std::string::npos;
         at = text.find(kFactory, at + kFactory.size())) {
        // With its brackets this is a call or a definition, which the first pass has already
        // judged.
        if (text.compare(at, kCall.size(), kCall) == 0)
            continue;
        std::size_t begin = at;
        while (begin > 0 && isWord(text[begin - 1])) --begin;
        // The ampersand must touch the name; anything else is not taken for a factory being handed
        // on.
        if (begin > 0 && begin < at && text[begin - 1] == '&')
            opened.insert(text.substr(begin, at - begin));
    }
}

}  // namespace

std::set<std::string> screensOpenedIn(const std::filesystem::path& sourceDir) {
    std::set<std::string> opened;
    for (const char* dir : {"app", "menus", "rooms", "toolkit"}) {
        std::error_code ec;
        // With the error code, a folder that is not there gives an empty loop instead of an
        // exception, so a wrong sourceDir yields an empty set.
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(sourceDir / dir, ec)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h")
                continue;
            addCreateSceneCalls(testing_support::readTextFile(entry.path()), opened);
        }
    }
    return opened;
}

Monkey::Monkey(platform::HeadlessOptions options, std::uint32_t seed)
    : options_(std::move(options)), rng_(seed), recent_(kRecentEvents) {
    // The grown-ups' check asks sums from the monkey's seed, so a seed
    // replays the run it names.
    if (!options_.randomSeeds)
        options_.randomSeeds = testing_support::fixedSeeds(seed);
    // Comes last because the runtime is built from options_, whose seeds must be settled by then.
    launch();
}

Monkey::~Monkey() {
    // The kept sprites are engine objects, so they are released while the runtime is still there;
    // launch() keeps the same order.
    for (engine::Ref* r : kept_) r->release();
    kept_.clear();
    runtime_.reset();
    app_.reset();
}

// Also used in mid-run when the game has ended: it takes the old game down fully before building
// the new one, and leaves stats_ and rng_ as they are.
void Monkey::launch() {
    for (engine::Ref* r : kept_) r->release();
    kept_.clear();
    // Each runtime counts its own frames, so the old count is saved before the runtime goes.
    if (runtime_)
        earlierFrames_ += runtime_->frameNumber();
    runtime_.reset();
    app_.reset();
    // The game's globals outlive the app object; without this the new launch would start with the
    // last one's state.
    resetGameState();
    runtime_ = std::make_unique<platform::HeadlessRuntime>(options_);
    app_ = std::make_unique<GameApplication>();
    runtime_->launch(*app_);
    ++stats_.launches;
    // The texture cache holds a picture only while a sprite shows it, so
    // every visit would decode the big backgrounds again. One sprite of
    // each picture kept alive makes long runs many times faster and changes
    // nothing the screens do.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(options_.assetDir, ec)) {
        if (entry.path().extension() != ".png")
            continue;
        Sprite* s = Sprite::create(entry.path().filename().string());
        // A created sprite is released by the engine unless someone retains it; each retain here
        // is matched by a release in launch() or the destructor.
        s->retain();
        kept_.push_back(s);
    }
    fingerDown_ = false;
    // An empty name makes the next action see a new screen, so the visit is counted and
    // eventsHere_ starts at 0 even if the last launch also ended on the main screen.
    screen_.clear();
}

// Null for the two menus and for unknown screens, which is how callers tell a room from the rest.
const Room* Monkey::room(const std::string& screen) const {
    for (const Room& r : rooms()) {
        if (r.screen == screen)
            return &r;
    }
    return nullptr;
}

// All but aimOn are shares of their sum: on the main screen 30 + 10 + 2 + 2 + 4 + 10 = 58, so a
// tap has 30 chances in 58. aimOn is a percentage, drawn separately beforehand.
Weights Monkey::weightsFor(const std::string& screen) const {
    if (screen == "Main_screen")
        return {
            .tap = 30, .drag = 10, .cancel = 2, .release = 2, .back = 4, .wait = 10, .aimOn = 30};
    if (screen == "Level_screen")
        return {
            .tap = 30, .drag = 10, .cancel = 2, .release = 2, .back = 2, .wait = 10, .aimOn = 35};
    if (const Room* r = room(screen))
        return r->weights;
    return {.tap = 0, .drag = 0, .cancel = 0, .release = 0, .back = 1, .wait = 0};
}

void Monkey::note(const std::string& what) {
    // recentNext_ only grows and the remainder picks the slot, so event number 200 overwrites
    // number 0.
    recent_[recentNext_ % kRecentEvents] =
        std::to_string(runtime_->frameNumber()) + " " + screen_ + " " + what;
    ++recentNext_;
}

std::string Monkey::recentEvents() const {
    std::string out;
    // Oldest first: after 250 events n is 200 and i runs from 50 to 249; after 30 events it runs
    // from 0 to 29.
    const std::size_t n = std::min(recentNext_, kRecentEvents);
    for (std::size_t i = recentNext_ - n; i < recentNext_; ++i)
        out += recent_[i % kRecentEvents] + "\n";
    return out;
}

void Monkey::frames(int n) {
    for (int i = 0; i < n; ++i) runtime_->frame();
}

std::uint64_t Monkey::framesPlayed() const {
    return earlierFrames_ + runtime_->frameNumber();
}

static std::string at(Vec2 p) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f %.1f", static_cast<double>(p.x), static_cast<double>(p.y));
    return buf;
}

void Monkey::touch(platform::InputEvent::Kind kind, Vec2 p) {
    using Kind = platform::InputEvent::Kind;
    // Indexed by the kind, so the order must match that of InputEvent::Kind.
    static const char* const names[] = {"down", "move", "up", "cancel"};
    note(std::string(names[static_cast<int>(kind)]) + " " + at(p));
    switch (kind) {
        case Kind::Down:
            runtime_->touchDown(p);
            break;
        case Kind::Move:
            runtime_->touchMove(p);
            break;
        case Kind::Up:
            runtime_->touchUp(p);
            break;
        default:
            runtime_->touchCancel(p);
            break;
    }
    // These two let a later step lift or cancel the finger where it last was.
    fingerDown_ = kind == Kind::Down || kind == Kind::Move;
    finger_ = p;
    ++stats_.events;
    // Every touch gets a frame of its own, so the game has reacted before the next one comes.
    frames(1);
}
void Monkey::down(Vec2 p) {
    touch(platform::InputEvent::Kind::Down, p);
}
void Monkey::move(Vec2 p) {
    touch(platform::InputEvent::Kind::Move, p);
}
void Monkey::up(Vec2 p) {
    touch(platform::InputEvent::Kind::Up, p);
}
void Monkey::cancel(Vec2 p) {
    touch(platform::InputEvent::Kind::Cancel, p);
}
void Monkey::back() {
    note("back");
    runtime_->back();
    ++stats_.events;
    // The host asks for the exit popup when the game makes its promotion
    // call from the main screen, as the desktop host does.
    if (runtime_->screenName() == "Main_screen")
        platform::native::onExitPopupRequested();
    frames(1);
}

// Takes the first shown sprite of that picture with more than a 2 by 2 piece on the glass. `out`
// is left alone when the answer is false.
bool Monkey::namedOnGlass(const std::string& file, Vec2& out) const {
    for (Sprite* s : runtime_->findSprites(file)) {
        if (!shown(s))
            continue;
        const Rect r = clipped(onGlass(s));
        if (r.size.width > 2 && r.size.height > 2) {
            // The middle of the visible part, not of the sprite: a button from x = -40 to 60 is
            // tapped at 30, not at 10.
            out = {r.getMidX(), r.getMidY()};
            return true;
        }
    }
    return false;
}

Vec2 Monkey::aim(int onSpritePercent) {
    std::uniform_real_distribution<float> unit(0, 1);
    // The remainder is 0 to 99, so 85 means 85 in 100 and 0 means never on a sprite. With no
    // sprite to aim at, the point falls anywhere on the glass.
    if (static_cast<int>(rng_() % 100) < onSpritePercent) {
        std::vector<Sprite*> sprites;
        if (Node* s = runtime_->screen())
            collectSprites(s, sprites);
        if (!sprites.empty()) {
            const Rect r = clipped(onGlass(sprites[rng_() % sprites.size()]));
            return {r.getMinX() + r.size.width * unit(rng_),
                    r.getMinY() + r.size.height * unit(rng_)};
        }
    }
    // Values in braces are worked out from left to right, so x is always drawn before y and a seed
    // gives the same points again.
    return {kGlass.size.width * unit(rng_), kGlass.size.height * unit(rng_)};
}

bool Monkey::leaveScreen(const std::string& screen,
                         const std::function<void(const std::string&)>& fail) {
    // Wait out a tool sliding home (touch held off), then back and yes.
    frames(40);
    if (fingerDown_)
        cancel(finger_);
    // Up to three tries, each with the back key and then yes if the popup is up. Reaching any
    // other screen counts as having left.
    for (int attempt = 0; attempt < 3 && runtime_->screenName() == screen; ++attempt) {
        if (screen == "Main_screen" || screen == "Level_screen")
            break;
        back();
        frames(2);
        Vec2 yes;
        if (namedOnGlass("Popup_YES.png", yes)) {
            down(yes);
            up(yes);
        }
        frames(30);
    }
    if (runtime_->screenName() == screen && screen != "Main_screen" && screen != "Level_screen") {
        fail("dead end: the back key and the popup's yes did not leave " + screen);
        return false;
    }
    ++stats_.leaves;
    return true;
}

// Clears the way for a room's player: no finger on the glass, time for movements to end, and an
// open popup answered with no.
void Monkey::settle() {
    if (fingerDown_)
        up(finger_);
    frames(40);
    Vec2 no;
    if (isLevelPopupEnable && namedOnGlass("Popup_NO.png", no)) {
        down(no);
        up(no);
    }
    frames(40);
}

// A close-up is a room whose leadsTo names this screen. One that has had no random play yet is
// wanted at once; after that the odds decide.
bool Monkey::wantsCloseUp(const Room& here) {
    bool any = false;
    for (const Room& r : rooms()) {
        if (r.leadsTo != here.screen)
            continue;
        // Looked up with find, since [] would add an empty entry for a screen never played.
        const auto n = stats_.eventsOn.find(r.screen);
        if (n == stats_.eventsOn.end() || n->second == 0)
            return true;
        any = true;
    }
    return any && rng_() % kCloseUpOdds == 0;
}

bool Monkey::openCloseUp(const std::function<void(const std::string&)>& fail) {
    const std::string screen = runtime_->screenName();
    const Room* r = room(screen);
    // Having nothing to do counts as success; false is returned only after a failure has been
    // reported.
    if (!r || !r->playOn)
        return true;
    settle();
    note("player, to a close-up");
    const std::string log = r->playOn(*runtime_);
    // Getting to any other screen is enough here, whereas finishHere() demands the one named in
    // leadsTo.
    if (runtime_->screenName() == screen) {
        fail(screen + "'s player did not get to another screen: " + log);
        return false;
    }
    ++stats_.closeUpsOpened;
    return true;
}

bool Monkey::finishHere(const std::function<void(const std::string&)>& fail) {
    const std::string screen = runtime_->screenName();
    const Room* r = room(screen);
    if (!r || !r->finish)
        return true;
    settle();
    note("finisher");
    const std::string log = r->finish(*runtime_);
    if (runtime_->screenName() != r->leadsTo) {
        fail(screen + " was not finished by its player (now on " + runtime_->screenName() +
             "): " + log);
        return false;
    }
    ++stats_.finishes;
    // run() reads this to know that the screen's first finish is done.
    ++stats_.finishesOf[screen];
    return true;
}

void Monkey::oneAction(const std::function<void(const std::string&)>& fail) {
    const std::string screen = runtime_->screenName();
    // A visit is counted when an action begins on a new screen, so one merely passed through
    // within an action is not seen.
    if (screen != screen_) {
        screen_ = screen;
        eventsHere_ = 0;
        ++stats_.visitsOf[screen];
    }
    const Weights w = weightsFor(screen);
    const bool known = screen == "Main_screen" || screen == "Level_screen" || room(screen);
    // eventsHere_ grows by at most one per action, so a drag with forty moves weighs no more here
    // than a tap.
    if (!known || eventsHere_ > kBoredAfter) {
        if (screen == "Main_screen" || screen == "Level_screen") {
            // Bored of a menu: the way on.
            Vec2 p;
            if (namedOnGlass(screen == "Main_screen" ? "PlayBtn.png" : "Level_1.png", p)) {
                down(p);
                up(p);
            }
            // Ninety frames are 1.5 s at 60 a second, longer than the second or so that play takes
            // to change the scene.
            frames(90);
            // If the way on did not open, the menu gets another full spell of play before the next
            // try.
            eventsHere_ = 0;
            return;
        }
        leaveScreen(screen, fail);
        return;
    }

    // The ways on and off a child keeps finding.
    std::uniform_int_distribution<int> percent(0, 99);
    Vec2 no;
    if (screen == "Main_screen" && namedOnGlass("Exit_No.png", no)) {
        // The exit popup: mostly no, rarely yes (which ends the game).
        const int r = percent(rng_);
        Vec2 yes;
        // 0 to 49 is no, 50 and 51 are yes, and the other 48 in 100 go on to ordinary play with
        // the popup still open.
        if (r < 50 || (r < 52 && namedOnGlass("Exit_Yes.png", yes))) {
            const Vec2 p = r < 50 ? no : yes;
            down(p);
            up(p);
            return;
        }
    }
    if (w.aimOn > 0 && percent(rng_) < w.aimOn) {
        std::vector<std::string> ways;
        if (screen == "Main_screen") {
            // Repeats are weights: play has three chances in six. A picture that is not showing is
            // simply not found, and the action falls through to the choices below.
            ways = {"PlayBtn.png",    "PlayBtn.png",     "PlayBtn.png",
                    "SoundOnBtn.png", "SoundOffBtn.png", "MS_privacypolicy.png"};
        } else {
            ways = {"HomeBtn.png"};
            // One list serves the level screen and all rooms, so many of its names will not be on
            // the present screen.
            for (const Room& r : rooms()) {
                if (!r.tile.empty())
                    ways.push_back(r.tile);
            }
            for (const char* t : {"Level_1.png", "Level_2.png", "Level_3.png", "Level_4.png",
                                  "Level_Flower_1.png", "Level_Flower_2.png"})
                ways.push_back(t);
        }
        Vec2 p;
        if (namedOnGlass(ways[rng_() % ways.size()], p)) {
            down(p);
            up(p);
            ++eventsHere_;
            return;
        }
    }
    if (room(screen)) {
        // The settings button and the popup's answers.
        const int r = percent(rng_);
        Vec2 p;
        if (isLevelPopupEnable) {
            // Out of 100, 55 say no, 15 say yes and 30 leave the popup open while play goes on
            // around it.
            const char* answer = r < 55 ? "Popup_NO.png" : r < 70 ? "Popup_YES.png" : nullptr;
            if (answer && namedOnGlass(answer, p)) {
                down(p);
                up(p);
                if (runtime_->screenName() != screen)
                    ++stats_.leaves;
                return;
            }
        } else if (r < 1 && namedOnGlass("Menu.png", p)) {
            down(p);
            up(p);
            return;
        }
    }

    // Must be at least 1, or the range 0 to total - 1 would be empty; each set of weights needs
    // one that is not zero.
    const int total = w.tap + w.drag + w.cancel + w.release + w.back + w.wait;
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
    ++eventsHere_;
    // Each weight is taken off in turn until pick drops below zero. On the main screen 35 - 30 = 5
    // is no tap, and 5 - 10 = -5 makes it a drag.
    if ((pick -= w.tap) < 0) {
        const Vec2 p = aim(85);
        down(p);
        frames(static_cast<int>(rng_() % 3));
        up(p);
    } else if ((pick -= w.drag) < 0 || (pick -= w.cancel) < 0) {
        const bool lost = pick < 0 && pick >= -w.cancel;
        const Vec2 from = aim(85);
        // Half the drags head for a sprite most of the time, as a tool does for its target; the
        // rest end anywhere.
        const Vec2 to = percent(rng_) < 50 ? aim(85) : aim(0);
        const int moves = 1 + static_cast<int>(rng_() % 40);
        down(from);
        for (int i = 1; i <= moves; ++i) {
            // Runs from 1/moves up to exactly 1, so the last move is at the target, give or take
            // the wobble.
            const float t = static_cast<float>(i) / static_cast<float>(moves);
            // A finger wobbles a little around the straight line.
            std::uniform_real_distribution<float> wobble(-6, 6);
            Vec2 p{from.x + (to.x - from.x) * t + wobble(rng_),
                   from.y + (to.y - from.y) * t + wobble(rng_)};
            // The wobble can carry a point near the edge up to 6 units outside, so it is brought
            // back.
            p.x = std::clamp(p.x, 0.0f, 768.0f);
            p.y = std::clamp(p.y, 0.0f, 1024.0f);
            move(p);
        }
        // Ends at the last point moved to rather than at `to`, so the finger does not jump as it
        // leaves.
        if (lost)
            cancel(finger_);
        else
            up(finger_);
    } else if ((pick -= w.release) < 0) {
        // A lift or a cancel with no touch before it, which the game has to put up with.
        const Vec2 p = aim(50);
        if (percent(rng_) < 70)
            up(p);
        else
            cancel(p);
    } else if ((pick -= w.back) < 0) {
        back();
    } else {
        frames(static_cast<int>(rng_() % 60));
    }
    frames(static_cast<int>(rng_() % 8));
}

void Monkey::run(std::uint64_t events, const std::function<void(const std::string&)>& fail) {
    bool failed = false;
    // Adds the latest events to the message and stops the loop, so nothing is played on top of a
    // failure.
    auto failOnce = [&](const std::string& why) {
        failed = true;
        fail(why + "\nlast events:\n" + recentEvents());
    };
    // Counted from the present total, so run() can be called again. The last turn may go past the
    // end, as a single drag is many events.
    const std::uint64_t end = stats_.events + events;
    while (stats_.events < end && !failed) {
        const std::string screen = runtime_->screenName();
        const std::uint64_t before = stats_.events;
        // Now and then a visit ends with the room finished properly; each
        // screen with a finisher is finished the first time it has had five
        // random actions, or on its third visit (a hub's every tap may open
        // a close-up).
        const Room* here = room(screen);
        // eventsHere_ belongs to screen_, so it may be used only when oneAction() has already seen
        // this screen. After the first finish, the odds of one in 400 take over.
        const bool firstFinish = here && here->finish && !stats_.finishesOf.count(screen) &&
                                 screen == screen_ &&
                                 (eventsHere_ >= 5 || stats_.visitsOf[screen] >= 3);
        if (here && (firstFinish || rng_() % 400 == 0)) {
            finishHere(failOnce);
        } else if (here && screen == screen_ && eventsHere_ >= 5 && wantsCloseUp(*here)) {
            openCloseUp(failOnce);
        } else {
            oneAction(failOnce);
            // Only random play counts for the screen: a finisher's touches
            // do not.
            stats_.eventsOn[screen] += stats_.events - before;
        }
        if (runtime_->exitRequested()) {
            // The exit popup's yes ends the game; a child starts it again.
            ++stats_.exits;
            launch();
        }
        // A single warning ends the run. The screen named is the one on which the turn began,
        // which the action may have left since.
        if (engine::warningCount() > 0) {
            failOnce("the engine warned (see the log above) on " + screen);
        }
    }
    // Whatever room it is in at the end must still be finishable.
    if (!failed)
        finishHere(failOnce);
}

}  // namespace monkey
