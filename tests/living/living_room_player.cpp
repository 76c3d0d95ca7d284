/*
 * Plays the living room one action at a time. Each call of playStep reads the room's step and
 * sub-step, turns them into finger positions on the current sprites, performs the tap or drag, and
 * then waits long enough for the room to move on. The grip helpers work out where a finger must be
 * for a tool's working area to cover the dirt. Player itself remembers no progress, so a call can
 * pick up a room left in the middle of a step.
 */
#include "tests/living/living_room_player.h"

#include "menus/setting_panel.h"
#include "state/game_state.h"
#include "tests/support/room_entry.h"

using namespace engine;
using testing_support::fingerCentring;

namespace living_test {

namespace {
// Where a drag must start to carry `held`: on it, or, while it is still
// picked up from a drag whose release the popup swallowed (it then follows
// any drag, and may hang off the glass), right where it must go.
Vec2 grabFor(const Sprite* held, Vec2 goal) {
    // Opacity 254 means picked up. Any other value means the finger has to land on the sprite
    // first.
    return held->getOpacity() == 254 ? goal : reachableCentre(held);
}
// A piece released off the glass is out of reach until it has flown home.
bool outOfReach(const Sprite* piece) {
    // A piece still at 254 is left out, because it follows a drag even from off the glass.
    return piece->getOpacity() != 254 && !testing_support::onScreen(piece);
}
}  // namespace

RoomCleaning* Player::room() const {
    return dynamic_cast<RoomCleaning*>(rt_.screen());
}

void Player::scrub(Vec2 at, int moves) {
    // The condition never holds, so all the moves are made even if the dirt is gone earlier.
    rub(
        at, [] { return false; }, moves);
}

Vec2 Player::dirtMoverGrip(const RoomCleaning* room, Vec2 dirt) {
    // The working square is taken for a tool at the origin, which leaves just its offset from the
    // finger to be solved for.
    return fingerCentring(room->dirtMoverWorkingSquare({0, 0}), dirt);
}
Vec2 Player::wiperGrip(Vec2 dirt) {
    return fingerCentring(RoomCleaning::wiperWorkingSquare({0, 0}), dirt);
}
Vec2 Player::vacuumGrip(Vec2 dirt) {
    return fingerCentring(RoomCleaning::vacuumWorkingArea({0, 0}), dirt);
}

std::optional<Hint> Player::readHint() {
    RoomCleaning* r = room();
    return r ? RoomFinger::readHint(r->getHintHelper()) : std::nullopt;
}

std::string Player::playStep() {
    RoomCleaning* r = room();
    if (!r)
        return "not in the living room";
    // Comes first because the open popup blocks the room. Closing it uses up this call.
    if (r->getSettingPanel()->isPopupOpen()) {
        tapNode(r->getSettingPanel()->getNoButton());
        return "close the leave-room popup";
    }
    const int step = r->getStep();
    Sprite* inHand = step == 5   ? r->getRoomObject(6)
                     : step == 6 ? r->getRoomObject(7)
                     : step == 8 ? r->getLitter(r->getSubStep())
                                 : nullptr;
    if (inHand && outOfReach(inHand)) {
        wait(0.6);
        return "wait for the piece to come back";
    }
    switch (step) {
        case 1:
        case 2: {
            Sprite* remote = step == 1 ? r->getTVRemote() : r->getACRemote();
            // A remote at 255 is picked up first and is then at 254, so both branches normally run
            // in one call. One already held goes straight to its button.
            if (remote->getOpacity() == 255) {
                tapNode(remote);
                wait(0.6);
            }
            if (remote->getOpacity() == 254) {
                const Vec2 button =
                    step == 1 ? Vec2{remote->getPositionX() + 17, remote->getPositionY() + 15}
                              : Vec2{330, 577};
                tap(button);
            }
            wait(1.6);
            return step == 1 ? "TV remote" : "AC remote";
        }
        case 3:
        case 4:
        case 7:
        case 12: {
            const int object = step == 3 ? 4 : step == 4 ? 2 : step == 7 ? 5 : 1;
            tapNode(r->getRoomObject(object));
            wait(0.4);
            return "tidy room object " + std::to_string(object);
        }
        case 5:
        case 6: {
            Sprite* object = r->getRoomObject(step == 5 ? 6 : 7);
            const Vec2 target = step == 5 ? Vec2{545, 349} : Vec2{526, 345};
            // A carried object rides 40 above the finger, so to bring it to height 349 the finger
            // goes to 309.
            const Vec2 finger{target.x, target.y - 40};
            dragTo(grabFor(object, finger), finger, 20);
            up(finger);
            wait(0.6);
            return "place room object " + std::to_string(step == 5 ? 6 : 7);
        }
        case 8: {
            Sprite* litter = r->getLitter(r->getSubStep());
            const Vec2 finger{685, 136};
            dragTo(grabFor(litter, finger), finger, 20);
            up(finger);
            wait(0.6);
            return "throw litter " + std::to_string(r->getSubStep());
        }
        case 9: {
            // After the fourth patch the room moves on by itself.
            if (r->getSubStep() > 3) {
                wait(0.7);
                return "wait for the step to move on";
            }
            // Sub-steps of step 9 count finished patches from 0, so sub-step 0 works on patch 1.
            Sprite* patch = r->getDirtPatch(r->getSubStep() + 1);
            const Vec2 grip = dirtMoverGrip(r, centreOf(patch));
            dragTo(grabFor(r->getDirtMover(), grip), grip, 10);
            // A patch needs 51 moves, so 60 leaves a margin.
            scrub(grip, 60);
            up(grip);
            wait(0.7);
            return "dirt mover";
        }
        case 10: {
            const Vec2 grip = wiperGrip(r->getStain(r->getSubStep())->getPosition());
            dragTo(grabFor(r->getWiper(), grip), grip, 10);
            scrub(grip, 30);
            up(grip);
            wait(0.6);
            return "wiper";
        }
        case 11: {
            const Vec2 grip = vacuumGrip(r->getFloorPiece(1)->getPosition());
            dragTo(grabFor(r->getVacuum(), grip), grip, 10);
            scrub(grip, 20);
            up(grip);
            wait(0.6);
            return "vacuum";
        }
        default:
            return "unknown step " + std::to_string(step);
    }
}

void Player::enterLivingRoom() {
    testing_support::enterRoom(rt_, "Level_1.png", "RoomCleaning");
}

}  // namespace living_test
