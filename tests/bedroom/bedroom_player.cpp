/*
 * Turns the bedroom's present state into one finger action at a time. Each playStep call looks the
 * room up afresh and first clears what would block play: an open popup, the completed effect, then
 * something still held. Only then does it go by the step number, dragging one piece to the drop
 * point or rubbing one patch of dirt with the step's tool. It waits before returning, and
 * playUntil repeats such calls.
 */
#include "tests/bedroom/bedroom_player.h"

#include <gtest/gtest.h>

#include "menus/setting_panel.h"
#include "tests/support/room_entry.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using testing_support::fingerCentring;

namespace bedroom_test {

namespace {
// High on the wall between the window and the picture: nothing to touch in
// any step, so a tap there only lets go of whatever was held.
constexpr Vec2 kBareWall{430, 1090};
}  // namespace

BedRoomCleaning* Player::room() const {
    return dynamic_cast<BedRoomCleaning*>(rt_.screen());
}

std::optional<Hint> Player::readHint() {
    BedRoomCleaning* r = room();
    return r ? RoomFinger::readHint(r->getHintHelper()) : std::nullopt;
}

// The working square is taken with the tool at the origin, so it gives the offset from the tool to
// its working part. For dust at (569, 874) the finger goes to (594, 759).
Vec2 Player::dirtMoverGrip(Vec2 dirt) {
    return fingerCentring(BedRoomCleaning::dirtMoverWorkingSquare({0, 0}), dirt,
                          BedRoomCleaning::kCarriedAbove);
}
Vec2 Player::wiperGrip(Vec2 dirt) {
    return fingerCentring(BedRoomCleaning::wiperWorkingSquare({0, 0}), dirt,
                          BedRoomCleaning::kCarriedAbove);
}
// No lift is passed here: the vacuum rides at the finger itself, not 40 above it.
Vec2 Player::vacuumGrip(Vec2 dirt) {
    return fingerCentring(BedRoomCleaning::vacuumWorkingArea({0, 0}), dirt);
}

std::string Player::playStep(bool followHint, std::optional<Hint>* hintOut) {
    BedRoomCleaning* r = room();
    if (!r)
        return "not in the bedroom";
    if (r->getSettingPanel()->isPopupOpen()) {
        tapNode(r->getSettingPanel()->getNoButton());
        wait(0.1);
        return "close the leave-room popup";
    }
    if (r->isFinished()) {
        wait(2.1);
        return "watch the room-completed effect";
    }
    const int step = r->getStep();
    // A piece or tool still held from a drag whose release the popup took.
    const bool held = r->getSelectedPiece() != 0 ||
                      (step == 2 && r->getDirtMover()->getOpacity() == 254) ||
                      (step == 4 && r->getWiper()->getOpacity() == 254) ||
                      (step == 5 && r->getVacuum()->getOpacity() == 254);
    if (held) {
        // The press lands on nothing, and its release sends the held object home. That flight is
        // over within 0.6 s, so the wait outlasts it.
        tap(kBareWall);
        wait(0.7);
        return "let go of what was held";
    }

    std::optional<Hint> hint;
    if (followHint)
        hint = readHint();
    // Written even when no hint was read, which clears an older value. The early returns above
    // leave it untouched.
    if (hintOut)
        *hintOut = hint;

    switch (step) {
        case 1:
        case 3: {
            const int pieces = step == 1 ? 3 : 2;
            auto get = [r, step](int i) { return step == 1 ? r->getCloth(i) : r->getLitter(i); };
            int n = 0;
            for (int i = 1; i <= pieces && n == 0; ++i) {
                Sprite* s = get(i);
                // 255 marks a piece still lying there: a cloth in the basket has 254, thrown
                // litter 0. With a hint, the piece must also lie under the hand's start.
                if (s->getOpacity() == 255 &&
                    (!hint || s->getBoundingBox().containsPoint(hint->from)))
                    n = i;
            }
            if (n == 0) {
                wait(0.7);
                return "wait for the step to move on";
            }
            const Vec2 grab = hint ? hint->from : reachableCentre(get(n));
            const Vec2 drop = r->getDropPoint();
            // The piece rides 40 above the finger, so a drop point of (451, 127) needs the finger
            // at (451, 87).
            const Vec2 target = hint ? hint->to : Vec2{drop.x, drop.y - 40};
            dragTo(grab, target, 20);
            up(target);
            wait(0.8);
            return std::string(step == 1 ? "cloth " : "litter ") + std::to_string(n);
        }
        case 2:
        case 4:
        case 5: {
            Sprite* tool = step == 2   ? r->getDirtMover()
                           : step == 4 ? r->getWiper()
                                       : r->getVacuum();
            if (tool->getOpacity() != 255) {
                wait(0.7);
                return "wait for the tool";
            }
            Sprite* dirt = nullptr;
            if (step == 2) {
                for (int i = 1; i <= 4 && !dirt; ++i)
                    if (r->getDustPatch(i)->getOpacity() != 0)
                        dirt = r->getDustPatch(i);
            } else if (step == 4) {
                // The hand leads to stain 2 while any of it is left, so the same order is needed
                // here: the rub ends when this sprite is clean, wherever the hint put the finger.
                dirt = r->getWaterStain(r->getWaterStain(2)->getOpacity() != 0 ? 2 : 1);
            } else {
                for (int i = 1; i <= 3 && !dirt; ++i)
                    if (r->getDustSpot(i)->getOpacity() != 0)
                        dirt = r->getDustSpot(i);
            }
            if (!dirt) {
                wait(0.7);
                return "nothing left to clean";
            }
            const Vec2 at = dirt->getPosition();
            const Vec2 grip = step == 2   ? dirtMoverGrip(at)
                              : step == 4 ? wiperGrip(at)
                                          : vacuumGrip(at);
            // Dust that loses 3 per move needs 85 moves from 255, so the 120 passed to rub leaves
            // some to spare.
            const auto clean = [dirt] { return dirt->getOpacity() == 0; };
            int moves = 0;
            if (hint) {
                dragTo(hint->from, hint->to, 20);
                moves = rub(hint->to, clean, 120);
                up(hint->to);
            } else {
                dragTo(reachableCentre(tool), grip, 15);
                moves = rub(grip, clean, 120);
                up(grip);
            }
            wait(0.7);
            const char* what = step == 2 ? "dirt mover" : step == 4 ? "wiper" : "vacuum";
            return std::string(what) + " (" + std::to_string(moves) + " rubs)";
        }
        default:
            wait(0.1);
            return "unknown step " + std::to_string(step);
    }
}

void Player::playUntil(int step) {
    // Forty calls cover the fourteen tasks and the waits between them. Running out ends quietly,
    // so a caller that depends on the step must check it.
    for (int i = 0; i < 40; ++i) {
        BedRoomCleaning* r = room();
        if (!r || r->getStep() >= step || r->isFinished())
            return;
        playStep(false);
    }
}

void Player::enterBedroom() {
    testing_support::enterRoom(rt_, "Level_4.png", "BedRoomCleaning");
}

}  // namespace bedroom_test
