// The monkey: a random child let loose on the whole game, on the headless
// runtime. It taps, drags, lets go, loses its finger (cancel) and presses
// back, mostly on the things a child aims at (the sprites on the glass),
// with weights chosen per screen, and it moves between screens as a child
// does: play, a room tile, the settings button and the leave-room popup,
// home, the back key and the exit popup. Now and then, and at the end of a
// run, it hands the room it is in to that room's finishing player, which
// must finish it from whatever state the random touches left it in.
// Close-ups a child seldom gets into by chance (the sink behind eight
// ordered steps) are opened by the room's player now and then, and played
// at random from there.
//
// Seeded and reproducible: the same seed plays the same events. Every touch
// is one a finger can make: inside the 768 × 1024 design area.
//
// A screen class the monkey has no weights for is left at once, the way a
// child gives up: back key, and yes on a popup if one opens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/game_application.h"
#include "platform/headless/headless_runtime.h"

namespace monkey {

// How a child treats a screen: relative weights of what it does next.
struct Weights {
    int tap = 30;     // a tap on a sprite (or now and then anywhere)
    int drag = 40;    // down, a few moves, up
    int cancel = 4;   // down, a few moves, the finger lost
    int release = 2;  // an up (or cancel) with no finger down
    int back = 1;     // the back key
    int wait = 5;     // doing nothing for up to a second
    // Screens a child is eager to leave (menus): how strongly it aims at
    // the way on (play, a tile) rather than at anything.
    int aimOn = 0;
};

// Plays the running room to its end from any state; returns what it did
// (for the failure message). It must leave the room finished.
using Finisher = std::function<std::string(platform::HeadlessRuntime&)>;

struct Room {
    std::string screen;  // the screen's class name (typeName())
    std::string tile;    // its tile on room selection; none for a close-up
    Finisher finish;     // null: the monkey only plays it at random
    // Where finishing it leads: room selection, or a close-up's room.
    std::string leadsTo = "Level_screen";
    Weights weights{};
    // Plays the room until another screen runs: one of its close-ups, or
    // where finishing leads once none is left to open. Null: never used.
    Finisher playOn;
};

// One step of a room's test player: playStep(), or playStep(false) for the
// players that can also follow the hint hand.
template <typename Player>
std::string playOneStep(Player& p) {
    if constexpr (requires { p.playStep(); })
        return p.playStep();
    else
        return p.playStep(false);
}

// Steps `Player` from the running screen until `arrived()` (a finished
// screen moves on 2 s after its last task); returns what it did.
template <typename Player>
std::string stepUntil(platform::HeadlessRuntime& rt, const std::function<bool()>& arrived) {
    Player player(rt);
    std::string log;
    for (int i = 0; i < 400 && !arrived(); ++i) {
        log += playOneStep(player) + "; ";
        for (int f = 0; f < 10 && !arrived(); ++f) rt.frame();
    }
    return log;
}

// A screen finished by `Player`, which is stepped (a hub may open its
// close-ups on the way) until `leadsTo` runs.
template <typename Player>
Room finishedBy(std::string screen, std::string tile, std::string leadsTo = "Level_screen") {
    Room room;
    room.screen = std::move(screen);
    room.tile = std::move(tile);
    room.leadsTo = std::move(leadsTo);
    room.finish = [leadsTo = room.leadsTo](platform::HeadlessRuntime& rt) {
        return stepUntil<Player>(rt, [&rt, &leadsTo] { return rt.screenName() == leadsTo; });
    };
    room.playOn = [](platform::HeadlessRuntime& rt) {
        const std::string from = rt.screenName();
        return stepUntil<Player>(rt, [&rt, &from] { return rt.screenName() != from; });
    };
    return room;
}

// The rooms the monkey knows (tests/monkey/rooms.cpp).
const std::vector<Room>& rooms();
// Every screen the monkey plays at random: the two menus and the rooms'
// table, close-ups included.
std::vector<std::string> screens();
// The screens the game's code under `sourceDir` opens: each `Name::
// createScene()` it calls and each `&Name::createScene` it hands on, the
// screen table's among them (app/, menus/, rooms/, toolkit/). Read from the
// code, so a screen cannot drop out of the monkey's list unseen.
std::set<std::string> screensOpenedIn(const std::filesystem::path& sourceDir);

struct Stats {
    std::uint64_t events = 0;
    std::uint64_t finishes = 0;  // rooms finished by their players
    std::uint64_t leaves = 0;    // rooms left through the popup
    std::uint64_t exits = 0;     // the game ended by the exit popup (and restarted)
    std::uint64_t launches = 0;
    std::uint64_t closeUpsOpened = 0;                 // by a room's player, for random play there
    std::map<std::string, std::uint64_t> eventsOn;    // random events per screen
    std::map<std::string, std::uint64_t> finishesOf;  // per room
    std::map<std::string, std::uint64_t> visitsOf;    // per screen
};

class Monkey {
  public:
    Monkey(platform::HeadlessOptions options, std::uint32_t seed);
    ~Monkey();

    // Plays `events` events. Problems (a dead end, an unfinished room, a
    // warning from the engine) are reported through `fail` and end the run.
    void run(std::uint64_t events, const std::function<void(const std::string&)>& fail);
    // Finishes the room it is in, if it has a finisher; false on a problem.
    bool finishHere(const std::function<void(const std::string&)>& fail);
    // Has the room's player open one of its close-ups; false on a problem.
    bool openCloseUp(const std::function<void(const std::string&)>& fail);

    const Stats& stats() const { return stats_; }
    // Frames stepped since the first launch (1/60 s each).
    std::uint64_t framesPlayed() const;
    platform::HeadlessRuntime& runtime() { return *runtime_; }
    // The events of the last few hundred, for a failure message.
    std::string recentEvents() const;

  private:
    void launch();
    const Room* room(const std::string& screen) const;
    // Whether the room has a close-up it is time to play: one with no
    // random events yet, or now and then any.
    bool wantsCloseUp(const Room& here);
    // Lifts the finger, closes the leave-room popup and lets held-off
    // touch come back, before a player takes over.
    void settle();
    Weights weightsFor(const std::string& screen) const;
    void oneAction(const std::function<void(const std::string&)>& fail);
    bool leaveScreen(const std::string& screen,
                     const std::function<void(const std::string&)>& fail);
    // A point a finger would touch: on a sprite on the glass, or anywhere.
    engine::Vec2 aim(int onSpritePercent);
    bool namedOnGlass(const std::string& file, engine::Vec2& at) const;
    void touch(platform::InputEvent::Kind kind, engine::Vec2 p);
    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    void cancel(engine::Vec2 p);
    void back();
    void frames(int n);
    void note(const std::string& what);

    platform::HeadlessOptions options_;
    std::mt19937 rng_;
    std::unique_ptr<platform::HeadlessRuntime> runtime_;
    std::unique_ptr<GameApplication> app_;
    std::vector<engine::Ref*> kept_;
    std::uint64_t earlierFrames_ = 0;
    bool fingerDown_ = false;
    engine::Vec2 finger_;
    Stats stats_;
    std::string screen_;
    std::uint64_t eventsHere_ = 0;
    std::vector<std::string> recent_;
    std::size_t recentNext_ = 0;
};

// Resident memory of this process in bytes.
std::uint64_t residentBytes();

}  // namespace monkey
