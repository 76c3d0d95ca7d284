// The kitchen, played the way a child plays it: taps and drags at real
// positions on the real art, on virtual time.
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "engine/engine.h"
#include "menus/setting_panel.h"
#include "rooms/kitchen/kitchen_view.h"
#include "tests/kitchen/kitchen_player.h"
#include "tests/support/game_test.h"
#include "toolkit/hint_helper.h"

using namespace engine;
using kitchen_test::Hint;
using kitchen_test::Player;
using kitchen_test::reachableCentre;
using testing_support::GameTest;

namespace {

constexpr Vec2 kParked{100000, 100000};
// High on the wall, away from every target: a drag that ends here puts
// nothing away and cleans nothing.
[[maybe_unused]] constexpr Vec2 kAway{300, 1090};

[[maybe_unused]] bool touchOn() {
    return Director::getInstance()->getEventDispatcher()->isEnabled();
}

std::vector<ParticleSystem*> effects(Node* screen, const std::string& file) {
    std::vector<ParticleSystem*> out;
    for (const auto& child : screen->getChildren()) {
        auto* p = dynamic_cast<ParticleSystem*>(child.get());
        if (p && p->getFileName() == file)
            out.push_back(p);
    }
    return out;
}

class KitchenPlaythroughTest : public GameTest {};

TEST_F(KitchenPlaythroughTest, AChildFollowingTheHandFromTheMainScreenFinishesTheKitchen) {
    launch();
    goToRoomSelection();
    tapSprite("Level_2.png");
    advance(0.9);
    EXPECT_EQ(screenName(), "Level_screen") << "the room opens one second after the tap";
    advance(0.2);
    ASSERT_EQ(screenName(), "KitchenView");
    EXPECT_FLOAT_EQ(rt().screen()->getScaleY(), 0.8f);
    frames(1);
    Player p(rt());

    // Each row: the screen and step it is at, the hand it shows (a tap when
    // from == to), then the child does what the hand shows.
    struct Row {
        const char* screen;
        int step;
        Vec2 from, to;
        const char* what;
    };
    const Row plan[] = {
        {"KitchenView", 1, {180, 655}, {180, 655}, "tap the fridge door open"},
        {"KitchenView", 2, {343, 568}, {105, 641}, "milk onto the top shelf"},
        {"KitchenView", 3, {373, 564}, {189, 642}, "juice beside it"},
        {"KitchenView", 4, {619, 431}, {99, 410}, "cheese onto the bottom shelf"},
        {"KitchenView", 5, {518, 561}, {139, 528}, "lettuce onto the middle shelf"},
        {"KitchenView", 6, {490, 82}, {588, 517}, "plate from the floor into the sink"},
        {"KitchenView", 7, {452, 424}, {566, 517}, "plate from the table into the sink"},
        {"KitchenView", 8, {314, 230}, {541, 518}, "the last plate into the sink"},
        {"KitchenView", 8, {600, 554}, {600, 554}, "tap the plates in the sink"},
        {"KitchenZoomView", 0, {390, 715}, {390, 715}, "turn the tap on"},
        {"KitchenZoomView", 0, {97, 732}, {389, 368}, "take the brush and scrub"},
        {"KitchenZoomView", 0, {390, 715}, {390, 715}, "turn the tap off"},
        {"KitchenView", 9, {560, 562}, {421, 766}, "the clean plate onto the shelf"},
        {"KitchenView", 10, {533, 464}, {687, 120}, "apple core into the dustbin"},
        {"KitchenView", 10, {70, 179}, {687, 120}, "fish bones into the dustbin"},
        {"KitchenView", 11, {111, 141}, {159, 834}, "towel over the wall"},
        {"KitchenView", 12, {160, 325}, {691, 157}, "mop the puddle by the bin"},
        {"KitchenView", 12, {160, 325}, {244, 203}, "mop the puddle by the fridge"},
    };
    for (const Row& row : plan) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(screenName(), row.screen);
        if (KitchenView* r = p.room()) {
            ASSERT_EQ(r->getStep(), row.step);
        }
        std::optional<Hint> hint;
        const std::string did = p.playStep(true, &hint);
        ASSERT_TRUE(hint) << "no hand shown";
        EXPECT_NEAR(hint->from.x, row.from.x, 1);
        EXPECT_NEAR(hint->from.y, row.from.y, 1);
        EXPECT_NEAR(hint->to.x, row.to.x, 1);
        EXPECT_NEAR(hint->to.y, row.to.y, 1);
        EXPECT_FLOAT_EQ(hint->rotation, 60);
        SCOPED_TRACE(did);
        if (std::string(row.what) == "tap the plates in the sink") {
            EXPECT_EQ(screenName(), "KitchenZoomView");
            EXPECT_FALSE(isKitchenZoomDone);
        }
        if (std::string(row.what) == "turn the tap off") {
            EXPECT_TRUE(isKitchenZoomDone);
            ASSERT_EQ(screenName(), "KitchenView") << "back in a new kitchen";
            EXPECT_EQ(p.room()->getStep(), 9);
        }
    }

    KitchenView* r = p.room();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isFinished());
    EXPECT_EQ(r->getWiper()->getPosition(), kParked);
    const auto completed = effects(r, "ViewCompleted.plist");
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0]->getPosition(), Vec2(384, 1024));
    EXPECT_EQ(completed[0]->getLocalZOrder(), 100);
    // The last rub was about 0.72 s ago; room selection follows 2 s after it.
    advance(1.1);
    EXPECT_EQ(screenName(), "KitchenView");
    advance(0.3);
    EXPECT_EQ(screenName(), "Level_screen");
    EXPECT_FALSE(isKitchenZoomDone) << "room selection starts every room afresh";
}

}  // namespace
