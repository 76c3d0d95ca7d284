#include "tests/bedroom/bedroom_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "menus/setting_panel.h"
#include "tests/support/room_entry.h"
#include "toolkit/hint_helper.h"

using namespace engine;

namespace bedroom_test {

namespace {
// The room layer is squashed to 0.8 about y = 512: the glass shows layer
// y from -128 to 1152.
constexpr Rect kVisible{0, -128, 768, 1280};
// High on the wall between the window and the picture: nothing to touch in
// any step, so a tap there only lets go of whatever was held.
constexpr Vec2 kBareWall{430, 1090};

Vec2 centreOfRect(const Rect& r) {
    return {r.getMidX(), r.getMidY()};
}

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The sprite among `sprites` (1-based, n of them) whose position is nearest `p`.
template <typename Get>
int nearest(Get get, int n, Vec2 p) {
    int best = 1;
    for (int i = 2; i <= n; ++i)
        if (distance(get(i)->getPosition(), p) < distance(get(best)->getPosition(), p))
            best = i;
    return best;
}
}  // namespace

bool onScreen(const Node* node) {
    return node->getBoundingBox().intersectsRect(kVisible);
}

Vec2 reachableCentre(const Node* node) {
    // The middle of the part of its hit box that lies on the glass.
    const Rect box = node->getBoundingBox();
    const float minX = std::max(box.getMinX(), kVisible.getMinX());
    const float maxX = std::min(box.getMaxX(), kVisible.getMaxX());
    const float minY = std::max(box.getMinY(), kVisible.getMinY());
    const float maxY = std::min(box.getMaxY(), kVisible.getMaxY());
    return {(minX + maxX) / 2, (minY + maxY) / 2};
}

BedRoomCleaning* Player::room() const {
    return dynamic_cast<BedRoomCleaning*>(rt_.screen());
}

std::optional<Hint> Player::readHint() {
    BedRoomCleaning* r = room();
    if (!r || !r->getHintHelper())
        return std::nullopt;
    Sprite* hand = r->getHintHelper()->getHand(0);
    // Wait for the gap between two slides, then watch one whole slide.
    for (int f = 0; f < 160 && hand->isVisible(); ++f) rt_.frame();
    for (int f = 0; f < 60 && !hand->isVisible(); ++f) rt_.frame();
    if (!hand->isVisible())
        return std::nullopt;
    Hint hint{hand->getPosition(), hand->getPosition(), hand->getRotation()};
    for (int f = 0; f < 200 && hand->isVisible(); ++f) {
        hint.to = hand->getPosition();
        rt_.frame();
    }
    return hint;
}

Vec2 Player::dirtMoverGrip(Vec2 dirt) {
    // The brush square's centre on the dirt; the mover rides 40 above the finger.
    const Vec2 c = centreOfRect(BedRoomCleaning::dirtMoverWorkingSquare({0, 0}));
    return {dirt.x - c.x, dirt.y - c.y - 40};
}
Vec2 Player::wiperGrip(Vec2 dirt) {
    const Vec2 c = centreOfRect(BedRoomCleaning::wiperWorkingSquare({0, 0}));
    return {dirt.x - c.x, dirt.y - c.y - 40};
}
Vec2 Player::vacuumGrip(Vec2 dirt) {
    // The vacuum sits on the finger itself.
    const Vec2 c = centreOfRect(BedRoomCleaning::vacuumWorkingArea({0, 0}));
    return {dirt.x - c.x, dirt.y - c.y};
}

int Player::rubUntilClean(Vec2 grip, const Sprite* dirt, int limit) {
    int moves = 0;
    while (moves < limit && dirt->getOpacity() != 0) {
        move({grip.x + (moves % 2 == 0 ? -6.0f : 6.0f), grip.y});
        ++moves;
    }
    return moves;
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
        tap(kBareWall);
        wait(0.7);
        return "let go of what was held";
    }

    std::optional<Hint> hint;
    if (followHint)
        hint = readHint();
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
                if (hint)
                    dirt = r->getDustPatch(
                        nearest([r](int i) { return r->getDustPatch(i); }, 4, hint->to));
            } else if (step == 4) {
                dirt = r->getWaterStain(r->getWaterStain(2)->getOpacity() != 0 ? 2 : 1);
                if (hint)
                    dirt = r->getWaterStain(
                        nearest([r](int i) { return r->getWaterStain(i); }, 2, hint->to));
            } else {
                for (int i = 1; i <= 3 && !dirt; ++i)
                    if (r->getDustSpot(i)->getOpacity() != 0)
                        dirt = r->getDustSpot(i);
                if (hint)
                    dirt = r->getDustSpot(
                        nearest([r](int i) { return r->getDustSpot(i); }, 3, hint->to));
            }
            if (!dirt) {
                wait(0.7);
                return "nothing left to clean";
            }
            const Vec2 at = dirt->getPosition();
            const Vec2 grip = step == 2   ? dirtMoverGrip(at)
                              : step == 4 ? wiperGrip(at)
                                          : vacuumGrip(at);
            const Vec2 grab = hint ? hint->from : reachableCentre(tool);
            if (hint) {
                dragTo(grab, hint->to, 15);
                slide(hint->to, grip, 5);
            } else {
                dragTo(grab, grip, 15);
            }
            const int moves = rubUntilClean(grip, dirt, 120);
            up(grip);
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
