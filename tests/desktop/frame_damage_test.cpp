// What of the picture a frame changes, from its quads alone: no GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "platform/gles2/frame_damage.h"

namespace {

using engine::BlendMode;
using platform::gles2::Damage;
using platform::gles2::DamageRect;
using platform::gles2::DrawCommand;
using platform::gles2::FrameDamage;
using platform::gles2::PictureGeometry;
using platform::gles2::Redraw;

// Checks which pixels have to be drawn again when one frame follows another, how a quad in design
// points becomes a pixel rectangle, and how changed rectangles are merged. Frame turns a list of
// TestQuads into vertices and draw commands, and its quads() goes to FrameDamage. There next
// compares a frame with the one before it and records it, so the order of calls matters: the first
// call has nothing to compare with and asks for a whole redraw. The later tests use
// PictureGeometry and Damage directly, without that history.
struct TestQuad {
    float x0, y0, x1, y1;
    int page = 0;
    BlendMode blend = BlendMode::Premultiplied;
    std::uint32_t rgba = 0xFFFFFFFFu;
    float u0 = 0;
};

// A finished frame as the batch leaves it: vertices, and a draw for every
// run of quads on one page with one blend.
struct Frame {
    std::vector<engine::QuadVertex> vertices;
    std::vector<DrawCommand> commands;
    explicit Frame(const std::vector<TestQuad>& quads) {
        for (const TestQuad& q : quads) {
            // Four vertices per quad, in the order (x0,y0), (x1,y0), (x0,y1), (x1,y1). u0 reaches
            // only the two left corners, so changing it alters texture coordinates and leaves the
            // quad's place alone.
            vertices.push_back({q.x0, q.y0, q.u0, 1, q.rgba});
            vertices.push_back({q.x1, q.y0, 1, 1, q.rgba});
            vertices.push_back({q.x0, q.y1, q.u0, 0, q.rgba});
            vertices.push_back({q.x1, q.y1, 1, 0, q.rgba});
            // A new draw starts when the page or blend differs from the last one, even if an
            // earlier draw had the same pair, because quads must keep their order. Its first quad
            // is the one just pushed: with 12 vertices that is 12 / 4 - 1 = 2. The count starts at
            // 0 and is raised below for new and continued runs alike.
            if (commands.empty() || commands.back().page != q.page ||
                commands.back().blend != q.blend)
                commands.push_back({q.page, q.blend, vertices.size() / 4 - 1, 0});
            ++commands.back().quadCount;
        }
    }
    platform::gles2::FrameQuads quads() const { return {vertices, commands}; }
};

// Design area 100 × 200 over a picture of the same pixels, so design
// points are pixels.
PictureGeometry plain() {
    PictureGeometry g;
    g.targetW = g.pictureW = 100;
    g.targetH = g.pictureH = 200;
    g.designW = 100;
    g.designH = 200;
    return g;
}

// The background and kA share page 0 but not a blend, and kB is on page 1, so these three make
// three draws of one quad each.
const TestQuad kBackground{0, 0, 100, 200, 0, BlendMode::Opaque};
const TestQuad kA{10, 10, 20, 20};
const TestQuad kB{50, 50, 60, 60, 1};
// A quad's pixels, rounded out by one.
DamageRect around(float x0, float y0, float x1, float y1) {
    // The casts cut towards zero, which is exact for the whole, positive coordinates used here:
    // around(10, 10, 20, 20) is {9, 9, 21, 21}.
    return {static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 1,
            static_cast<int>(y1) + 1};
}

}  // namespace

TEST(FrameDamage, AChangedQuadMarksItsOldAndNewPlacesAndAnythingElseDrawsWhole) {
    const std::vector<TestQuad> before{kBackground, kA, kB};
    TestQuad moved = kA;
    // kA goes from x 10..20 to 30..40. With one pixel around each place, the bounds of both are
    // {9, 9, 41, 21}.
    moved.x0 = 30;
    moved.x1 = 40;
    TestQuad tinted = kA;
    tinted.rgba = 0x80808080u;
    TestQuad otherUv = kA;
    otherUv.u0 = 0.5f;
    TestQuad otherPage = kB;
    otherPage.page = 2;
    TestQuad additive = kB;
    additive.blend = BlendMode::Additive;
    const TestQuad added{70, 100, 80, 110};
    // These three geometries go with unchanged quads: the border colour, target size or design
    // size alone must force a whole redraw.
    PictureGeometry bordered = plain();
    bordered.border[1] = 0.5f;
    PictureGeometry wider = plain();
    wider.targetW = 120;
    PictureGeometry zoomed = plain();
    zoomed.designW = 50;

    // The defaults describe a partial redraw with an empty rectangle, which is what the case where
    // nothing changed expects. For whole redraws the rectangle is not looked at.
    struct Case {
        const char* what;
        std::vector<TestQuad> after;
        PictureGeometry geometry = plain();
        bool pagesChanged = false;
        bool whole = false;
        DamageRect rect{};
    } cases[] = {
        {"nothing changed: nothing to draw", before},
        {"moved: where it was and where it is",
         {kBackground, moved, kB},
         plain(),
         false,
         false,
         {9, 9, 41, 21}},
        {"another colour",
         {kBackground, tinted, kB},
         plain(),
         false,
         false,
         around(10, 10, 20, 20)},
        {"other texture coordinates",
         {kBackground, otherUv, kB},
         plain(),
         false,
         false,
         around(10, 10, 20, 20)},
        {"another page",
         {kBackground, kA, otherPage},
         plain(),
         false,
         false,
         around(50, 50, 60, 60)},
        {"another blend",
         {kBackground, kA, additive},
         plain(),
         false,
         false,
         around(50, 50, 60, 60)},
        {"a quad added on top",
         {kBackground, kA, kB, added},
         plain(),
         false,
         false,
         around(70, 100, 80, 110)},
        {"a quad taken away", {kBackground, kB}, plain(), false, false, around(10, 10, 20, 20)},
        {"a quad put under another", {kBackground, kB, kA}, plain(), false, false, {9, 9, 61, 61}},
        {"a page's pixels changed", before, plain(), true, true},
        {"another border colour", before, bordered, false, true},
        {"another target size", before, wider, false, true},
        {"another design size", before, zoomed, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDamage damage;
        const Frame first(before), second(c.after);
        EXPECT_TRUE(damage.next(first.quads(), plain(), false, 1).whole)
            << "nothing to compare the first frame with";
        // An age of 1 says the target still holds the picture of the frame just before, so the
        // difference between the two frames is enough.
        const Redraw r = damage.next(second.quads(), c.geometry, c.pagesChanged, 1);
        EXPECT_EQ(r.whole, c.whole);
        if (!c.whole) {
            const DamageRect b = r.damage.bounds();
            EXPECT_EQ(b, c.rect) << b.x0 << ',' << b.y0 << ' ' << b.x1 << ',' << b.y1;
        }
    }
}

TEST(FrameDamage, AnOlderTargetGetsEveryChangeSinceItsPicture) {
    TestQuad moved = kA;
    moved.y0 = 30;
    moved.y1 = 40;
    TestQuad tinted = kB;
    tinted.rgba = 0x40404040u;
    // From f0 to f1 kA moves up from y 10..20 to 30..40; from f1 to f2 only the colour of kB
    // changes.
    const Frame f0({kBackground, kA, kB}), f1({kBackground, moved, kB}),
        f2({kBackground, moved, tinted});
    // Age 1 needs only kB's rectangle. Age 2 adds kA's old and new places, {9, 9, 21, 41}, which
    // together with kB gives {9, 9, 61, 61}. Age 3 reaches back to the first frame, which was
    // itself a whole redraw, and age 0 means the target's picture is unknown.
    struct Case {
        const char* what;
        int age;
        bool whole;
        DamageRect rect;
    } cases[] = {
        {"the last picture: the last change only", 1, false, around(50, 50, 60, 60)},
        {"two frames old: both changes", 2, false, {9, 9, 61, 61}},
        {"three frames old: back to a frame drawn whole", 3, true, {}},
        {"older than any frame seen", 5, true, {}},
        {"not known", 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameDamage damage;
        damage.next(f0.quads(), plain(), false, 1);
        damage.next(f1.quads(), plain(), false, 1);
        const Redraw r = damage.next(f2.quads(), plain(), false, c.age);
        EXPECT_EQ(r.whole, c.whole);
        if (!c.whole) {
            EXPECT_EQ(r.damage.bounds(), c.rect);
        }
    }
    FrameDamage damage;
    damage.next(f0.quads(), plain(), false, 1);
    damage.forget();
    // This call redraws whole but also records f1, so the comparisons after it find no change.
    EXPECT_TRUE(damage.next(f1.quads(), plain(), false, 1).whole)
        << "forgotten: nothing to compare";
    EXPECT_FALSE(damage.compare(f1.quads(), plain(), false).whole);
    EXPECT_TRUE(damage.compare(f1.quads(), plain(), false).damage.empty())
        << "compare records nothing";
}

TEST(PictureGeometry, QuadsLandOnThePixelsGlDrawsThemOnRoundedOutAndCutToThePicture) {
    // A 300 × 500 target with a 150 × 250 picture at (100, 50) from the
    // top-left: the design area (100 × 200) drawn at 1.5 × 1.25. GL rows
    // count from the bottom: the picture's lowest row is 500 - 50 - 250.
    PictureGeometry g;
    g.targetW = 300;
    g.targetH = 500;
    g.pictureX = 100;
    g.pictureY = 50;
    g.pictureW = 150;
    g.pictureH = 250;
    g.designW = 100;
    g.designH = 200;
    // The rectangle's far edges are exclusive: 100 + 150 = 250 across and 200 + 250 = 450 up.
    EXPECT_EQ(g.picture(), (DamageRect{100, 200, 250, 450}));
    // Converting either of these to int is undefined in C++, so the bounds must deal with them
    // while still in floating point.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    // The inside quad spans 100 + 10 * 1.5 = 115 to 130 across and 200 + 20 * 1.25 = 225 to 250
    // up, then grows by one pixel each way. For the one partly off, y 190 lands on 437.5, which
    // rounds down to 437 and then out to 436, while its other end is cut at 450.
    struct Case {
        const char* what;
        TestQuad quad;
        DamageRect rect;
    } cases[] = {
        {"inside", {10, 20, 20, 40}, {114, 224, 131, 251}},
        {"in part off the picture", {-10, 190, 10, 210}, {100, 436, 116, 450}},
        {"wholly off the picture", {200, 300, 210, 310}, {}},
        {"far off, beyond what an int holds", {-huge, -huge, huge, huge}, g.picture()},
        {"not a number: anywhere", {nan, 0, 10, 10}, g.picture()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Frame f({c.quad});
        EXPECT_EQ(g.bounds(f.vertices.data()), c.rect);
    }
}

TEST(Damage, FarApartChangesStayApartNearOnesJoinAndAFewRectanglesCoverAny) {
    const DamageRect top{0, 1000, 100, 1100}, bottom{0, 0, 100, 100};
    const DamageRect nearTop{110, 1000, 200, 1100};  // a 10-pixel gap
    const DamageRect overTop{50, 1050, 150, 1150};
    // Rectangles without area, such as {5, 5, 5, 9}, are dropped. Joined ones become their common
    // bounds, so the small gap between top and nearTop is drawn too.
    struct Case {
        const char* what;
        std::vector<DamageRect> added;
        std::vector<DamageRect> expected;  // in any order
    } cases[] = {
        {"nothing", {{}, {5, 5, 5, 9}}, {}},
        {"far apart: two passes", {top, bottom}, {top, bottom}},
        {"a small gap: one", {top, nearTop}, {{0, 1000, 200, 1100}}},
        {"overlapping: one", {top, overTop}, {{0, 1000, 150, 1150}}},
        {"a join that reaches a third joins it too",
         {{0, 0, 100, 100}, {1000, 0, 1100, 100}, {0, 0, 1100, 100}},
         {{0, 0, 1100, 100}}},
    };
    // Takes copies and sorts both by all four edges, so the comparison doesn't depend on the order
    // Damage keeps its rectangles in.
    const auto same = [](std::vector<DamageRect> a, std::vector<DamageRect> b) {
        const auto less = [](const DamageRect& p, const DamageRect& q) {
            return std::tie(p.x0, p.y0, p.x1, p.y1) < std::tie(q.x0, q.y0, q.x1, q.y1);
        };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        return a == b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Damage d;
        for (const DamageRect& r : c.added) d.add(r);
        EXPECT_TRUE(same({d.begin(), d.end()}, c.expected)) << d.size() << " rectangles";
    }

    // Many far-apart changes: never more than a few rectangles, none
    // overlapping another, every change inside one of them.
    Damage d;
    std::vector<DamageRect> added;
    for (int i = 0; i < 9; ++i) {
        // 20 × 20 squares 300 apart across, on rows 0, 400 and 800 in turn: i = 5 gives {1500,
        // 800, 1520, 820}.
        added.push_back({i * 300, (i % 3) * 400, i * 300 + 20, (i % 3) * 400 + 20});
        d.add(added.back());
    }
    EXPECT_LE(d.size(), Damage::kMaxRects);
    for (int i = 0; i < d.size(); ++i) {
        // Starting j after i checks each pair once and never a rectangle against itself.
        for (int j = i + 1; j < d.size(); ++j) EXPECT_FALSE(d[i].overlaps(d[j]));
    }
    for (const DamageRect& r : added) {
        EXPECT_TRUE(std::any_of(d.begin(), d.end(), [&](const DamageRect& o) {
            return o.x0 <= r.x0 && o.y0 <= r.y0 && r.x1 <= o.x1 && r.y1 <= o.y1;
        }));
    }
}
