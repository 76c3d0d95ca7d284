/*
 * Drives the kitchen and its dish-washing close-up by touch, one step per call. playStep looks up
 * the running screen afresh, closes an open popup first, then hands over to playKitchen or
 * playCloseUp, which pick the next touch from the step number and the sprites' opacities. Because
 * progress is read from the screen and not kept in the player, a call can pick up from a half-done
 * state. playUntil, enterKitchen, enterCloseUp and finishKitchen repeat such steps under a fixed
 * limit, so a stuck screen ends the loop instead of hanging it.
 */
#include "tests/kitchen/kitchen_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "menus/setting_panel.h"
#include "tests/support/room_entry.h"
#include "toolkit/hint_helper.h"

using namespace engine;

namespace kitchen_test {

namespace {
// High on the kitchen wall, left of the clock, and on the close-up's tiles:
// nothing reacts there in any step, so a tap only lets go of what was held.
constexpr Vec2 kKitchenBareWall{300, 1100};
constexpr Vec2 kCloseUpBareWall{600, 1000};

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// At most one of the two pointers is set, since both come from casting the same running screen;
// with neither set the result is null.
HintHelper* hintsOf(const KitchenView* r, const KitchenZoomView* z) {
    if (r)
        return r->getHintHelper();
    return z ? z->getHintHelper() : nullptr;
}

toolkit::SettingsOverlay* panelOf(const KitchenView* r, const KitchenZoomView* z) {
    if (r)
        return r->getSettingPanel();
    return z ? z->getSettingPanel() : nullptr;
}

// What a carried object of the kitchen's steps 2 to 9 is and where it goes.
Sprite* carried(const KitchenView* r, int step) {
    // Steps map to sprite numbers counted from 1: step 2 is fridge item 1 and step 5 is item 4;
    // step 6 is plate 1 and step 8 is plate 3. Whatever is left falls through to the clean plate,
    // so callers must pass only 2 to 9.
    if (step >= 2 && step <= 5)
        return r->getFridgeItem(step - 1);
    if (step >= 6 && step <= 8)
        return r->getDirtyPlate(step - 5);
    return r->getCleanPlate();
}
// Must split the steps exactly as carried() does, or an object would be taken to another one's
// place.
Vec2 targetOf(const KitchenView* r, int step) {
    if (step >= 2 && step <= 5)
        return r->getFridgePlace(step - 1);
    if (step >= 6 && step <= 8)
        return r->getSinkPlace(step - 5);
    return r->getCleanPlatePlace();
}
}  // namespace

// The cast gives null once another screen runs, so fetch the pointer again after a step that may
// change screens.
KitchenView* Player::room() const {
    return dynamic_cast<KitchenView*>(rt_.screen());
}
KitchenZoomView* Player::zoom() const {
    return dynamic_cast<KitchenZoomView*>(rt_.screen());
}

std::optional<Hint> Player::readHint() {
    return testing_support::watchHint(rt_, hintsOf(room(), zoom()));
}

std::string Player::playStep(bool followHint, std::optional<Hint>* hintOut) {
    KitchenView* r = room();
    KitchenZoomView* z = zoom();
    if (!r && !z)
        return "not in the kitchen";
    toolkit::SettingsOverlay* panel = panelOf(r, z);
    if (panel && panel->isPopupOpen()) {
        tapNode(panel->getNoButton());
        wait(0.1);
        return "close the leave-room popup";
    }
    std::optional<Hint> hint;
    if (followHint)
        hint = readHint();
    // Written on each call that gets this far, so without followHint the caller's old hint is
    // cleared.
    if (hintOut)
        *hintOut = hint;
    return r ? playKitchen(r, followHint, hint) : playCloseUp(z, followHint, hint);
}

std::string Player::playKitchen(KitchenView* r, bool followHint, const std::optional<Hint>& hint) {
    if (r->isFinished()) {
        wait(2.1);
        return "watch the room-completed effect";
    }
    const int step = r->getStep();
    const bool useHint = followHint && hint.has_value();
    switch (step) {
        case 1:
            if (r->getFridgeDoor()->getOpacity() != 255) {
                wait(0.3);
                return "wait for the fridge";
            }
            tap(useHint ? hint->to : reachableCentre(r->getFridgeDoor()));
            wait(0.3);
            return "open the fridge";
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: {
            Sprite* object = carried(r, step);
            // Opacity doubles as the object's state here: 255 can be picked up, 254 is held, and
            // 253 at step 8 is the last plate lying in the sink. Any other value means the screen
            // is still busy, so the step only waits.
            const int state = object->getOpacity();
            if (state == 254) {
                // Still held from a drag whose release the popup took.
                tap(kKitchenBareWall);
                wait(0.7);
                return "let go of what was held";
            }
            if (state == 253 && step == 8) {
                tap(useHint ? hint->to : reachableCentre(object));
                wait(0.6);
                return "tap the plate in the sink to wash the dishes";
            }
            if (state != 255) {
                wait(0.6);
                return "wait for the step to move on";
            }
            const Vec2 grab = useHint ? hint->from : reachableCentre(object);
            const Vec2 target = targetOf(r, step);
            // The object rides above the finger, so the finger stops short of the target: for a
            // place at y 500 it ends at 460, or at 440 for the clean plate of step 9. A hint's end
            // point is used as it is, with nothing subtracted.
            const Vec2 finger =
                useHint ? hint->to : Vec2{target.x, target.y - (step == 9 ? 60.0f : 40.0f)};
            dragTo(grab, finger, 20);
            up(finger);
            wait(0.7);
            return "carry " + object->getFileName();
        }
        case 10: {
            if (r->getSelectedWasteFood() != 0) {
                tap(kKitchenBareWall);
                wait(0.7);
                return "let go of the waste food";
            }
            // Without a hint the first piece at full opacity is taken. With one, the piece must
            // also lie under the hand's start, so that the touch and the reported number agree; if
            // neither fits, n stays 0 and the step waits.
            int n = 0;
            for (int i = 1; i <= 2 && n == 0; ++i) {
                Sprite* s = r->getWasteFood(i);
                if (s->getOpacity() == 255 &&
                    (!useHint || s->getBoundingBox().containsPoint(hint->from)))
                    n = i;
            }
            if (n == 0) {
                wait(0.7);
                return "wait for the throw";
            }
            const Vec2 grab = useHint ? hint->from : reachableCentre(r->getWasteFood(n));
            const Vec2 drop = r->getBinDropPoint();
            const Vec2 finger = useHint ? hint->to : Vec2{drop.x, drop.y - 40};
            dragTo(grab, finger, 20);
            up(finger);
            wait(0.8);
            return "throw waste food " + std::to_string(n);
        }
        case 11:
        case 12: {
            Sprite* tool = step == 11 ? r->getTowel() : r->getWiper();
            if (tool->getOpacity() == 254) {
                tap(kKitchenBareWall);
                wait(0.7);
                return "let go of the tool";
            }
            if (tool->getOpacity() != 255) {
                wait(0.7);
                return "wait for the tool";
            }
            Sprite* dirt = r->getWallDust();
            if (step == 12) {
                // Patch 2 is mopped until its opacity is 0, then patch 1.
                dirt = r->getWaterDust(r->getWaterDust(2)->getOpacity() != 0 ? 2 : 1);
                if (useHint) {
                    // The dust whose finger point the hand shows.
                    const float d1 = distance(r->wiperFingerFor(r->getWaterDustPoint(1)), hint->to);
                    const float d2 = distance(r->wiperFingerFor(r->getWaterDustPoint(2)), hint->to);
                    dirt = r->getWaterDust(d1 < d2 ? 1 : 2);
                }
            }
            const Vec2 finger = step == 11 ? r->towelFingerFor(dirt->getPosition())
                                           : r->wiperFingerFor(dirt->getPosition());
            const Vec2 grab = useHint ? hint->from : reachableCentre(tool);
            dragTo(grab, useHint ? hint->to : finger, 20);
            // The drag may end at the hint's point, but the rubbing centres on the point worked
            // out from the dirt. It stops when the dirt's opacity reaches 0 or after 120 moves;
            // running out is not reported as a failure, only the count shows it.
            const int moves = rub(
                finger, [dirt] { return dirt->getOpacity() == 0; }, 120);
            up(finger);
            wait(0.7);
            return std::string(step == 11 ? "towel" : "mop") + " (" + std::to_string(moves) +
                   " rubs)";
        }
        default:
            wait(0.1);
            return "unknown step " + std::to_string(step);
    }
}

// The second tap's opacity sets the phase: 255 is turned on, 254 means scrub, 253 is turned off,
// and anything else waits for the screen to change.
std::string Player::playCloseUp(KitchenZoomView* z, bool followHint,
                                const std::optional<Hint>& hint) {
    Sprite* tap2 = z->getTap(2);
    Sprite* brush = z->getBrush();
    const bool useHint = followHint && hint.has_value();
    // A held brush shows as 253, not 254 as for the kitchen's objects. It is let go before the tap
    // is looked at, because the scrubbing phase starts only from a brush at 255.
    if (brush->getOpacity() == 253) {
        tap(kCloseUpBareWall);
        wait(0.7);
        return "let go of the brush";
    }
    switch (tap2->getOpacity()) {
        case 255:
            tap(useHint ? hint->to : reachableCentre(tap2));
            wait(0.3);
            return "turn the tap on";
        case 254: {
            if (brush->getOpacity() != 255) {
                wait(0.7);
                return "wait for the brush";
            }
            const Vec2 grab = useHint ? hint->from : reachableCentre(brush);
            const Vec2 at = useHint ? hint->to : z->scrubFinger();
            dragTo(grab, at, 15);
            const int moves = scrub(
                at, [z] { return z->isWashingDone(); }, 2000);
            up(at);
            wait(0.7);
            return "scrub the dishes (" + std::to_string(moves) + " moves)";
        }
        case 253:
            tap(useHint ? hint->to : reachableCentre(tap2));
            wait(0.6);
            return "turn the tap off";
        default:
            wait(0.6);
            return "wait to go back to the kitchen";
    }
}

// Gives up silently after 80 steps, so callers should check the step they reached. A kitchen
// already past the wanted step, or finished, returns at once; nothing is replayed.
void Player::playUntil(int step) {
    for (int i = 0; i < 80; ++i) {
        KitchenView* r = room();
        if (r && (r->getStep() >= step || r->isFinished()))
            return;
        // Steps 9 and on need the dishes washed first.
        if (!r && !(zoom() && step >= 9))
            return;
        playStep(false);
    }
}

void Player::enterKitchen() {
    KitchenView* r = room();
    toolkit::SettingsOverlay* panel = panelOf(r, zoom());
    // Only an untouched kitchen with no popup is reused; one at a later step is left and entered
    // again to get back to step 1.
    if (r && r->getStep() == 1 && panel && !panel->isPopupOpen()) {
        // Its listener joins on the first tick.
        rt_.frame();
        return;
    }
    if (panel) {
        // A kitchen already under way, or the close-up: leave it first.
        wait(0.7);
        // Back is sent only when the popup is shut; one that is already open goes straight to the
        // Yes button.
        if (!panel->isPopupOpen()) {
            rt_.back();
            rt_.frame();
        }
        tapNode(panel->getYesButton());
    }
    testing_support::enterRoom(rt_, "Level_2.png", "KitchenView");
}

void Player::enterCloseUp() {
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (zoom()) {
            rt_.frame();
            return;
        }
        // Past step 8 the dishes are behind, so playing on would not lead to the close-up; a fresh
        // kitchen is needed. The inner loop then breaks when the screen changes, and the next
        // attempt sees whether it became the close-up.
        if (KitchenView* r = room(); !r || r->getStep() > 8 || r->isFinished())
            enterKitchen();
        for (int i = 0; i < 40; ++i) {
            KitchenView* r = room();
            if (!r || r->getStep() > 8)
                break;
            playStep(false);
        }
    }
}

bool finishKitchen(platform::HeadlessRuntime& rt, std::string* log) {
    Player player(rt);
    // Whatever the last touch set going (a throw, a flight home) ends first.
    player.wait(0.7);
    for (int i = 0; i < 120; ++i) {
        if (rt.screenName() == "Level_screen")
            return true;
        if (!player.inKitchen())
            break;
        const KitchenView* r = player.room();
        // Noted before playStep, which can move the step on or replace the screen, after which r
        // must not be used.
        const std::string at = r ? "kitchen " + std::to_string(r->getStep()) : "close-up";
        const std::string did = player.playStep(false);
        if (log)
            *log += at + ": " + did + "; ";
    }
    // Asked once more because the last allowed step may be the one that reached room selection.
    return rt.screenName() == "Level_screen";
}

}  // namespace kitchen_test
