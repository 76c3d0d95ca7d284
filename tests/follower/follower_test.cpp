// A child who cannot read and knows nothing of the game's code plays the
// whole game from the main screen. It only looks at what the glass shows:
// the hint hands in the scene graph (where their fingertips are, whether
// they pulse on one point or slide), and the drawn part of the menu
// pictures it knows by sight (the play button, a room's tile). Where a hand
// pulses it taps; where a hand slides it drags the same way and then rubs
// at the end until the hand comes back; its finger lands off the fingertip
// by a fixed distance in a direction that changes with every try, plus a
// little wobble. It never reads a room's constants or state: if nothing
// shows what to do, it is stuck, as a child would be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/game_test.h"
#include "tests/support/glass_check.h"
#include "toolkit/effects.h"

using engine::Vec2;

namespace {

constexpr const char* kHand = "HandIndication.png";
constexpr float kPi = 3.14159265f;

bool shown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    return true;
}

void collectHands(const engine::Node* node, std::vector<const engine::Sprite*>& out) {
    if (const auto* s = dynamic_cast<const engine::Sprite*>(node))
        if (s->getFileName() == kHand && shown(s) && s->getOpacity() > 0)
            out.push_back(s);
    for (const auto& child : node->getChildren()) collectHands(child.get(), out);
}

// The hands the glass shows now, in drawing order.
std::vector<const engine::Sprite*> handsShown(const engine::Node* screen) {
    std::vector<const engine::Sprite*> out;
    if (screen)
        collectHands(screen, out);
    return out;
}

// Where a hand's fingertip is on the glass (its anchor sits on the tip).
Vec2 tipOf(const engine::Sprite* hand) {
    return hand->getParent()->convertToWorldSpace(hand->getPosition());
}

// What a child makes of a hand: a pulse on one point, or a slide.
struct HandSeen {
    Vec2 from;
    Vec2 to;
    bool slide = false;
};

class Child {
  public:
    Child(platform::HeadlessRuntime& rt, float miss) : rt_(rt), miss_(miss) {}

    // Plays from the main screen until every room was finished once; the
    // log says where it went and what it did.
    bool playEverything(std::string& why);
    // Screens left to room selection or to their room by finishing them.
    const std::map<std::string, int>& finished() const { return finished_; }
    // How long the child waited for the last hand it saw, after its own
    // last touch, in seconds.
    double waited() const { return waited_ / 60.0; }
    // How long the screen had been at rest (nothing of its own pictures
    // moving or changing) when that hand showed, in seconds.
    double atRest() const { return atRest_ / 60.0; }
    // Called with every hand the child is about to follow.
    void watchHands(std::function<void(const HandSeen&)> watcher) { watcher_ = std::move(watcher); }

  private:
    // Waits up to `patience` seconds for a hand, then watches it.
    std::optional<HandSeen> look(double patience);
    // Where the finger lands for the next try, on the glass.
    Vec2 aim(Vec2 at);
    void down(Vec2 p) {
        rt_.touchDown(onGlass(p));
        frame();
    }
    void move(Vec2 p) {
        rt_.touchMove(onGlass(p));
        frame();
    }
    void up(Vec2 p) {
        rt_.touchUp(onGlass(p));
        frame();
    }
    void tap(Vec2 p) {
        down(p);
        up(p);
    }
    void frame();
    void wait(double seconds) {
        for (int f = 0; f < static_cast<int>(seconds * 60 + 0.5); ++f) frame();
    }
    static Vec2 onGlass(Vec2 p) {
        return {std::clamp(p.x, 1.0f, 767.0f), std::clamp(p.y, 1.0f, 1023.0f)};
    }
    // Taps the middle of what is drawn of the picture `file`, if shown.
    bool tapPicture(const std::string& file);
    void follow(const HandSeen& hand);

    platform::HeadlessRuntime& rt_;
    float miss_;
    int tries_ = 0;
    bool stuck_ = false;
    bool late_ = false;
    int waited_ = 0;
    int atRest_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t lastChange_ = 0;
    std::string picture_;
    std::function<void(const HandSeen&)> watcher_;
    // A screen where following the hands this often never ends is lost.
    static constexpr int kTriesPerScreen = 250;
    int triesHere_ = 0;
    // The log says each run of the same action once, with its count.
    std::string lastAction_;
    int repeats_ = 0;
    void note(const std::string& action) {
        if (action == lastAction_) {
            ++repeats_;
            return;
        }
        if (repeats_ > 1)
            log_ << " x" << repeats_;
        log_ << " " << action;
        lastAction_ = action;
        repeats_ = 1;
    }
    std::string lastScreen_;
    std::map<std::string, int> finished_;
    std::ostringstream log_;
};

// What the screen's own pictures look like now (not the hint hands, not
// particles): the child notices when anything in it moves or changes.
std::string picture(const engine::Node* screen) {
    std::ostringstream out;
    if (!screen)
        return {};
    for (const auto& child : screen->getChildren()) {
        const auto* s = dynamic_cast<const engine::Sprite*>(child.get());
        if (!s)
            continue;
        out << s->getFileName() << s->isVisible() << int{s->getOpacity()} << s->getPositionX()
            << ',' << s->getPositionY() << ',' << s->getScaleX() << ',' << s->getScaleY() << ','
            << s->getRotation() << ';';
    }
    return out.str();
}

void Child::frame() {
    rt_.frame();
    ++frames_;
    std::string now_picture = picture(rt_.screen());
    if (now_picture != picture_) {
        picture_ = std::move(now_picture);
        lastChange_ = frames_;
    }
    const std::string now = rt_.screenName();
    if (now == lastScreen_)
        return;
    // A room ends on room selection, a close-up in its room; the child
    // never leaves through the settings panel, so every such end is a
    // finished screen.
    const bool menu = lastScreen_ == "Main_screen" || lastScreen_ == "Level_screen";
    const bool intoCloseUp =
        (lastScreen_ == "BathroomCleaning" && now.rfind("BathRoom_", 0) == 0) ||
        (lastScreen_ == "KitchenView" && now == "KitchenZoomView") ||
        (lastScreen_ == "FlowerView" && now == "FlowerZoomView");
    if (!lastScreen_.empty() && !menu && !intoCloseUp)
        ++finished_[lastScreen_];
    if (repeats_ > 1)
        log_ << " x" << repeats_;
    repeats_ = 0;
    log_ << "\n" << now << ":";
    lastScreen_ = now;
    triesHere_ = 0;
    lastAction_.clear();
}

std::optional<HandSeen> Child::look(double patience) {
    const engine::RefPtr<engine::Node> screen(rt_.screen());
    const auto still = [&] { return rt_.screen() == screen.get(); };
    std::vector<const engine::Sprite*> hands = handsShown(screen.get());
    waited_ = 0;
    for (int f = 0; f < patience * 60 && hands.empty() && still(); ++f) {
        frame();
        ++waited_;
        hands = handsShown(screen.get());
    }
    if (hands.empty() || !still())
        return std::nullopt;
    // A new step's hand must come within a second of the screen coming to
    // rest (the step beginning); a hand that was showing all along counts
    // as on time.
    atRest_ = waited_ == 0 ? 0 : static_cast<int>(frames_ - lastChange_);
    const engine::Sprite* hand = hands.front();
    const auto visible = [&] { return still() && shown(hand) && hand->getOpacity() > 0; };
    // A pulse stays on its point; a slide rests at its end 0.1 s at most.
    const Vec2 first = tipOf(hand);
    bool pulse = true;
    for (int f = 0; f < 8 && pulse; ++f) {
        frame();
        pulse = visible() && tipOf(hand) == first;
    }
    if (pulse)
        return HandSeen{first, first, false};
    // A slide: wait for its gap, then watch one whole slide.
    for (int f = 0; f < 200 && visible(); ++f) frame();
    for (int f = 0; f < 60 && still() && !visible(); ++f) frame();
    if (!visible())
        return std::nullopt;
    HandSeen seen{tipOf(hand), tipOf(hand), true};
    for (int f = 0; f < 200 && visible(); ++f) {
        seen.to = tipOf(hand);
        frame();
    }
    return seen;
}

Vec2 Child::aim(Vec2 at) {
    // Each try misses in another direction (three eighths of a turn on),
    // with a wobble of up to 2 units that never repeats in step with it.
    const int k = tries_++;
    const float angle = static_cast<float>(k) * 0.75f * kPi;
    const float wobble = 2.0f * std::sin(static_cast<float>(k) * 2.3f);
    const float r = miss_ > 0 ? miss_ + wobble : 0;
    return at + Vec2{r * std::cos(angle), r * std::sin(angle)};
}

bool Child::tapPicture(const std::string& file) {
    for (engine::Sprite* s : rt_.findSprites(file)) {
        if (!shown(s) || s->getOpacity() == 0)
            continue;
        const engine::Rect drawn = testing_support::drawnGlassBox(s);
        tap(aim({drawn.getMidX(), drawn.getMidY()}));
        return true;
    }
    return false;
}

void Child::follow(const HandSeen& hand) {
    const Vec2 offset = aim({0, 0});
    if (!hand.slide) {
        note("tap");
        tap(hand.to + offset);
        return;
    }
    note("drag");
    const Vec2 from = hand.from + offset;
    const Vec2 to = hand.to + offset;
    down(from);
    constexpr int kMoves = 20;
    for (int i = 1; i <= kMoves; ++i) {
        const float t = static_cast<float>(i) / kMoves;
        move(from + (to - from) * t);
    }
    // Rubs where the hand ended, round and round, until a hand shows again
    // (this step is done, or what it wanted did not happen) or the screen
    // moves on.
    const engine::Node* screen = rt_.screen();
    const Vec2 circle[] = {{8, 0}, {0, 8}, {-8, 0}, {0, -8}};
    for (int i = 0; i < 120 && rt_.screen() == screen && handsShown(rt_.screen()).empty(); ++i)
        move(to + circle[i % 4]);
    up(to);
}

bool Child::playEverything(std::string& why) {
    // The rooms' tiles in the order the child tries them.
    const char* tiles[] = {"Level_1.png", "Level_4.png", "Level_3.png", "Level_2.png",
                           "Level_Flower_1.png"};
    std::size_t nextTile = 0;
    frame();
    for (int turn = 0; turn < 1500; ++turn) {
        const std::string name = rt_.screenName();
        if (name == "Main_screen") {
            wait(2.5);
            tapPicture("PlayBtn.png");
            wait(1.2);
            continue;
        }
        if (name == "Level_screen") {
            if (nextTile == std::size(tiles)) {
                why += log_.str();
                return !stuck_ && !late_;
            }
            wait(2.1);
            tapPicture(tiles[nextTile]);
            wait(1.2);
            if (rt_.screenName() != "Level_screen")
                ++nextTile;
            continue;
        }
        // A new step shows its hand within a second; a finished screen
        // moves on within 2.5 s of its last task.
        const std::optional<HandSeen> hand = look(3.0);
        const bool giveUp = triesHere_ >= kTriesPerScreen;
        if (!hand || giveUp) {
            if (rt_.screenName() != name)
                continue;
            if (giveUp)
                why += "stuck on " + name + ": did what the hands show " +
                       std::to_string(triesHere_) + " times and it never ended\n";
            else
                // Stuck: a grown-up takes it back to room selection (the
                // settings panel's leave-room popup) and it tries the next room.
                why += "stuck on " + name + ": nothing shows what to do for 3 s (frame " +
                       std::to_string(rt_.frameNumber()) + ")\n";
            stuck_ = true;
            rt_.back();
            frame();
            if (engine::Sprite* yes = rt_.findSprite("Popup_YES.png")) {
                const engine::Rect box = testing_support::glassBox(yes);
                tap({box.getMidX(), box.getMidY()});
            }
            wait(0.2);
            finished_.erase(name);
            continue;
        }
        ++triesHere_;
        if (atRest_ > 60)
            why += "on " + name + " a hand came " + std::to_string(atRest()) +
                   " s after the screen came to rest (frame " + std::to_string(rt_.frameNumber()) +
                   ")\n";
        late_ = late_ || atRest_ > 60;
        if (watcher_)
            watcher_(*hand);
        follow(*hand);
    }
    why += "still playing after 1500 turns" + log_.str();
    return false;
}

class FollowerTest : public testing_support::GameTest {};

TEST_F(FollowerTest, AChildFollowingOnlyTheHandsFinishesEveryRoomAndCloseUp) {
    // Off the fingertip by 0, 12 and 20 design units on the glass.
    for (const float miss : {0.0f, 12.0f, 20.0f}) {
        SCOPED_TRACE("finger off by " + std::to_string(static_cast<int>(miss)));
        TearDown();
        SetUp();
        launch();
        Child child(rt(), miss);
        std::string why;
        EXPECT_TRUE(child.playEverything(why)) << why;
        // Thirteen screens: five rooms, three bathroom close-ups, dish
        // washing and four planted pots.
        const std::map<std::string, int> expected = {
            {"RoomCleaning", 1},         {"BedRoomCleaning", 1},     {"BathroomCleaning", 1},
            {"BathRoom_BathTabView", 1}, {"BathRoom_ToiletView", 1}, {"BathRoom_WashbasinView", 1},
            {"KitchenView", 1},          {"KitchenZoomView", 1},     {"FlowerView", 1},
            {"FlowerZoomView", 4},
        };
        EXPECT_EQ(child.finished(), expected);
    }
}

// What the hands point at, step by step, as the child meets them: the
// picture under the fingertip (a tap) or under the start of the slide (a
// drag), its touch area and what is drawn of it, both on the glass. Every
// touch area is at least finger-sized; the table is printed for the notes.
TEST_F(FollowerTest, EveryStepsTargetIsFingerSizedOnTheGlass) {
    launch();
    Child child(rt(), 0);
    std::string last;
    int step = 0;
    HandSeen previous;
    std::cout
        << "| Screen | Hand | Hint | Shown after | Target | Touch area on the glass | Drawn |\n"
        << "|---|---|---|---|---|---|---|\n";
    child.watchHands([&](const HandSeen& hand) {
        const std::string screen = rt().screenName();
        if (screen != last) {
            last = screen;
            step = 0;
        } else if (hand.from == previous.from && hand.to == previous.to) {
            return;  // the same step once more
        }
        previous = hand;
        ++step;
        // The front-most picture in play under the point is what it means
        // (the highest z-order; of equal ones, the one drawn last).
        const Vec2 at = hand.from;
        const engine::Sprite* target = nullptr;
        for (const engine::Node* n : testing_support::spritesInPlay(rt().screen()))
            if (testing_support::glassBox(n).containsPoint(at) &&
                (!target || n->getLocalZOrder() >= target->getLocalZOrder()))
                target = static_cast<const engine::Sprite*>(n);
        std::ostringstream row;
        row << std::fixed << std::setprecision(0) << "| " << screen << " | " << step << " | "
            << (hand.slide ? "slide" : "pulse") << " (" << hand.from.x << ", " << hand.from.y
            << ")";
        if (hand.slide)
            row << " to (" << hand.to.x << ", " << hand.to.y << ")";
        row << std::setprecision(2) << " | " << child.waited() << " s (at rest " << child.atRest()
            << " s)" << std::setprecision(0);
        if (!target) {
            std::cout << row.str() << " | none under the hand | | |\n";
            ADD_FAILURE() << "nothing drawn under the hand: " << row.str();
            return;
        }
        const engine::Node* layer = target->getParent();
        const engine::Rect area = toolkit::touchArea(target);
        const Vec2 low = layer->convertToWorldSpace({area.getMinX(), area.getMinY()});
        const Vec2 high = layer->convertToWorldSpace({area.getMaxX(), area.getMaxY()});
        const float w = std::abs(high.x - low.x);
        const float h = std::abs(high.y - low.y);
        const engine::Rect drawn = testing_support::drawnGlassBox(target);
        row << " | " << target->getFileName() << " | " << w << " x " << h << " | "
            << drawn.size.width << " x " << drawn.size.height << " |";
        std::cout << row.str() << "\n";
        EXPECT_GE(std::min(w, h), toolkit::kFingerSize - 0.5f) << row.str();
    });
    std::string why;
    EXPECT_TRUE(child.playEverything(why)) << why;
}

}  // namespace
