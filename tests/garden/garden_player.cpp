/*
 * Turns the state of the garden or its close-up into the next touches a child would make, then
 * waits out what those touches set going. playStep looks at the running screen afresh, closes an
 * open popup first, and hands over to the garden's or the close-up's handler. Unless the screen is
 * finished, a handler first lets go of anything still held, then finds what to touch and drags it.
 * The playing functions below repeat playStep up to a fixed count, so a stuck game ends in a
 * failed check and not in an endless run.
 */
#include "tests/garden/garden_player.h"

#include <algorithm>

#include "menus/setting_panel.h"
#include "tests/support/room_entry.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using testing_support::centreOf;
using testing_support::reachableCentre;

namespace garden_test {

namespace {
// High in the sky on both screens: nothing to touch there in any step, so a
// tap only lets go of whatever was held.
constexpr Vec2 kSky{560, 1080};

toolkit::SettingsOverlay* panelOf(toolkit::RoomFrame* room) {
    return room ? room->getSettingPanel() : nullptr;
}
}  // namespace

// Null on another screen, so this is both the test and the access. Ask again after a step, since
// the step may have changed the screen.
FlowerView* Player::garden() const {
    return dynamic_cast<FlowerView*>(rt_.screen());
}
FlowerZoomView* Player::closeUp() const {
    return dynamic_cast<FlowerZoomView*>(rt_.screen());
}

std::optional<HintSeen> Player::readHint() {
    toolkit::RoomFrame* room = garden();
    if (!room)
        room = closeUp();
    if (!room)
        return std::nullopt;
    return testing_support::watchHint(rt_, room->getHintHelper());
}

std::string Player::playStep(bool followHint, std::optional<HintSeen>* hint) {
    toolkit::RoomFrame* room = garden();
    if (!room)
        room = closeUp();
    if (!room)
        return "not in the garden";
    // An open popup blocks moves and releases on the screen below, so no step can work until it is
    // closed.
    if (toolkit::SettingsOverlay* panel = panelOf(room); panel && panel->isPopupOpen()) {
        tapNode(panel->getNoButton());
        wait(0.1);
        return "close the leave-room popup";
    }
    if (FlowerView* g = garden())
        return playGarden(g, followHint, hint);
    return playCloseUp(closeUp(), followHint, hint);
}

std::string Player::playGarden(FlowerView* g, bool followHint, std::optional<HintSeen>* hintOut) {
    // The change of screen comes 2 s after the end, so 2.1 s gets past it even when the wait
    // starts at once.
    if (g->isFinished()) {
        wait(2.1);
        return "watch the garden's completed effect";
    }
    const int step = g->getStep();
    // A tree or tool still held from a drag whose release the popup took.
    const bool held = (step == 1 && g->getSelectedTree() != 0) ||
                      (step == 3 && g->getWiperTool().isHeld()) ||
                      (step == 4 && g->getVacuumTool().isHeld());
    // The tap's own release stands in for the one the game missed, and 0.7 s covers the way home.
    if (held) {
        tap(kSky);
        wait(0.7);
        return "let go of what was held";
    }
    std::optional<HintSeen> hint;
    if (followHint)
        hint = readHint();
    if (hintOut)
        *hintOut = hint;

    switch (step) {
        case 1: {
            int n = 0;
            // A waiting tree has opacity 255; a thrown one has 253 and then 0. With a hint, the
            // tree must also lie under the hand's start. If none fits, n stays 0 and a later call
            // tries again.
            for (int t = 1; t <= FlowerView::kTrees && n == 0; ++t) {
                const Sprite* tree = g->getWasteTree(t);
                if (tree->getOpacity() == 255 &&
                    (!hint || tree->getBoundingBox().containsPoint(hint->from)))
                    n = t;
            }
            if (n == 0) {
                wait(0.7);
                return "wait for the trees to fall in";
            }
            const Vec2 grab = hint ? hint->from : reachableCentre(g->getWasteTree(n));
            const Vec2 drop = g->getBinDropPoint();
            // The tree rides 40 above the finger: bring its middle to the bin.
            const Vec2 target = hint ? hint->to : Vec2{drop.x, drop.y - 40};
            dragTo(grab, target, 20);
            up(target);
            wait(0.8);
            return "waste tree " + std::to_string(n);
        }
        case 2: {
            // All four pots follow the wanted ones, so a pot missing from potOrder still gets
            // planted. A repeat does no harm: once planted, a pot is no longer at 254.
            std::vector<int> order = potOrder;
            for (int k = 1; k <= FlowerView::kPots; ++k) order.push_back(k);
            for (int k : order) {
                if (k < 1 || k > FlowerView::kPots || g->getPot(k)->getOpacity() != 254)
                    continue;
                tap(reachableCentre(g->getPot(k)));
                // The close-up listens from its first tick.
                rt_.frame();
                return "pot " + std::to_string(k);
            }
            wait(0.5);
            return "no pot to plant";
        }
        case 3:
        case 4: {
            const toolkit::DragTool& tool = step == 3 ? g->getWiperTool() : g->getVacuumTool();
            if (!tool.isIdle()) {
                wait(0.7);
                return "wait for the tool";
            }
            const int count = step == 3 ? FlowerView::kDirtPatches : FlowerView::kLeaves;
            const Sprite* dirt = nullptr;
            // The lowest-numbered patch or leaf not yet at opacity 0 is next, so a half-cleaned
            // one is finished before a later one is begun.
            for (int i = 1; i <= count && !dirt; ++i) {
                const Sprite* d = step == 3 ? g->getDirtPatch(i) : g->getLeaf(i);
                if (d->getOpacity() != 0)
                    dirt = d;
            }
            if (!dirt) {
                wait(0.7);
                return "nothing left to clean";
            }
            const Vec2 grip = tool.fingerFor(dirt->getPosition());
            const Vec2 grab = hint ? hint->from : reachableCentre(tool.sprite());
            if (hint) {
                dragTo(grab, hint->to, 15);
                slide(hint->to, grip, 3);
            } else {
                dragTo(grab, grip, 15);
            }
            // Mud loses 10 a move, so a patch at 255 needs about 26 moves and the limit of 60
            // leaves room.
            const int moves = rub(
                grip, [dirt, g] { return dirt->getOpacity() == 0 || g->isFinished(); }, 60);
            up(grip);
            wait(0.7);
            return std::string(step == 3 ? "mop" : "vacuum") + " (" + std::to_string(moves) +
                   " rubs)";
        }
        default:
            wait(0.1);
            return "unknown step " + std::to_string(step);
    }
}

std::string Player::playCloseUp(FlowerZoomView* z, bool followHint,
                                std::optional<HintSeen>* hintOut) {
    if (z->isFinished()) {
        wait(2.1);
        return "watch the flower's completed effect";
    }
    const int step = z->getStep();
    // The close-up's step number is also its tool's number.
    const toolkit::DragTool& tool = z->getDragTool(step);
    if (tool.isHeld()) {
        tap(kSky);
        wait(0.7);
        return "let go of the tool";
    }
    if (!tool.isIdle()) {
        // Hidden until its hint, or at work (digging, sowing) or flying home.
        wait(0.3);
        return "wait for the tool";
    }
    std::optional<HintSeen> hint;
    if (followHint)
        hint = readHint();
    if (hintOut)
        *hintOut = hint;

    const Vec2 grab = hint ? hint->from : reachableCentre(tool.sprite());
    const Vec2 grip = tool.fingerFor(z->getPlantingPoint());
    if (hint) {
        dragTo(grab, hint->to, 20);
        slide(hint->to, grip, 2);
    } else {
        dragTo(grab, grip, 20);
    }
    // The flower is full at 40 counted moves, so a limit of 80 leaves room for some that do not
    // count.
    if (step == 3) {
        const int moves = rub(
            grip, [z] { return z->isFinished(); }, 80);
        up(grip);
        wait(0.7);
        return "water (" + std::to_string(moves) + " moves)";
    }
    up(grip);
    // Digging takes 1.2 s, sowing 0.6 s, a missed drag's flight home 0.6 s.
    wait(step == 1 ? 1.3 : 0.8);
    return step == 1 ? "dig" : "sow";
}

void Player::plantPot() {
    for (int i = 0; i < 20 && closeUp(); ++i) playStep();
}

// A close-up counts its own steps, so the garden's step alone is compared and a close-up is simply
// played on. This can return without reaching the step, when the garden finishes, another screen
// shows or 80 calls are used up.
void Player::playUntil(int step) {
    for (int i = 0; i < 80; ++i) {
        if (FlowerView* g = garden()) {
            if (g->getStep() >= step || g->isFinished())
                return;
        } else if (!closeUp()) {
            return;
        }
        playStep();
    }
}

bool Player::finishGarden() {
    for (int i = 0; i < 120 && (garden() || closeUp()); ++i) playStep();
    return rt_.screenName() == "Level_screen";
}

bool finishGarden(platform::HeadlessRuntime& rt) {
    Player player(rt);
    return player.finishGarden();
}

void Player::enterGarden() {
    testing_support::enterRoom(rt_, "Level_Flower_1.png", "FlowerView");
}

}  // namespace garden_test
