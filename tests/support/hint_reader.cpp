#include "tests/support/hint_reader.h"

#include "toolkit/hint_helper.h"

namespace testing_support {

std::optional<HintSeen> watchHint(platform::HeadlessRuntime& rt, const HintHelper* hints) {
    if (!hints)
        return std::nullopt;
    const engine::Sprite* hand = hints->getHand(0);
    // A tap hint never hides between pulses: read it where it stands.
    for (int f = 0; f < 30 && !hand->isVisible(); ++f) rt.frame();
    if (!hand->isVisible())
        return std::nullopt;
    // A slide rests at its end for 0.1 s at most (6 frames), then hides.
    const engine::Vec2 seen = hand->getPosition();
    bool still = true;
    for (int f = 0; f < 8 && still; ++f) {
        rt.frame();
        still = hand->isVisible() && hand->getPosition() == seen;
    }
    if (still)
        return HintSeen{seen, seen, hand->getRotation()};
    // A slide: wait for its gap, then watch a whole slide.
    for (int f = 0; f < 160 && hand->isVisible(); ++f) rt.frame();
    for (int f = 0; f < 60 && !hand->isVisible(); ++f) rt.frame();
    if (!hand->isVisible())
        return std::nullopt;
    HintSeen hint{hand->getPosition(), hand->getPosition(), hand->getRotation()};
    for (int f = 0; f < 200 && hand->isVisible(); ++f) {
        hint.to = hand->getPosition();
        rt.frame();
    }
    return hint;
}

}  // namespace testing_support
