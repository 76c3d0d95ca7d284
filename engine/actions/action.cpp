/*
 * Turns passing seconds into property changes on a Node. ActionInterval::step() adds dt to the
 * elapsed time, normalises it to t and calls update(), which works out the property from values
 * that startWithTarget() read, so starting must come before stepping. Sequence, Spawn, Repeat and
 * the eases never step their children: they start, update() and stop them from their own t, while
 * RepeatForever steps its inner action. A null target_ marks a stopped action; Sequence, Spawn and
 * Repeat test it again after a child's update(), since a call-back may have stopped them.
 */
#include "engine/actions/action.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/easing.h"
#include "engine/scene/node.h"
#include "engine/scheduler/scheduler.h"

namespace engine {
namespace {
// Summed dt values can fall a hair short of a duration through rounding; this margin keeps that
// from costing one more frame.
constexpr double kEps = Scheduler::kTimeEpsilon;

// Returns p itself rather than the result of autorelease(), so each create() keeps its concrete
// type.
template <typename T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}
}  // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}

// Zeroing the elapsed time makes the same object usable again, which RepeatForever counts on when
// it restarts its inner action.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    started_ = true;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    // A zero-length action has no fraction to compute and goes straight to its end. Otherwise 0.5
    // s into a duration of 2 s gives t = 0.25.
    double t = duration_ <= 0 ? 1.0 : elapsed_ / duration_;
    // The same test as isDone(), so the step that makes the action done has also delivered exactly
    // 1.0.
    if (elapsed_ + kEps >= duration_)
        t = 1.0;
    update(std::clamp(t, 0.0, 1.0));
}

bool ActionInterval::isDone() const {
    return elapsed_ + kEps >= duration_;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Sets done_ before update(), so a call-back that asks isDone() already gets true. A composite
// calls update() directly and leaves done_ alone.
void ActionInstant::step(float) {
    done_ = true;
    update(1.0);
}

// --- interval actions -------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return autoreleased(new MoveTo(duration, position));
}
// Reads the position when the action starts, not when it is created, so a second MoveTo in a
// Sequence departs from where the first one arrived.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void MoveTo::update(double t) {
    if (!target_)
        return;
    // Assigns the end value itself, because start_ + (end_ - start_) * 1 can miss it by float
    // rounding.
    if (t >= 1.0) {
        target_->setPosition(end_);
        return;
    }
    const auto f = static_cast<float>(t);
    target_->setPosition(start_ + (end_ - start_) * f);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(double t) {
    if (!target_)
        return;
    if (t >= 1.0) {
        target_->setScale(endX_, endY_);
        return;
    }
    const auto f = static_cast<float>(t);
    target_->setScale(startX_ + (endX_ - startX_) * f, startY_ + (endY_ - startY_) * f);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // fmod leaves a turn between -360 and 360, so one correction by 360 is enough. From 350 to 10
    // degrees, -340 becomes +20 and the turn ends at 370, the same heading as 10.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180)
        delta_ -= 360;
    if (delta_ < -180)
        delta_ += 360;
}
void RotateTo::update(double t) {
    if (!target_)
        return;
    // Land exactly on the requested angle when the path needed no wrap.
    if (t >= 1.0 && std::fabs(start_ + delta_ - end_) < 1e-3f) {
        target_->setRotation(end_);
        return;
    }
    target_->setRotation(start_ + delta_ * static_cast<float>(t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(double t) {
    if (target_)
        target_->setRotation(start_ + delta_ * static_cast<float>(t));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(double t) {
    if (!target_)
        return;
    const double v = start_ + (static_cast<double>(end_) - start_) * t;
    // An ease can pass a t below 0. Fading from 255 to 0 at t = -0.05 gives 267.75; without the
    // clamp it would round to 268 and wrap to 12 in eight bits.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
}

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
void JumpBy::update(double t) {
    if (!target_)
        return;
    if (t >= 1.0) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // frac runs from 0 to 1 once per hop, and 4 * frac * (1 - frac) is a parabola that peaks at 1
    // halfway. With two jumps, t = 0.25 gives frac 0.5 and the full height, t = 0.5 gives 0 and a
    // landing.
    const double frac = std::fmod(t * jumps_, 1.0);
    const double y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    const double x = delta_.x * t;
    target_->setPosition(start_ + Vec2{static_cast<float>(x), static_cast<float>(y)});
}

DelayTime* DelayTime::create(float duration) {
    return autoreleased(new DelayTime(duration));
}

// --- instant actions --------------------------------------------------------

Place* Place::create(Vec2 position) {
    return autoreleased(new Place(position));
}
void Place::update(double) {
    if (target_)
        target_->setPosition(position_);
}
Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(double) {
    if (target_)
        target_->setVisible(true);
}
Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(double) {
    if (target_)
        target_->setVisible(false);
}
CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
// Does nothing once the action is stopped or if it holds an empty function.
void CallFunc::update(double) {
    if (target_ && fn_) {
        // The call-back may stop this very action; keep the function alive.
        auto fn = fn_;
        fn();
    }
}

// --- Sequence ---------------------------------------------------------------

namespace {
// A free function because the Sequence constructor needs the sum for its base class, before
// actions_ exists.
double totalDuration(const std::vector<FiniteTimeAction*>& actions) {
    double d = 0;
    for (auto* a : actions) d += a->getDuration();
    return d;
}
}  // namespace

// Lays the children end to end on one time line. The entries must not be null, as each is asked
// for its duration.
Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(totalDuration(actions)) {
    double start = 0;
    for (auto* a : actions) {
        actions_.emplace_back(a);
        starts_.push_back(start);
        start += a->getDuration();
    }
}
Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return autoreleased(new Sequence(std::vector<FiniteTimeAction*>(actions)));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return autoreleased(new Sequence(actions));
}
// Starts no child yet: each one is started in update() when its turn comes, so it reads the node
// as its predecessor left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}
// A child that has finished was already stopped by update(), so only one that is under way gets
// stopped here.
void Sequence::stop() {
    if (currentStarted_ && current_ < actions_.size())
        actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}
void Sequence::update(double t) {
    const double time = t * duration_;
    // One call may finish several children. With durations 1, 0 and 2, t = 0.5 is time 1.5: the
    // first two get update(1.0) and stop, the third starts and gets (1.5 - 1) / 2 = 0.25.
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_].get();
        const double start = starts_[current_];
        const double d = a->getDuration();
        if (t < 1.0 && time + kEps < start)
            return;
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        // At t = 1 each remaining child is finished whatever the rounding of time says, so none is
        // left out at the end.
        if (t >= 1.0 || time + kEps >= start + d) {
            a->update(1.0);
            if (!target_)
                return;  // a call-back stopped this sequence
            a->stop();
            currentStarted_ = false;
            ++current_;
            continue;
        }
        a->update(d > 0 ? std::clamp((time - start) / d, 0.0, 1.0) : 1.0);
        return;
    }
}

// --- Spawn ------------------------------------------------------------------

Spawn::Spawn(std::initializer_list<FiniteTimeAction*> actions) : ActionInterval(0) {
    for (auto* a : actions) {
        actions_.emplace_back(a);
        // The spawn lasts as long as its longest child.
        duration_ = std::max(duration_, a->getDuration());
    }
}
Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return autoreleased(new Spawn(actions));
}
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}
// Marks the children finished as it goes out, so a second stop() does not reach them again.
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (i < finished_.size() && !finished_[i])
            actions_[i]->stop();
    }
    finished_.assign(actions_.size(), true);
    ActionInterval::stop();
}
void Spawn::update(double t) {
    const double time = t * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i])
            continue;
        const double d = actions_[i]->getDuration();
        // A child shorter than the spawn ends by its own duration. At time 0 or later a
        // zero-length child passes this test too, which keeps it away from the division by d.
        const bool end = t >= 1.0 || time + kEps >= d;
        actions_[i]->update(end ? 1.0 : std::clamp(time / d, 0.0, 1.0));
        if (!target_)
            return;
        if (end) {
            actions_[i]->stop();
            finished_[i] = true;
        }
    }
}

// --- Repeat -----------------------------------------------------------------

Repeat::Repeat(FiniteTimeAction* a, unsigned times)
    : ActionInterval(a->getDuration() * times), inner_(a), times_(times) {}
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return autoreleased(new Repeat(action, times));
}
// With times_ at 0 the inner action is never started, and stop() leaves it alone as well.
void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (times_ > 0)
        inner_->startWithTarget(target);
}
void Repeat::stop() {
    if (completed_ < times_)
        inner_->stop();
    completed_ = times_;
    ActionInterval::stop();
}
void Repeat::update(double t) {
    if (completed_ >= times_)
        return;
    const double d = inner_->getDuration();
    // Stands when t is 1 or the inner action has no length: the remaining cycles then all run in
    // this call.
    unsigned reached = times_;
    if (t < 1.0 && d > 0) {
        const double cycles = (t * duration_ + kEps) / d;
        // The minimum is taken as a double, so the value is within times_ before it is cast to
        // unsigned.
        reached = static_cast<unsigned>(std::min<double>(times_, std::floor(cycles)));
    }
    // Plays each passed cycle to its end instead of jumping over it, so call-backs inside fire
    // once per cycle. With d = 0.5 and three times, t = 0.6 is time 0.9: one cycle is completed
    // here and the next stands at 0.8.
    while (completed_ < reached) {
        inner_->update(1.0);
        if (!target_)
            return;
        inner_->stop();
        ++completed_;
        // No restart after the last cycle, so stop() finds nothing left to end.
        if (completed_ < times_)
            inner_->startWithTarget(target_);
    }
    if (completed_ < times_ && d > 0) {
        const double local = (t * duration_ - completed_ * d) / d;
        inner_->update(std::clamp(local, 0.0, 1.0));
    }
}

// --- RepeatForever ----------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return autoreleased(new RepeatForever(action));
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}
void RepeatForever::step(float dt) {
    if (!target_)
        return;
    inner_->step(dt);
    // Carry the time past the end of a cycle into the next one; a few
    // cycles per frame at most, so a zero-length inner action cannot spin.
    for (int guard = 0; guard < 8 && target_ && inner_->isDone(); ++guard) {
        // The surplus must be read before the restart zeroes the elapsed time. With an inner
        // length of 0.1 and a step of 0.35, it is about 0.25, then 0.15, then 0.05.
        const double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        if (!target_)
            return;
        inner_->startWithTarget(target_);
        if (over <= kEps || inner_->getDuration() <= 0)
            break;
        inner_->step(static_cast<float>(over));
    }
}

// --- eases ------------------------------------------------------------------

ActionEase::ActionEase(ActionInterval* inner, double (*curve)(double))
    : ActionInterval(inner->getDuration()), inner_(inner), curve_(curve) {}
// The inner action is started but never stepped; it gets its progress from update() alone.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}
// The end skips the curve, so the inner action receives exactly 1.0 and lands on its end value.
void ActionEase::update(double t) {
    inner_->update(t >= 1.0 ? 1.0 : curve_(t));
}

EaseSineOut* EaseSineOut::create(ActionInterval* a) {
    return autoreleased(new EaseSineOut(a, easing::sineOut));
}
EaseBackOut* EaseBackOut::create(ActionInterval* a) {
    return autoreleased(new EaseBackOut(a, easing::backOut));
}
EaseBackInOut* EaseBackInOut::create(ActionInterval* a) {
    return autoreleased(new EaseBackInOut(a, easing::backInOut));
}
EaseBounceOut* EaseBounceOut::create(ActionInterval* a) {
    return autoreleased(new EaseBounceOut(a, easing::bounceOut));
}

}  // namespace engine
