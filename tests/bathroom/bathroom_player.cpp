/*
 * Plays the bathroom one action at a time, with touches and the back key as its only means of
 * acting. playStep asks the runtime which screen is up, first clears away whatever stands in the
 * way of a touch, then hands over to the function for that screen, which does a single action and
 * returns a description of it. The looping functions repeat playStep a limited number of times and
 * judge progress from the screen's own state. Screens are looked up afresh in every function,
 * because an action can replace the running screen.
 */
#include "tests/bathroom/bathroom_player.h"

#include <algorithm>
#include <cmath>

#include "engine/events/event_dispatcher.h"
#include "menus/setting_panel.h"
#include "tests/support/game_test.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using toolkit::DragTool;

namespace bathroom_test {

namespace {
// High on the wall, right of the settings button: nothing reacts there in
// any step, so a tap only lets go of whatever was held.
constexpr Vec2 kBareWall{560, 1100};

float distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The two end tests that workTool is given: spraying is done only at full opacity and wiping only
// at zero, so a sprite at 128 counts as neither and keeps being rubbed.
bool foamed(const Sprite* s) {
    return s->getOpacity() == 255;
}
bool clean(const Sprite* s) {
    return s->getOpacity() == 0;
}
}  // namespace

// Null whenever another screen is running, so these four casts double as the test of where the
// game is. Call them again after anything that lets frames pass instead of keeping the pointer.
BathroomCleaning* Player::hub() const {
    return dynamic_cast<BathroomCleaning*>(rt_.screen());
}
BathRoom_BathTabView* Player::bathtub() const {
    return dynamic_cast<BathRoom_BathTabView*>(rt_.screen());
}
BathRoom_ToiletView* Player::toilet() const {
    return dynamic_cast<BathRoom_ToiletView*>(rt_.screen());
}
BathRoom_WashbasinView* Player::washbasin() const {
    return dynamic_cast<BathRoom_WashbasinView*>(rt_.screen());
}
bool Player::inBathroom() const {
    return hub() || bathtub() || toilet() || washbasin();
}
int Player::step() const {
    if (auto* b = bathtub())
        return b->getStep();
    if (auto* t = toilet())
        return t->getStep();
    if (auto* w = washbasin())
        return w->getStep();
    return 0;
}

const toolkit::SettingsOverlay* Player::panel() const {
    auto* room = dynamic_cast<toolkit::RoomFrame*>(rt_.screen());
    // The inBathroom test is needed because the cast alone would also accept a RoomFrame that is
    // not a bathroom screen.
    return inBathroom() && room ? room->getSettingPanel() : nullptr;
}

std::optional<Hint> Player::readHint() {
    auto* room = dynamic_cast<toolkit::RoomFrame*>(rt_.screen());
    if (!room)
        return std::nullopt;
    const std::optional<Hint> hint = RoomFinger::readHint(room->getHintHelper());
    // Both ends less than 1 unit apart means there is no slide to follow. Callers then get an
    // empty hint and work out the positions from the sprites.
    if (hint && distance(hint->from, hint->to) < 1)
        return std::nullopt;  // a tap hint
    return hint;
}

void Player::enterBathroom() {
    goToRoom("Level_3.png", [this] { return inBathroom(); });
}

void Player::leaveRoom() {
    const toolkit::SettingsOverlay* p = panel();
    if (!p)
        return;
    if (!testing_support::touchOn())
        wait(0.7);
    // A popup that earlier touches left open is answered directly, without pressing back again.
    if (!p->isPopupOpen()) {
        // The back key opens the popup even while a finger is still down.
        rt_.back();
        rt_.frame();
    }
    if (p->isPopupOpen())
        tapNode(p->getYesButton());
    rt_.frame();
}

bool Player::openCloseUp(int n) {
    BathroomCleaning* h = hub();
    if (!h || !onScreen(h->getOverlay(n)))
        return false;
    tap(reachableCentre(h->getOverlay(n)));
    rt_.frame();
    // Success is judged by the hub being gone after one frame, not by the tap having been made.
    return !hub();
}

// For the tub and the basin, only the tool that belongs to the current step is looked at; the
// toilet's selected litter counts in every step. This has to run before a step is played, since
// workTool starts only with an idle tool.
std::string Player::letGoIfHeld() {
    bool held = false;
    if (auto* b = bathtub()) {
        const int st = b->getStep();
        held = (st == 2 && b->getToyTool(1).isHeld()) || (st == 3 && b->getToyTool(2).isHeld()) ||
               (st == 5 && b->getSpray().isHeld()) || (st == 6 && b->getTowel().isHeld()) ||
               (st == 7 && b->getBrush().isHeld());
    } else if (auto* t = toilet()) {
        const int st = t->getStep();
        held = t->getSelectedLitter() != 0 || (st == 2 && t->getSpray().isHeld()) ||
               (st == 3 && t->getTowel().isHeld()) || (st == 4 && t->getBrush().isHeld());
    } else if (auto* w = washbasin()) {
        const int st = w->getStep();
        // Item tools are numbered one behind the steps: step 2 holds item 1, step 5 holds item 4.
        held = (st >= 2 && st <= 5 && w->getItemTool(st - 1).isHeld()) ||
               (st == 7 && w->getBrush().isHeld());
    }
    if (!held)
        return "";
    tap(kBareWall);
    wait(0.7);
    return "let go of what was held";
}

// One call may do no more than close the popup, wait or let go of a tool, so callers must repeat
// it and look at the state in between.
std::string Player::playStep(bool followHint, std::optional<Hint>* hintOut) {
    if (!inBathroom()) {
        enterBathroom();
        return "go to the bathroom";
    }
    if (const toolkit::SettingsOverlay* p = panel(); p && p->isPopupOpen()) {
        tapNode(p->getNoButton());
        wait(0.1);
        return "close the leave-room popup";
    }
    if (!testing_support::touchOn()) {
        wait(0.7);
        return "wait for touch";
    }
    if (hub())
        return playHub();
    const BathRoom_BathTabView* tub = bathtub();
    const BathRoom_ToiletView* loo = toilet();
    const BathRoom_WashbasinView* basin = washbasin();
    const bool done =
        (tub && tub->isFinished()) || (loo && loo->isFinished()) || (basin && basin->isFinished());
    // This must come before the step functions: their last branch takes up the brush for any step
    // number not named there, so they cannot tell a finished close-up from one still to be worked.
    if (done) {
        wait(2.1);
        rt_.frame();
        return "watch the close-up's completed effect";
    }
    if (std::string s = letGoIfHeld(); !s.empty())
        return s;

    std::optional<Hint> hint;
    if (followHint)
        hint = readHint();
    // Written only when a step is about to be played: the earlier returns leave the caller's value
    // alone, and without followHint it is set to empty.
    if (hintOut)
        *hintOut = hint;
    if (bathtub())
        return playBathtub(followHint, hint);
    if (toilet())
        return playToilet(followHint, hint);
    // Only the washbasin is left here. The step functions still check their screen for null, since
    // time passes while a hint is being read.
    return playWashbasin(followHint, hint);
}

std::string Player::playHub() {
    BathroomCleaning* h = hub();
    // Opens the lowest-numbered overlay still showing, one per call. With none left, the hub is
    // complete and only its effect remains to be waited for.
    for (int n = 1; n <= 3; ++n) {
        if (onScreen(h->getOverlay(n))) {
            openCloseUp(n);
            return "open close-up " + std::to_string(n);
        }
    }
    wait(2.1);
    rt_.frame();
    return "watch the bathroom's completed effect";
}

std::string Player::dragPiece(Vec2 grab, Vec2 to, const std::string& what) {
    dragTo(grab, to, 20);
    up(to);
    wait(0.7);
    return what;
}

std::string Player::workTool(const DragTool& tool, const std::vector<Sprite*>& dirts,
                             bool (*done)(const Sprite*), const std::optional<Hint>& hint,
                             const std::string& what) {
    // Gives up this turn instead of looping; the next playStep tries again.
    if (!tool.isIdle()) {
        wait(0.7);
        return "wait for the " + what;
    }
    const Vec2 grab = hint ? hint->from : reachableCentre(tool.sprite());
    down(grab);
    Vec2 at = grab;
    int moves = 0;
    // Following the hint: first to where the hand ends, and rub there only;
    // the dirt it points at must come clean from that finger position.
    std::vector<Sprite*> order = dirts;
    if (hint) {
        auto nearest = std::min_element(order.begin(), order.end(), [&](Sprite* a, Sprite* b) {
            return distance(tool.fingerFor(a->getPosition()), hint->to) <
                   distance(tool.fingerFor(b->getPosition()), hint->to);
        });
        // Only the nearest dirt moves to the front and the rest keep their order: with c nearest,
        // a b c d becomes c a b d. The list must not be empty when there is a hint, because
        // nearest + 1 would then lie past its end.
        std::rotate(order.begin(), nearest, nearest + 1);
    }
    bool first = true;
    for (Sprite* dirt : order) {
        // Rubbing one dirt may finish its neighbours too, so each is tested again when its turn
        // comes. Once the tool is no longer held, the remaining dirts are passed over.
        if (done(dirt) || !tool.isHeld())
            continue;
        // The hint's end point goes to the first dirt that still needs work, since `first` is
        // cleared only after the test above. Later dirts use the finger position that puts the
        // tool on them.
        const Vec2 grip = first && hint ? hint->to : tool.fingerFor(dirt->getPosition());
        first = false;
        slide(at, grip, 10);
        moves += 10;
        // Rubs from side to side around the grip: at x 300 the finger goes to 294, 306, 294 and so
        // on. The limit of 200 moves for each dirt keeps one that never gets done from hanging the
        // test.
        for (int i = 0; i < 200 && !done(dirt) && tool.isHeld(); ++i, ++moves)
            move({grip.x + (i % 2 == 0 ? -6.0f : 6.0f), grip.y});
        at = grip;
    }
    up(at);
    wait(0.7);
    return what + " (" + std::to_string(moves) + " moves)";
}

std::string Player::playBathtub(bool followHint, const std::optional<Hint>& hint) {
    BathRoom_BathTabView* w = bathtub();
    if (!w)
        return "not there";
    switch (w->getStep()) {
        case 1:
            tap(reachableCentre(w->getShowerButton()));
            wait(0.2);
            return "shower off";
        case 2:
        case 3: {
            const int n = w->getStep() - 1;
            const Vec2 grab = hint ? hint->from : reachableCentre(w->getToy(n));
            // Without a hint the finger ends 40 units below the drop point, so for a drop at (300,
            // 500) it lets go at (300, 460).
            const Vec2 to = hint ? hint->to : w->getToyDrop(n) - Vec2{0, 40};
            return dragPiece(grab, to, "toy " + std::to_string(n));
        }
        case 4:
            // followHint alone decides here: a hinted run taps this fixed point whatever `hint`
            // holds.
            tap(followHint ? Vec2{510, 380} : reachableCentre(w->getTubWater()));
            wait(0.2);
            return "drain the tub";
        case 5:
        // Both steps work the same ten sprites in opposite directions: the spray brings each to
        // full opacity, the towel takes it back to zero.
        case 6: {
            std::vector<Sprite*> foam;
            for (int i = 1; i <= 10; ++i) foam.push_back(w->getFoam(i));
            if (w->getStep() == 5)
                return workTool(w->getSpray(), foam, foamed, hint, "spray");
            return workTool(w->getTowel(), foam, clean, hint, "towel");
        }
        default: {
            std::vector<Sprite*> spots;
            for (int i = 1; i <= 4; ++i) spots.push_back(w->getDirtSpot(i));
            return workTool(w->getBrush(), spots, clean, hint, "brush");
        }
    }
}

// The flag has no name because nothing here needs it: playStep passes an empty hint unless it was
// told to follow one.
std::string Player::playToilet(bool, const std::optional<Hint>& hint) {
    BathRoom_ToiletView* w = toilet();
    if (!w)
        return "not there";
    std::vector<Sprite*> drops, spots;
    for (int i = 1; i <= 5; ++i) drops.push_back(w->getWaterDrop(i));
    for (int i = 1; i <= 4; ++i) spots.push_back(w->getDirtSpot(i));
    switch (w->getStep()) {
        case 1: {
            int n = 0;
            // Takes the first litter still on screen, or with a hint the one under the hand's
            // starting point. If litter 1 is gone and 2 remains, n becomes 2; if none fits, n
            // stays 0 and the turn is spent waiting.
            for (int i = 1; i <= 2 && n == 0; ++i)
                if (onScreen(w->getLitter(i)) &&
                    (!hint || w->getLitter(i)->getBoundingBox().containsPoint(hint->from)))
                    n = i;
            if (n == 0) {
                wait(0.7);
                return "wait for the step to move on";
            }
            const Vec2 grab = hint ? hint->from : reachableCentre(w->getLitter(n));
            const Vec2 to = hint ? hint->to : w->getBinDropPoint() - Vec2{0, 40};
            return dragPiece(grab, to, "litter " + std::to_string(n));
        }
        case 2:
            return workTool(w->getSpray(), drops, foamed, hint, "spray");
        case 3:
            return workTool(w->getTowel(), drops, clean, hint, "towel");
        default:
            return workTool(w->getBrush(), spots, clean, hint, "brush");
    }
}

std::string Player::playWashbasin(bool followHint, const std::optional<Hint>& hint) {
    BathRoom_WashbasinView* w = washbasin();
    if (!w)
        return "not there";
    const int st = w->getStep();
    if (st == 1) {
        const Rect tapRect = BathRoom_WashbasinView::kTapRect;
        tap(followHint && hint ? hint->to : Vec2{tapRect.getMidX(), tapRect.getMidY()});
        wait(0.2);
        return "tap off";
    }
    if (st >= 2 && st <= 5) {
        const int k = st - 1;
        const Vec2 grab = hint ? hint->from : reachableCentre(w->getItem(k));
        const Vec2 to = hint ? hint->to : w->getItemPlace(k) - Vec2{0, 40};
        return dragPiece(grab, to, "item " + std::to_string(k));
    }
    if (st == 6) {
        tap(followHint && hint ? hint->to : reachableCentre(w->getBasinWater()));
        wait(0.2);
        return "let the water out";
    }
    std::vector<Sprite*> marks = {w->getDirtMark(1), w->getDirtMark(2)};
    return workTool(w->getBrush(), marks, clean, hint, "brush");
}

// Never goes back: a close-up already past the target is left as it is. After 40 turns it returns
// without a word, so the caller has to check where it ended.
void Player::playUntil(int target) {
    for (int i = 0; i < 40; ++i) {
        if (hub() || !inBathroom() || step() >= target)
            return;
        playStep(false);
    }
}

void Player::finishCloseUp() {
    for (int i = 0; i < 40 && inBathroom() && !hub(); ++i) playStep(false);
}

bool Player::finishBathroom(std::string* log) {
    bool completing = false;
    for (int i = 0; i < 200; ++i) {
        // Room selection alone is not success, as the run may start there. It counts only if the
        // hub was last seen with all three overlays gone; otherwise playStep goes into the
        // bathroom.
        if (rt_.screenName() == "Level_screen" && completing)
            return true;
        if (BathroomCleaning* h = hub()) {
            completing = !onScreen(h->getOverlay(1)) && !onScreen(h->getOverlay(2)) &&
                         !onScreen(h->getOverlay(3));
        }
        // Read before playing, because the action may change both screen and step and the log
        // should name where it began.
        const std::string at = rt_.screenName() + " " + std::to_string(step());
        const std::string did = playStep(false);
        if (log)
            *log += at + ": " + did + "; ";
    }
    return false;
}

// The sprites are not filtered by step or visibility, so random touches are also aimed at things
// the current step does not ask for. Outside the bathroom the list is empty.
std::vector<Sprite*> Player::targets() const {
    std::vector<Sprite*> out;
    if (BathroomCleaning* h = hub()) {
        for (int n = 1; n <= 3; ++n) out.push_back(h->getOverlay(n));
    } else if (auto* b = bathtub()) {
        out = {b->getShowerButton(),   b->getToy(1),           b->getToy(2),
               b->getTubWater(),       b->getSpray().sprite(), b->getTowel().sprite(),
               b->getBrush().sprite(), b->getTubDirt(2),       b->getTubDirt(8),
               b->getDirtSpot(1),      b->getDirtSpot(4)};
    } else if (auto* t = toilet()) {
        out = {t->getLitter(1),        t->getLitter(2),        t->getSpray().sprite(),
               t->getTowel().sprite(), t->getBrush().sprite(), t->getStain(1),
               t->getStain(3),         t->getDirtSpot(2),      t->getDustbinPart(1)};
    } else if (auto* w = washbasin()) {
        out = {w->getItem(1),      w->getItem(2),          w->getItem(3),     w->getItem(4),
               w->getBasinWater(), w->getBrush().sprite(), w->getDirtMark(1), w->getDirtMark(2)};
    }
    if (const toolkit::SettingsOverlay* p = panel())
        out.push_back(p->getSettingsButton());
    return out;
}

bool finishBathroom(platform::HeadlessRuntime& rt) {
    Player player(rt);
    return player.finishBathroom();
}

}  // namespace bathroom_test
