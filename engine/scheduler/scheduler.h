// Scheduler: one-shot and repeating timers and per-frame updates.
//
// The director advances it once per frame with the frame's dt. Timers belong
// to a target node and only advance while the target is running, so a screen
// that is not yet on stage (or already replaced) does not count time. A timer
// added during a tick first counts on the next tick: "once after 0 s" means
// "on the next tick". Removal during a tick is safe; removed timers never
// fire again, and a target's timers are dropped when it is cleaned up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
  public:
    // Durations within this of a boundary count as reached, so float dt
    // summed over frames lands on the frame where the time has passed.
    static constexpr double kTimeEpsilon = 1e-4;

    using Callback = std::function<void(float)>;

    // repeat: 0 = once, -1 = forever, n = n extra times.
    void schedule(Node* target, const std::string& key, Callback callback, float interval,
                  int repeat, float delay);
    void scheduleOnce(Node* target, const std::string& key, Callback callback, float delay) {
        schedule(target, key, std::move(callback), 0, 0, delay);
    }
    void unschedule(Node* target, const std::string& key);
    bool isScheduled(const Node* target, const std::string& key) const;
    void unscheduleAllForTarget(Node* target);

    void scheduleUpdate(Node* target, Callback callback);
    void unscheduleUpdate(Node* target);

    // One tick: per-frame updates first (in registration order), then timers.
    void update(float dt);

    std::size_t timerCount() const;
    std::size_t updateCount() const;

  private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0;
        double delay = 0;
        double elapsed = 0;
        int repeatsLeft = 0;  // -1 forever
        bool firstDone = false;
        bool dead = false;
        std::uint64_t addedInTick = 0;
    };
    struct Update {
        Node* target = nullptr;
        Callback callback;
        bool dead = false;
        std::uint64_t addedInTick = 0;
    };
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Update>> updates_;
    std::uint64_t tick_ = 0;
    bool inTick_ = false;
};

}  // namespace engine
