/*
 * Runs per-frame updates and then timers on each tick, skipping entries whose target is not
 * running. Both lists may be changed from inside a callback: removal only marks an entry dead,
 * additions wait at the end of the vector, and compact erases the dead ones once the tick is over.
 * The tick number tells entries made during the current tick from older ones.
 */
#include "engine/scheduler/scheduler.h"

#include <algorithm>

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

// Keeps a target alive while one of its callbacks runs, so a callback that
// removes its own node from the tree cannot free it under our feet.
struct TargetGuard {
    explicit TargetGuard(Node* n) : node(n) {
        if (node)
            node->retain();
    }
    ~TargetGuard() {
        if (node)
            node->release();
    }
    TargetGuard(const TargetGuard&) = delete;
    TargetGuard& operator=(const TargetGuard&) = delete;
    Node* node;
};

// An entry without a target has no node to wait for, so it counts as active.
bool targetActive(const Node* target) {
    return target == nullptr || target->isRunning();
}

}  // namespace

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval,
                         int repeat, float delay) {
    // One timer per target and key: scheduling again replaces the old one and starts its time from
    // zero.
    unschedule(target, key);
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeatsLeft = repeat;
    // A timer made during a tick must not count that tick's time.
    timer->addedInTick = inTick_ ? tick_ : 0;
    timers_.push_back(std::move(timer));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key)
            t->dead = true;
    }
    // During a tick update() is walking the vectors by index, so erasing here would shift entries
    // under it.
    if (!inTick_)
        compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
        return !t->dead && t->target == target && t->key == key;
    });
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& t : timers_) {
        if (t->target == target)
            t->dead = true;
    }
    for (auto& u : updates_) {
        if (u->target == target)
            u->dead = true;
    }
    if (!inTick_)
        compact();
}

void Scheduler::scheduleUpdate(Node* target, Callback callback) {
    unscheduleUpdate(target);
    auto u = std::make_unique<Update>();
    u->target = target;
    u->callback = std::move(callback);
    u->addedInTick = inTick_ ? tick_ : 0;
    updates_.push_back(std::move(u));
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updates_) {
        if (u->target == target)
            u->dead = true;
    }
    if (!inTick_)
        compact();
}

void Scheduler::update(float dt) {
    // Counting starts at 1, so the 0 given to entries made between ticks never matches.
    ++tick_;
    inTick_ = true;

    // Entries appended during the tick live past `n` or carry this tick's
    // number; either way they wait for the next tick.
    const std::size_t updateCount = updates_.size();
    for (std::size_t i = 0; i < updateCount; ++i) {
        // The pointer survives a callback that adds entries: growth moves the unique_ptrs, not
        // what they own.
        Update* u = updates_[i].get();
        if (u->dead || u->addedInTick == tick_ || !targetActive(u->target))
            continue;
        TargetGuard guard(u->target);
        u->callback(dt);
    }

    const std::size_t timerCount = timers_.size();
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i].get();
        if (t->dead || t->addedInTick == tick_ || !targetActive(t->target))
            continue;
        t->elapsed += dt;
        const double due = t->firstDone ? t->interval : t->delay;
        if (t->elapsed + kTimeEpsilon < due)
            continue;
        // The overshoot carries over: with interval 0.5 and dt 0.2 it fires at 0.6 and keeps 0.1.
        // A timer fires at most once per tick, so a long dt is caught up over the following ticks.
        t->elapsed = std::max(0.0, t->elapsed - due);
        t->firstDone = true;
        // A repeat of 2 fires three times, with 2, 1 and 0 left; -1 is never counted down.
        const bool last = t->repeatsLeft == 0;
        if (t->repeatsLeft > 0)
            --t->repeatsLeft;
        // Marked before the callback runs, so isScheduled already says false inside it.
        if (last)
            t->dead = true;
        // Copy the callback: the timer may be replaced while it runs.
        Callback callback = t->callback;
        TargetGuard guard(t->target);
        callback(dt);
    }

    inTick_ = false;
    compact();
}

void Scheduler::compact() {
    std::erase_if(timers_, [](const auto& t) { return t->dead; });
    std::erase_if(updates_, [](const auto& u) { return u->dead; });
}

std::size_t Scheduler::timerCount() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; }));
}

std::size_t Scheduler::updateCount() const {
    return static_cast<std::size_t>(
        std::count_if(updates_.begin(), updates_.end(), [](const auto& u) { return !u->dead; }));
}

}  // namespace engine
