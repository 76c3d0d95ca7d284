// The grown-ups' check in front of every way out of the game (the privacy
// page today; a store page or a web link tomorrow): a sum of a three-digit
// and a two-digit number, shown in numerals, answered on a keypad of
// pictures. Children under six cannot add like that, and a grown-up needs
// no English to do it in a few seconds. The sums differ at every launch,
// so taps a child once watched open nothing the next time.
//
// A wrong answer closes the check, and it cannot be opened again for a
// while: 3 s after the first, twice as long after each further one, up to
// a minute, until someone passes. Tapping at random has one chance in
// 1,000 a try, and the tries soon come a minute apart.
// Keys act on release, so the touch that answers never reaches the screen
// below as a fresh touch; the screen ignores touches while isOpen().
#pragma once

#include <array>
#include <functional>
#include <random>
#include <string>

#include "toolkit/screen_frame.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace toolkit {

class ParentalGate : public ScreenFrame {
  public:
    static ParentalGate* create();
    const char* typeName() const override { return "ParentalGate"; }

    // Shows a new sum; `passed` runs once, after the right answer. Does
    // nothing while open, or for a few seconds after a wrong answer
    // (returns false then).
    bool Open(std::function<void()> passed);
    // Closes without passing (the close button, the back key).
    void Close();
    bool isOpen() const { return open_; }

    // What is shown, e.g. "147 + 38 = ?", and the digits typed so far.
    std::string question() const;
    const std::string& typed() const { return typed_; }
    engine::Sprite* key(int digit) const { return keys_[static_cast<std::size_t>(digit)]; }
    engine::Sprite* closeButton() const { return close_; }

    bool init() override;

    // Seconds the check stays shut after a wrong answer, given how many
    // wrong answers came in a row (1 for the first).
    static float restAfter(int wrongInARow);
    // Wrong answers since the last pass, in any screen's check.
    static int wrongInARow() { return wrongInARow_; }
    static void resetWrongAnswers() { wrongInARow_ = 0; }

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  private:
    friend ParentalGate* createScreen<ParentalGate>();
    ParentalGate() = default;
    engine::Node* nodeAt(engine::Vec2 point) const;
    void type(int digit);
    void showTyped();

    static inline int wrongInARow_ = 0;
    bool open_ = false;
    bool judging_ = false;  // the answer is being shown; keys are still
    bool resting_ = false;  // after a wrong answer
    int a_ = 0, b_ = 0;
    // Seeded from the platform's random device when the check is made, so
    // each launch asks other sums; never from the director's seeds, which
    // play and replays depend on.
    std::mt19937_64 sums_;
    std::string typed_;
    std::function<void()> passed_;
    engine::Node* pressed_ = nullptr;  // where the current touch went down

    engine::Label* sum_ = nullptr;
    std::array<engine::Sprite*, 10> keys_{};
    std::array<engine::Label*, 3> slotDigits_{};
    engine::Sprite* close_ = nullptr;
};

}  // namespace toolkit
