// A tool or object the child drags with one finger: a spray, a towel, a
// brush, a toy to put away. The screen keeps one DragTool per draggable
// sprite, configured with its own home, offsets and working square, and
// calls it from its touch handlers; the screen itself decides which step
// is on and what a finished step does.
//
// How a screen uses it:
//
//   // creation: the sprite exists (opacity 0 = hidden until its step)
//   brush = toolkit::DragTool(brushSprite, {96, 144}).workingSquare({0, -50, 50, 50});
//   // DisplayIndication(step): show the tool, and end the drag hint where
//   // the finger must be, not on the dirt, because the brush cleans with
//   // its head, off the finger:
//   brush.show();
//   hints->ShowHandOneDirectional(0.2f, 60, 10000, 2.0f, brush.home(),
//                                 brush.fingerFor(spot->getPosition()), 0);
//   // touch-down: picked up when the touch is on it and it is idle (255):
//   // tap sound, hint hand 0 hidden, opacity 254, onPickUp.
//   brush.pickUp(touchPoint, hintHelper);
//   // touch-move: while held it rides above the finger (touch + rideOffset,
//   // z-order dragZ); then the screen fades the dirt under the square:
//   if (brush.follow(touchPoint)) {
//       brush.forEachTouched(spots, [&](int i) {
//           if (toolkit::fadeDirt(spots[i], 3) == toolkit::Fade::Cleared) burst(...);
//       });
//       if (all clean) brush.finish();   // 253, parked off screen
//   }
//   // ToolTouchEnd: a tool still held flies home in 0.5 s with all touch
//   // held off meanwhile; on landing it rests (z-order 1, opacity 255),
//   // onLanded runs, then the screen shows its hint again:
//   brush.release(this, [this] { DisplayIndication(stepCounter); });
//
// An object dragged to a place (a toy to its shelf) uses the same pick-up,
// follow and release, and settle(place) once its box reaches the place.
//
// The working square is a rectangle relative to the tool's position (its
// anchor point): the part of the picture that cleans, e.g. a brush's
// bristles or the patch a spray's mist lands on. With an empty square the
// tool's whole hit box works (a towel). Reach::Overlap asks the dirt's hit
// box to meet the square; Reach::Centre asks the square to hold the dirt's
// position (a vacuum's nozzle). fingerFor() does not clamp: lay the art out
// so that the finger point of every dirt lies on the glass.
//
// Object state lives in opacity, as everywhere in the game: 0 hidden,
// 255 idle and touchable, 254 held, 253 done.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/scene/sprite.h"

class HintHelper;

namespace toolkit {

class ScreenFrame;

inline constexpr std::uint8_t kIdle = 255;
inline constexpr std::uint8_t kHeld = 254;
inline constexpr std::uint8_t kDone = 253;
// Where objects out of play wait, instead of being hidden or removed.
inline constexpr engine::Vec2 kParked{100000, 100000};

inline void park(engine::Node* node) {
    node->setPosition(kParked);
}

enum class Fade {
    AlreadyClean,  // it was at 0: nothing changed
    Faded,         // lowered by the step
    Cleared,       // this move took it from 1..5 to 0
};

// One touch-move's cleaning of a dirt sprite: at 6 or more it loses
// `amount` (never going below 0); from 1 to 5 it is cleared to 0.
Fade fadeDirt(engine::Sprite* dirt, int amount);

// True when every sprite is at opacity `value`.
bool allAt(std::span<engine::Sprite* const> sprites, std::uint8_t value);

class DragTool {
  public:
    enum class Reach { Overlap, Centre };

    struct Options {
        engine::Vec2 home;
        // Where the tool rides relative to the finger while held.
        engine::Vec2 rideOffset{0, 40};
        // Relative to the tool's position; an empty size means the whole
        // hit box of the tool.
        engine::Rect workingSquare{};
        Reach reach = Reach::Overlap;
        // z-order while held (negative: unchanged) and at rest.
        int dragZ = 10;
        int restZ = 1;
        float flightSeconds = 0.5f;
        // Touch is held off this long from the release.
        float holdTouchSeconds = 0.5f;
        bool tapSound = true;
        // Touchable on its way home: idle (255) from the release, not from
        // the landing, and a pick-up in flight stops the flight in the
        // finger. For rooms that keep touch on while a tool goes back.
        bool catchableInFlight = false;
        // Called after the pick-up (e.g. a spray starts to puff).
        std::function<void(engine::Sprite*)> onPickUp;
        // Called on release, after the tool's actions are stopped and
        // before it flies (e.g. the spray stops and shows its still image).
        std::function<void(engine::Sprite*)> onRelease;
        // Called when it has landed and rests, before the screen's hint.
        std::function<void(engine::Sprite*)> onLanded;
    };

    DragTool() = default;
    // A tool resting at `home`, with the defaults above; the setters below
    // change one option each and can be chained.
    DragTool(engine::Sprite* sprite, engine::Vec2 home);
    DragTool& rideOffset(engine::Vec2 offset);
    DragTool& workingSquare(engine::Rect square, Reach reach = Reach::Overlap);
    DragTool& zOrders(int dragZ, int restZ);
    DragTool& holdTouch(float seconds);
    DragTool& silentPickUp();
    DragTool& catchableInFlight();
    DragTool& onPickUp(std::function<void(engine::Sprite*)> fn);
    DragTool& onRelease(std::function<void(engine::Sprite*)> fn);
    DragTool& onLanded(std::function<void(engine::Sprite*)> fn);

    engine::Sprite* sprite() const { return sprite_; }
    engine::Vec2 home() const { return options_.home; }
    const Options& options() const { return options_; }
    bool isIdle() const;
    bool isHeld() const;
    bool isDone() const;

    // Makes a hidden tool touchable (opacity 255) where it stands.
    void show();
    // Touch-down: when the touch lies in the tool's touch area (its hit
    // box grown to finger size, toolkit::touchArea) and the tool is idle:
    // tap sound, hint hand 0 hidden, held (254), onPickUp. True if it was
    // picked up.
    bool pickUp(engine::Vec2 touch, HintHelper* hints);
    // Touch-move: while held the tool rides at touch + rideOffset, at dragZ.
    // True while it is held.
    bool follow(engine::Vec2 touch);
    // Rides at touch + rideOffset, at dragZ, whatever its opacity says: for
    // objects whose screen keeps "held" elsewhere (a selected piece, a
    // stand-in picture for a tool lying at home).
    void ride(engine::Vec2 touch);

    // The working square where the tool is now, in its parent's coordinates.
    engine::Rect workingArea() const;
    // Whether the working square reaches `dirt` now (by the tool's Reach).
    bool touches(const engine::Node* dirt) const;
    // Calls fn(i) for each dirt sprite i the working square reaches now.
    void forEachTouched(std::span<engine::Sprite* const> dirts,
                        const std::function<void(int)>& fn) const;
    // The finger point at which the held tool's working square is centred on
    // `target`: where a drag hint must end, and where a finger must rub.
    engine::Vec2 fingerFor(engine::Vec2 target) const;

    // One move's cleaning: every dirt the working square reaches fades by
    // `amount` (fadeDirt); onCleared runs for each one this move clears.
    // True when all of `dirts` are clean (opacity 0).
    bool scrub(std::span<engine::Sprite* const> dirts, int amount,
               const std::function<void(engine::Sprite*)>& onCleared = {}) const;
    // One move's laying on (foam, water): every coat the working square
    // reaches that is not on yet (opacity 0) shows at once (255); a coat
    // already on is left as it is. True when all of `coats` are on.
    bool lay(std::span<engine::Sprite* const> coats) const;

    // The tool's step hint: shows the tool, then the standard drag hint
    // (hand 0, delay 0.2 s, rotation 60, 10000 repeats of 2 s) from its home
    // to the finger point for the first of `dirts` that `needsWork`. False,
    // and no hand, when none does.
    bool showHint(HintHelper* hints, std::span<engine::Sprite* const> dirts,
                  const std::function<bool(const engine::Sprite*)>& needsWork);

    // Touch-up: a held tool flies home. Touch is held off on `screen` (a
    // null screen keeps touch on), the tool's actions stop, onRelease runs
    // (a tool catchable in flight is then idle again), it moves home in
    // flightSeconds; then it rests (restZ, opacity 255), onLanded runs, then
    // `afterLanding`. False (and nothing happens) unless it was held.
    bool release(ScreenFrame* screen, std::function<void()> afterLanding);
    // The screen to pass for a flight home with touch left on.
    static constexpr ScreenFrame* kTouchStaysOn = nullptr;
    // The flight of release(), whatever its opacity says: touch held off,
    // actions stopped, onRelease, home in flightSeconds, then it rests.
    void flyHome(ScreenFrame* screen, std::function<void()> afterLanding);
    // Puts the object down for good at `at`: actions stopped, done (253),
    // restZ. Used when a dragged object reaches its place.
    void settle(engine::Vec2 at);
    // Its step is finished: its actions stop (nothing keeps animating off
    // screen), done (253), parked off screen.
    void finish();

  private:
    // The working square relative to the tool's position.
    engine::Rect relativeSquare() const;

    engine::Sprite* sprite_ = nullptr;
    Options options_;
};

}  // namespace toolkit
