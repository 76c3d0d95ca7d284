/*
 * Builds the check once and parks it far outside the design area; Open moves it to the origin and
 * Close moves it back. A press is remembered in onTouchBegan, confirmed in onTouchEnded and passed
 * to type, which judges the answer at the third digit. open_ covers the time from Open to Close,
 * judging_ blocks keys while a wrong answer is red, and resting_ outlasts Close to refuse the next
 * Open.
 */
#include "toolkit/parental_gate.h"

#include <algorithm>
#include <random>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "engine/services/platform_services.h"
#include "toolkit/effects.h"

using namespace engine;

namespace toolkit {
namespace {

constexpr Vec2 kOffScreen{100000, 100000};
// The panel is 640 × 940, centred on the design area; its parts sit at
// image rows measured from its top edge.
constexpr float kPanelTop = 512 + 470;
// Image rows count downwards and layer y upwards, so the row is subtracted from the top edge at
// 982: row(90) is 892.
constexpr float row(float imageY) {
    return kPanelTop - imageY;
}
constexpr Color3B kPlum{0x4A, 0x33, 0x50};
constexpr Color3B kCoral{0xE8, 0x48, 0x55};

}  // namespace

ParentalGate* ParentalGate::create() {
    return createScreen<ParentalGate>();
}

bool ParentalGate::init() {
    if (!Layer::init())
        return false;
    setPosition(kOffScreen);
    sums_.seed(Director::getInstance()->getPlatformServices()->randomSeed());
    Sprite* shade = createSprite(true, this, "MainScreen_BG.png", {384, 512}, 1.0f, 0);
    shade->setColor(Color3B::black());
    shade->setOpacity(150);
    createSprite(true, this, "PG_Panel.png", {384, 512}, 1.0f, 1);
    createSprite(true, this, "PG_Lock.png", {384, row(90)}, 1.0f, 2);
    close_ = createSprite(true, this, "PG_Close.png", {664, row(40)}, 1.0f, 3);

    sum_ = Label::createWithTTF("", "teddybear.ttf", 80, {560, 110}, TextHAlignment::Center,
                                TextVAlignment::Center);
    sum_->setColor(kPlum);
    sum_->setPosition(384, row(205));
    addChild(sum_, 2);

    for (std::size_t i = 0; i < slotDigits_.size(); ++i) {
        // The middle slot is centred and the others lie 110 to each side: x is 274, 384 and 494.
        const float x = 384 + (static_cast<float>(i) - 1) * 110;
        createSprite(true, this, "PG_Slot.png", {x, row(322)}, 1.0f, 2);
        slotDigits_[i] = Label::createWithTTF("", "teddybear.ttf", 76, {90, 110},
                                              TextHAlignment::Center, TextVAlignment::Center);
        slotDigits_[i]->setColor(kPlum);
        slotDigits_[i]->setPosition(x, row(322));
        addChild(slotDigits_[i], 3);
    }

    // A phone's keypad: 1 2 3 / 4 5 6 / 7 8 9 / 0.
    for (int digit = 0; digit <= 9; ++digit) {
        // Cells count from 0, left to right and top to bottom. Digit 7 takes cell 6, the left
        // column of the third line; 0 takes cell 10, the middle of the fourth line, and cell 9
        // stays empty.
        const int at = digit == 0 ? 10 : digit - 1;
        const float x = 384 + static_cast<float>(at % 3 - 1) * 140;
        const float y = row(455 + static_cast<float>(at / 3) * 120);
        Sprite* key = createSprite(true, this, "PG_Key.png", {x, y}, 1.0f, 2);
        Label* label = Label::createWithTTF(std::to_string(digit), "teddybear.ttf", 72, {110, 110},
                                            TextHAlignment::Center, TextVAlignment::Center);
        label->setColor(kPlum);
        // On the key, so it moves and squeezes with it.
        const Size size = key->getContentSize();
        label->setPosition(size.width / 2 - 2, size.height / 2 + 2);
        key->addChild(label);
        // Stored by digit, not by cell, because onTouchEnded reads the digit from the index.
        keys_[static_cast<std::size_t>(digit)] = key;
    }
    // Listening from the start: the gate is in front of its screen, so it
    // sees each touch before the screen does.
    registerTouchListener();
    return true;
}

std::string ParentalGate::question() const {
    return std::to_string(a_) + " + " + std::to_string(b_) + " = ?";
}

bool ParentalGate::Open(std::function<void()> passed) {
    if (open_ || resting_)
        return false;
    // 102..489 plus 13..89, always carrying in the units: a sum a grown-up
    // does in the head, with a three-digit answer.
    do {
        // 147 + 38 is kept since 7 + 8 is 15, while 142 + 36 is drawn again since 2 + 6 is 8. Kept
        // sums run from 120 to 578, so the answer fills the three slots exactly.
        a_ = std::uniform_int_distribution<int>(102, 489)(sums_);
        b_ = std::uniform_int_distribution<int>(13, 89)(sums_);
    } while (a_ % 10 + b_ % 10 < 10);
    sum_->setString(question());
    typed_.clear();
    // Run with typed_ empty, this clears the old digits and turns the slots from red back to plum.
    showTyped();
    passed_ = std::move(passed);
    open_ = true;
    judging_ = false;
    pressed_ = nullptr;
    setPosition(0, 0);
    return true;
}

void ParentalGate::Close() {
    open_ = false;
    judging_ = false;
    pressed_ = nullptr;
    passed_ = nullptr;
    // Only the delayed closing is cancelled. The "rest" timer must go on, or resting_ would stay
    // true and Open would keep refusing.
    unschedule("judge");
    setPosition(kOffScreen);
}

void ParentalGate::showTyped() {
    for (std::size_t i = 0; i < slotDigits_.size(); ++i) {
        slotDigits_[i]->setString(i < typed_.size() ? typed_.substr(i, 1) : "");
        slotDigits_[i]->setColor(kPlum);
    }
}

void ParentalGate::type(int digit) {
    TapSound();
    typed_ += static_cast<char>('0' + digit);
    showTyped();
    if (typed_.size() < slotDigits_.size())
        return;
    // typed_ has exactly three digits here: after a right answer the check is closed, and after a
    // wrong one judging_ holds the keys back.
    const bool right = typed_ == std::to_string(a_ + b_);
    judging_ = true;
    if (right) {
        wrongInARow_ = 0;
        // Taken out before Close, which clears passed_. It is called last, when the check is fully
        // closed, so the callback may itself call Open again.
        auto passed = std::move(passed_);
        Close();
        if (passed)
            passed();
        return;
    }
    // Wrong: the answer turns red for a moment, then the check closes and
    // rests before it can be tried again.
    for (Label* l : slotDigits_) l->setColor(kCoral);
    // Set at once, and the rest is timed from the answer, so the 0.6 s of red counts as part of
    // it.
    resting_ = true;
    ++wrongInARow_;
    scheduleOnce([this](float) { Close(); }, 0.6f, "judge");
    // The counter has already gone up, so the first wrong answer asks for restAfter(1), which is 3
    // s.
    scheduleOnce([this](float) { resting_ = false; }, restAfter(wrongInARow_), "rest");
}

float ParentalGate::restAfter(int wrongInARow) {
    float rest = 3.0f;
    // Gives 3, 6, 12, 24 and 48 s for one to five wrong answers; the sixth reaches 96 and is cut
    // to 60. The limit in the condition also ends the loop early for large counts.
    for (int i = 1; i < wrongInARow && rest < 60.0f; ++i) rest *= 2;
    return std::min(rest, 60.0f);
}

Node* ParentalGate::nodeAt(Vec2 point) const {
    if (close_->getBoundingBox().containsPoint(point))
        return close_;
    for (Sprite* key : keys_) {
        if (key->getBoundingBox().containsPoint(point))
            return key;
    }
    return nullptr;
}

bool ParentalGate::onTouchBegan(Touch* touch, Event*) {
    convertTouch(touch);
    // Touches that start while the check is closed or showing a wrong answer are not claimed here.
    if (!open_ || judging_)
        return false;
    pressed_ = nodeAt(touchPoint);
    if (pressed_) {
        pressed_->stopAllActions();
        pressed_->runAction(ScaleTo::create(0.08f, 0.9f));
    }
    // Claimed even beside the keys; pressed_ is then null and the release does nothing.
    return true;
}

void ParentalGate::onTouchEnded(Touch* touch, Event*) {
    convertTouch(touch);
    // Cleared before anything else, because type can close the check or run the callback, and no
    // old press should remain by then.
    Node* pressed = pressed_;
    pressed_ = nullptr;
    if (!pressed || !open_ || judging_)
        return;
    pressed->stopAllActions();
    // The key returns to full size before the release is tested, so sliding off it restores it
    // too.
    pressed->runAction(ScaleTo::create(0.08f, 1.0f));
    // A key counts when the finger lets go on it.
    if (nodeAt(touchPoint) != pressed)
        return;
    if (pressed == close_) {
        TapSound();
        Close();
        return;
    }
    for (int digit = 0; digit <= 9; ++digit) {
        if (keys_[static_cast<std::size_t>(digit)] == pressed) {
            type(digit);
            return;
        }
    }
}

void ParentalGate::onTouchCancelled(Touch*, Event*) {
    // Unlike the base method, this does not forward to onTouchEnded: a cancelled touch restores
    // the key but types nothing.
    if (pressed_) {
        pressed_->stopAllActions();
        pressed_->setScale(1.0f);
    }
    pressed_ = nullptr;
}

}  // namespace toolkit
