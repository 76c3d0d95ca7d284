// Actions: timed changes of a node's properties, composed into sequences,
// spawns and repeats, with ease wrappers.
//
// Timing is exact on a fixed step: an action of duration d run at frame k is
// stepped with each following frame's dt and finishes on the frame where d
// has passed (within Scheduler::kTimeEpsilon), landing exactly on its end
// value. Composite actions work on absolute time, so leftovers carry across
// their children and repeats.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Node;

// The life cycle is startWithTarget(), then step() until isDone(), then stop(). A stopped action
// can be started again, as the repeats do with their inner action.
class Action : public Ref {
  public:
    // Overrides call their base version first to set target_, then reset their own state or read
    // start values from the node.
    virtual void startWithTarget(Node* target);
    // Ends the action where it is; called when it finishes or is stopped.
    virtual void stop();
    // ActionManager asks this after each step() and drops and stops the action when it is true.
    virtual bool isDone() const = 0;
    // Advances by dt seconds of running time.
    virtual void step(float dt) = 0;
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

  protected:
    Action() = default;
    // A bare pointer, null before the start and after stop(). Code that changes the node tests it
    // first.
    Node* target_ = nullptr;
    int tag_ = -1;

  private:
    friend class ActionManager;
    // The manager's tick if the action was added during an update, else 0. An action is not
    // stepped in the tick it carries here.
    std::uint64_t addedTick_ = 0;
};

// An action of known length, which lets a composite place it on a time line and drive it through
// update() alone.
class FiniteTimeAction : public Action {
  public:
    double getDuration() const { return duration_; }
    // Sets the state at normalised time t (0 start, 1 end).
    virtual void update(double t) = 0;

  protected:
    // A negative duration is stored as 0, so such an action ends on its first step.
    explicit FiniteTimeAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    // Seconds, held as a double so that sums over many children lose little. Spawn raises it while
    // it collects its children.
    double duration_;
};

// Maps elapsed time onto update(); a subclass supplies update() and, if it needs start values, an
// override of startWithTarget().
class ActionInterval : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

  protected:
    explicit ActionInterval(double duration) : FiniteTimeAction(duration) {}
    // Grows in step() only, so it stays 0 in a child that a composite drives through update().
    double elapsed_ = 0;
    bool started_ = false;
};

// Takes no time: a single step() applies the change and finishes it. Its zero duration lets
// several follow one another in a Sequence within one frame.
class ActionInstant : public FiniteTimeAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  protected:
    ActionInstant() : FiniteTimeAction(0) {}
    bool done_ = false;
};

// --- interval actions ---------------------------------------------------

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    MoveTo(float d, Vec2 p) : ActionInterval(d), end_(p) {}
    // start_ has no meaning until startWithTarget() has run; end_ is fixed at creation.
    Vec2 start_, end_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    ScaleTo(float d, float sx, float sy) : ActionInterval(d), endX_(sx), endY_(sy) {}
    // The two axes are interpolated separately, each from its own start.
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Turns the shortest way to an absolute angle.
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    RotateTo(float d, float deg) : ActionInterval(d), end_(deg) {}
    // delta_ is the signed turn worked out at the start, at most 180 degrees either way.
    float start_ = 0, delta_ = 0, end_;
};

// Turns by a relative amount that is not shortened: 720 makes two full turns.
class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    RotateBy(float d, float deg) : ActionInterval(d), delta_(deg) {}
    float start_ = 0, delta_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    FadeTo(float d, std::uint8_t o) : ActionInterval(d), end_(o) {}
    std::uint8_t start_ = 255, end_;
};

// Hops `jumps` times of `height` while moving by `delta` in total.
class JumpBy : public ActionInterval {
  public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(double t) override;

  private:
    JumpBy(float d, Vec2 delta, float h, int j)
        : ActionInterval(d), delta_(delta), height_(h), jumps_(j) {}
    // delta_ is relative to start_, so the same action can be repeated and moves on from wherever
    // the node then stands.
    Vec2 start_, delta_;
    float height_;
    int jumps_;
};

// Leaves the node alone; its duration is what holds back the next action of a Sequence.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    void update(double) override {}

  private:
    explicit DelayTime(float d) : ActionInterval(d) {}
};

// --- instant actions ----------------------------------------------------

class Place : public ActionInstant {
  public:
    static Place* create(Vec2 position);
    void update(double t) override;

  private:
    explicit Place(Vec2 p) : position_(p) {}
    Vec2 position_;
};

class Show : public ActionInstant {
  public:
    static Show* create();
    void update(double t) override;
};

class Hide : public ActionInstant {
  public:
    static Hide* create();
    void update(double t) override;
};

// Runs a function when its turn comes; inside a Repeat it runs again in each cycle.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> fn);
    void update(double t) override;

  private:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// --- composites -----------------------------------------------------------

class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // Start of each child in seconds from the start of the sequence, parallel to actions_.
    // Durations 1, 0 and 2 give 0, 1 and 1.
    std::vector<double> starts_;
    // The child whose turn it is; equals the size of actions_ once all have finished.
    std::size_t current_ = 0;
    // True between the current child's start and its stop.
    bool currentStarted_ = false;
};

// Runs its children side by side; all are started at the same moment, so each reads the node
// before any of them changes it.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  private:
    explicit Spawn(std::initializer_list<FiniteTimeAction*> actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // One flag per child, set when it is stopped. A flagged child must get no further update()
    // while the longer ones go on.
    std::vector<bool> finished_;
};

// Plays one action times_ over, restarting the same object, so a relative action adds up while an
// absolute one starts where it last ended.
class Repeat : public ActionInterval {
  public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  private:
    Repeat(FiniteTimeAction* a, unsigned times);
    RefPtr<FiniteTimeAction> inner_;
    unsigned times_;
    // Cycles finished so far; when it equals times_, the inner action is not running.
    unsigned completed_ = 0;
};

// Derives from Action, not FiniteTimeAction: it has no length, so the type system keeps it out of
// sequences, spawns and repeats. It ends only through stop().
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

  private:
    explicit RepeatForever(ActionInterval* a) : inner_(a) {}
    RefPtr<ActionInterval> inner_;
};

// --- eases ------------------------------------------------------------------

class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double t) override;

  protected:
    // Takes its length from the inner action, which must not be null.
    ActionEase(ActionInterval* inner, double (*curve)(double));

  private:
    RefPtr<ActionInterval> inner_;
    // Maps t to the progress handed to the inner action; not called for t = 1.
    double (*curve_)(double);
};

// This class and the three after it differ only in the curve that create() passes on.
class EaseSineOut : public ActionEase {
  public:
    static EaseSineOut* create(ActionInterval* action);

  private:
    using ActionEase::ActionEase;
};
class EaseBackOut : public ActionEase {
  public:
    static EaseBackOut* create(ActionInterval* action);

  private:
    using ActionEase::ActionEase;
};
class EaseBackInOut : public ActionEase {
  public:
    static EaseBackInOut* create(ActionInterval* action);

  private:
    using ActionEase::ActionEase;
};
class EaseBounceOut : public ActionEase {
  public:
    static EaseBounceOut* create(ActionInterval* action);

  private:
    using ActionEase::ActionEase;
};

}  // namespace engine
