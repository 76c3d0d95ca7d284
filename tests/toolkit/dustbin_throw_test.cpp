// A throw into the dustbin on a bare screen: what the options change, and
// that a piece still flying home is taken out of its flight.
#include <vector>

#include "engine/actions/action.h"
#include "tests/toolkit/bare_screen.h"
#include "toolkit/drag_tool.h"
#include "toolkit/dustbin_throw.h"

using namespace engine;

namespace {

class DustbinThrowTest : public BareScreenTest {
  protected:
    void SetUp() override {
        BareScreenTest::SetUp();
        piece = addSquare({680, 200}, 10);
        step();
    }
    Sprite* piece = nullptr;
};

TEST_F(DustbinThrowTest, ThePieceFallsBetweenTheBinsPartsAndIsGoneWhenItHasLanded) {
    struct Case {
        const char* name;
        toolkit::DustbinThrow bin;
        bool touchOffWhileFalling;
        int opacityWhileFalling;
        int opacityLanded;
        bool parkedLanded;
    };
    const Vec2 mouth{687, 213};
    const std::vector<Case> cases = {
        {"touch off, done, hidden",
         {.mouth = mouth, .from = {687, 313}, .to = {687, 163}, .z = 3},
         true,
         253,
         0,
         false},
        {"touch on, opacity kept, parked",
         {.mouth = mouth,
          .from = {677, 207},
          .to = {680, 120},
          .z = 2,
          .holdTouchSeconds = 0,
          .markThrown = false,
          .hideOnLanding = false,
          .parkOnLanding = true},
         false,
         255,
         255,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(c.bin.reaches(piece));
        // Let go a moment ago: on its way home when it is thrown.
        piece->runAction(MoveTo::create(0.5f, {100, 100}));
        step(3);
        int landings = 0;
        c.bin.throwIn(screen, piece, [&](Sprite* s) {
            ++landings;
            EXPECT_EQ(s, piece);
        });
        EXPECT_EQ(touchEnabled(), !c.touchOffWhileFalling);
        EXPECT_EQ(piece->getOpacity(), c.opacityWhileFalling);
        EXPECT_EQ(piece->getPosition(), c.bin.from);
        EXPECT_EQ(piece->getLocalZOrder(), c.bin.z);
        step(20);  // 0.33 s: the fall is over, the spin goes on
        EXPECT_EQ(piece->getPosition(), c.bin.to) << "no flight home pulls it away";
        EXPECT_EQ(landings, 0);
        step(6);  // 0.43 s
        EXPECT_EQ(landings, 1);
        EXPECT_EQ(piece->getOpacity(), c.opacityLanded);
        EXPECT_EQ(piece->getPosition() == toolkit::kParked, c.parkedLanded);
        step(12);  // 0.63 s
        EXPECT_TRUE(touchEnabled());
        EXPECT_EQ(landings, 1);
    }
}

TEST_F(DustbinThrowTest, OnlyAPieceCoveringTheMouthFallsIn) {
    const toolkit::DustbinThrow bin{.mouth = {687, 213}};
    EXPECT_TRUE(bin.reaches(piece));
    piece->setPosition(680, 320);
    EXPECT_FALSE(bin.reaches(piece)) << "the box ends just above the mouth";
}

}  // namespace
