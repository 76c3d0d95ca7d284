// Pure parts of the desktop backend: which addresses may be opened, how
// images are laid out in texture pages, how quads are batched into draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "platform/gles2/atlas_layout.h"
#include "platform/gles2/quad_batch.h"
#include "platform/sdl/desktop_platform_services.h"
#include "platform/sdl/url_policy.h"
#include "state/app_settings.h"

namespace {

using platform::gles2::AtlasLayout;
using platform::gles2::AtlasSlot;
using platform::gles2::QuadBatch;
using platform::gles2::UvRect;
using platform::sdl::urlRefusalReason;

TEST(UrlPolicy, OnlyWebPagesAndLocalFilesPass) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://example.org/privacy.html", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c#d", true},
        {"file:///usr/share/glintvale/assets/privacy.html", true},
        {"", false},
        {"example.org/privacy", false},
        {"://example.org", false},
        {"mailto:someone@example.org", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"smb://server/share", false},
        {"-e http://example.org", false},
        {"--help", false},
        {"https:example.org", false},
        {"https://", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--new-window", false},
        {"https://example.org/\r", false},
        {std::string("https://example.org/\0x", 21), false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\t", false},
    };
    for (const Case& c : cases) {
        const auto reason = urlRefusalReason(c.url);
        EXPECT_EQ(!reason.has_value(), c.allowed) << "\"" << c.url << "\"";
        if (reason) {
            EXPECT_FALSE(reason->empty());
        }
    }
}

TEST(DesktopPlatformServices, RefusedAddressesNeverReachTheOpener) {
    // "true" succeeds for anything it is given, so a false result can only
    // come from the policy.
    platform::sdl::DesktopPlatformServices services("true", false);
    EXPECT_TRUE(services.openURL("https://example.org/privacy.html"));
    EXPECT_FALSE(services.openURL("mailto:someone@example.org"));
    EXPECT_FALSE(services.openURL("https://example.org/\n"));
}

TEST(DesktopPlatformServices, MissingOpenerIsAFailureNotACrash) {
    platform::sdl::DesktopPlatformServices services("glintvale-no-such-opener", false);
    EXPECT_FALSE(services.openURL("https://example.org/"));
}

TEST(DesktopPlatformServices, AnOpenerThatFailsIsReportedWithItsAddress) {
    struct Case {
        const char* opener;
        int failures;
    } cases[] = {{"true", 0}, {"false", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener);
        platform::sdl::DesktopPlatformServices services(c.opener, false);
        const int warnings = engine::warningCount();
        ASSERT_TRUE(services.openURL("file:///no/such/page.html"));
        services.waitForOpeners();
        EXPECT_EQ(services.failedOpeners(), c.failures);
        EXPECT_EQ(engine::warningCount() - warnings, c.failures);
    }
}

TEST(DesktopPlatformServices, TheShippedPageInAFolderWithASpaceIsOpened) {
    // The default address is made from the content folder's path.
    const std::string url = resolvePrivacyUrl(std::nullopt, {}, "/home/a parent/Glintvale café");
    EXPECT_EQ(url, "file:///home/a%20parent/Glintvale%20caf%C3%A9/privacy.html");
    EXPECT_EQ(urlRefusalReason(url), std::nullopt);
}

TEST(DesktopPlatformServices, ExitRequestCarriesItsStatus) {
    platform::sdl::DesktopPlatformServices services("true", false);
    EXPECT_FALSE(services.exitRequested());
    services.requestExit(3);
    EXPECT_TRUE(services.exitRequested());
    EXPECT_EQ(services.exitStatus(), 3);
}

// --- texture pages ------------------------------------------------------------

bool overlaps(const AtlasSlot& a, const AtlasSlot& b, int pad) {
    return a.page == b.page && a.x - pad < b.x + b.w + pad && b.x - pad < a.x + a.w + pad &&
           a.y - pad < b.y + b.h + pad && b.y - pad < a.y + a.h + pad;
}

void expectValidLayout(const AtlasLayout& layout, const std::vector<AtlasSlot>& slots, int pad) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const AtlasSlot& s = slots[i];
        ASSERT_GE(s.page, 0);
        EXPECT_GE(s.x - pad, 0);
        EXPECT_GE(s.y - pad, 0);
        EXPECT_LE(s.x + s.w + pad, layout.pageWidth(s.page));
        EXPECT_LE(s.y + s.h + pad, layout.pageHeight(s.page));
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            EXPECT_FALSE(overlaps(s, slots[j], pad)) << "slots " << i << " and " << j;
        }
    }
}

TEST(AtlasLayout, ImagesWithTheirBordersNeverOverlap) {
    AtlasLayout layout(256, 2);
    std::vector<AtlasSlot> slots;
    const int sizes[][2] = {{100, 30}, {26, 37}, {1, 1},   {60, 60},  {252, 10},
                            {40, 120}, {7, 200}, {90, 90}, {130, 64}, {33, 33}};
    for (const auto& s : sizes) slots.push_back(layout.insert(s[0], s[1]));
    expectValidLayout(layout, slots, 2);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i].w, sizes[i][0]);
        EXPECT_EQ(slots[i].h, sizes[i][1]);
    }
}

TEST(AtlasLayout, AnImageTooBigForAPageGetsItsOwn) {
    AtlasLayout layout(256, 2);
    const AtlasSlot small = layout.insert(10, 10);
    const AtlasSlot big = layout.insert(300, 100);
    EXPECT_NE(big.page, small.page);
    EXPECT_EQ(layout.pageWidth(big.page), 304);
    EXPECT_EQ(layout.pageHeight(big.page), 104);
    // An image exactly filling a page with its border still shares pages.
    const AtlasSlot exact = layout.insert(252, 252);
    EXPECT_EQ(layout.pageWidth(exact.page), 256);
    layout.remove(big);
    EXPECT_TRUE(layout.isRetired(big.page));
    EXPECT_FALSE(layout.isRetired(small.page));
}

TEST(AtlasLayout, AnEmptiedPageIsReusedFromScratch) {
    AtlasLayout layout(128, 1);
    const AtlasSlot a = layout.insert(120, 60);
    const AtlasSlot b = layout.insert(120, 60);
    EXPECT_EQ(a.page, b.page);
    layout.remove(a);
    // Freed space in a page still in use is not handed out again...
    const AtlasSlot c = layout.insert(120, 60);
    EXPECT_NE(c.page, a.page);
    layout.remove(b);
    EXPECT_EQ(layout.livePages(), 1);
    // ...but a page that emptied is as good as new.
    const AtlasSlot d = layout.insert(126, 126);
    EXPECT_EQ(d.page, a.page);
    EXPECT_EQ(d.x, 1);
    EXPECT_EQ(d.y, 1);
}

TEST(AtlasLayout, OverflowIsFlaggedOnlyWhenAnotherPageWasLive) {
    AtlasLayout layout(64, 0);
    layout.insert(64, 64);  // the first page: no pressure yet
    EXPECT_FALSE(layout.overflowed());
    layout.insert(64, 64);
    EXPECT_TRUE(layout.overflowed());
    layout.clearOverflow();
    EXPECT_FALSE(layout.overflowed());
}

TEST(AtlasLayout, AFreshLayoutOfTheSurvivorsNeedsFewerPages) {
    // A scene change: the old screen's images and the new one's coexist
    // for a frame, then the old ones go; laid out again, the new screen
    // fits one page.
    AtlasLayout layout(256, 1);
    std::vector<AtlasSlot> oldScreen, newScreen;
    for (int i = 0; i < 3; ++i) oldScreen.push_back(layout.insert(120, 80));
    for (int i = 0; i < 4; ++i) newScreen.push_back(layout.insert(120, 80));
    EXPECT_EQ(layout.livePages(), 2);
    for (const AtlasSlot& s : oldScreen) layout.remove(s);
    EXPECT_EQ(layout.livePages(), 2);

    AtlasLayout fresh(256, 1);
    std::vector<std::pair<int, int>> sizes(newScreen.size(), {120, 80});
    const std::vector<AtlasSlot> slots = fresh.insertAll(sizes);
    EXPECT_EQ(fresh.livePages(), 1);
    expectValidLayout(fresh, slots, 1);
}

TEST(AtlasLayout, TrimmedPagesTakeTheRowsAndColumnsTheirImagesUseAndNoMore) {
    // Pages of 256, cut in steps of a quarter (64 rows or columns).
    AtlasLayout layout(256, 1);
    // A full page and a bit: the first page stays whole, the second is cut
    // to the quarters that hold its one image.
    std::vector<std::pair<int, int>> sizes(4, {126, 126});
    sizes.emplace_back(100, 30);
    const std::vector<AtlasSlot> slots = layout.insertAll(sizes);
    layout.trimPages();
    ASSERT_EQ(layout.livePages(), 2);
    EXPECT_EQ(layout.pageHeight(slots[0].page), 256);
    EXPECT_EQ(layout.pageWidth(slots[0].page), 256);
    EXPECT_EQ(layout.pageHeight(slots[4].page), 64);
    EXPECT_EQ(layout.pageWidth(slots[4].page), 128);
    expectValidLayout(layout, slots, 1);
    // Later images go into the cut page while they fit within its rows and
    // columns, and to a new page once they do not.
    const AtlasSlot small = layout.insert(20, 30);
    EXPECT_EQ(small.page, slots[4].page);
    const AtlasSlot tall = layout.insert(20, 100);
    EXPECT_NE(tall.page, slots[4].page);
    EXPECT_NE(tall.page, slots[0].page);
    const AtlasSlot wide = layout.insert(130, 10);
    EXPECT_NE(wide.page, slots[4].page);
    EXPECT_NE(wide.page, slots[0].page);
    std::vector<AtlasSlot> all = slots;
    all.push_back(small);
    all.push_back(tall);
    all.push_back(wide);
    expectValidLayout(layout, all, 1);
}

TEST(AtlasLayout, InsertAllKeepsTheOrderOfItsInput) {
    AtlasLayout layout(512, 2);
    const std::vector<std::pair<int, int>> sizes = {{10, 300}, {200, 20}, {600, 10}, {50, 50}};
    const std::vector<AtlasSlot> slots = layout.insertAll(sizes);
    ASSERT_EQ(slots.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(slots[i].w, sizes[i].first);
        EXPECT_EQ(slots[i].h, sizes[i].second);
    }
    EXPECT_EQ(layout.pageWidth(slots[2].page), 604);  // the oversized one
    expectValidLayout(layout, slots, 2);
}

// --- batching -------------------------------------------------------------------

engine::Quad unitQuad(std::uint32_t rgba = 0xffffffffu) {
    engine::Quad q;
    q.v[0] = {0, 0, 0, 1, rgba};
    q.v[1] = {1, 0, 1, 1, rgba};
    q.v[2] = {0, 1, 0, 0, rgba};
    q.v[3] = {1, 1, 1, 0, rgba};
    return q;
}

// Sources stand for images; in these cases image k lives on page k / 10,
// so images 0 and 1 share page 0 and image 10 is on page 1.
const void* image(int k) {
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(k + 1));
}
platform::gles2::Placement placeOnPages(const void* source) {
    const auto k = static_cast<int>(reinterpret_cast<std::uintptr_t>(source)) - 1;
    return {k / 10, {}, false, {}};
}

TEST(QuadBatch, RunsOfOnePageAndBlendShareADraw) {
    using engine::BlendMode;
    struct Submit {
        int image;
        BlendMode blend;
        std::size_t count;
    };
    struct Case {
        const char* name;
        std::vector<Submit> submits;
        std::size_t maxPerDraw;
        std::vector<std::size_t> drawSizes;
    };
    const BlendMode P = BlendMode::Premultiplied, A = BlendMode::Additive, O = BlendMode::Opaque;
    const std::vector<Case> cases = {
        {"one image, many sprites", {{0, P, 1}, {0, P, 1}, {0, P, 3}}, 100, {5}},
        {"images of one page interleaved", {{0, P, 1}, {1, P, 2}, {0, P, 1}, {1, P, 1}}, 100, {5}},
        {"pages alternate", {{0, P, 1}, {10, P, 1}, {0, P, 1}}, 100, {1, 1, 1}},
        {"blend changes", {{0, P, 2}, {0, A, 4}, {0, P, 1}}, 100, {2, 4, 1}},
        {"a long run splits at the limit", {{0, P, 5}, {0, P, 4}}, 4, {4, 4, 1}},
        {"single sprites split at the limit too",
         {{0, P, 1}, {1, P, 1}, {0, P, 1}, {1, P, 1}, {0, P, 1}},
         2,
         {2, 2, 1}},
        {"empty submits add nothing", {{0, P, 0}}, 4, {}},
        // Opaque quads draw unblended when they start a draw (the
        // background), and join a blended draw of their page before them.
        {"an opaque background, then sprites", {{0, O, 1}, {1, P, 3}}, 100, {1, 3}},
        {"opaque quads among blended ones", {{0, P, 1}, {1, O, 2}, {0, P, 1}}, 100, {4}},
        {"opaque on another page", {{0, P, 1}, {10, O, 2}, {0, P, 1}}, 100, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        QuadBatch batch(c.maxPerDraw);
        std::vector<engine::Quad> quads(16, unitQuad());
        for (const Submit& s : c.submits) batch.add(image(s.image), s.blend, quads.data(), s.count);
        batch.finish(placeOnPages);
        std::vector<std::size_t> sizes;
        std::size_t expectedFirst = 0;
        for (const auto& cmd : batch.commands()) {
            sizes.push_back(cmd.quadCount);
            EXPECT_EQ(cmd.firstQuad, expectedFirst) << c.name;
            expectedFirst += cmd.quadCount;
        }
        EXPECT_EQ(sizes, c.drawSizes) << c.name;
        EXPECT_EQ(batch.quadCount(), expectedFirst) << c.name;
    }
}

TEST(QuadBatch, TextureCoordinatesAreMappedIntoThePageWhenTheFrameEnds) {
    QuadBatch batch(16);
    const engine::Quad q[2] = {unitQuad(0x80402010u), unitQuad()};
    UvRect where{0.25f, 0.5f, 0.125f, 0.25f};
    batch.add(image(3), engine::BlendMode::Premultiplied, &q[0], 1);
    batch.add(image(4), engine::BlendMode::Premultiplied, &q[1], 1);
    // The page layout may still change before the frame is drawn: what
    // counts is where the image is at the end.
    where.u0 = 0.5f;
    batch.finish([&](const void* source) {
        return source == image(3) ? platform::gles2::Placement{3, where, false, {}}
                                  : platform::gles2::Placement{3, UvRect{}, false, {}};
    });
    const auto v = batch.vertices();
    ASSERT_EQ(v.size(), 8u);
    // Bottom-left corner shows the image's bottom row: v = 1 → v0 + dv.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[0].v, 0.75f);
    EXPECT_FLOAT_EQ(v[3].u, 0.625f);
    EXPECT_FLOAT_EQ(v[3].v, 0.5f);
    EXPECT_EQ(v[2].rgba, 0x80402010u);
    EXPECT_FLOAT_EQ(v[1].x, 1.0f);
    EXPECT_FLOAT_EQ(v[7].u, 1.0f);  // the other image, identity placement
    ASSERT_EQ(batch.commands().size(), 1u);
    EXPECT_EQ(batch.commands()[0].page, 3);
    batch.clear();
    EXPECT_EQ(batch.quadCount(), 0u);
    batch.finish(placeOnPages);
    EXPECT_TRUE(batch.commands().empty());
}

// --- cropped images --------------------------------------------------------------

// A quad over [x0, x1] × [y0, y1] showing the image's [u0, u1] × [v0, v1]
// (v = 0 at the image's top row, shown at the top, y1).
engine::Quad quadOver(float x0, float y0, float x1, float y1, float u0 = 0, float u1 = 1,
                      float v0 = 0, float v1 = 1) {
    engine::Quad q;
    q.v[0] = {x0, y0, u0, v1, 0xffffffffu};
    q.v[1] = {x1, y0, u1, v1, 0xffffffffu};
    q.v[2] = {x0, y1, u0, v0, 0xffffffffu};
    q.v[3] = {x1, y1, u1, v0, 0xffffffffu};
    return q;
}

TEST(ClipQuadToCrop, CutsToWhatTheImageKeepsWithTheSameMapping) {
    // The image keeps u 0.25..0.75 and v 0.25..0.5 (its upper middle).
    const platform::gles2::UvCrop crop{0.25f, 0.25f, 0.75f, 0.5f};
    struct Case {
        const char* what;
        engine::Quad quad;
        engine::Quad want;
    };
    const Case cases[] = {
        {"a whole sprite", quadOver(0, 0, 100, 100),
         quadOver(25, 50, 75, 75, 0.25f, 0.75f, 0.25f, 0.5f)},
        {"flipped left to right", quadOver(0, 0, 100, 100, 1, 0),
         quadOver(25, 50, 75, 75, 0.75f, 0.25f, 0.25f, 0.5f)},
        {"inside the crop: untouched", quadOver(10, 10, 20, 20, 0.3f, 0.4f, 0.3f, 0.4f),
         quadOver(10, 10, 20, 20, 0.3f, 0.4f, 0.3f, 0.4f)},
        {"beside the crop: nothing left", quadOver(0, 0, 10, 10, 0.8f, 1, 0.3f, 0.4f),
         quadOver(0, 0, 0, 0, 0.8f, 0.8f, 0.4f, 0.4f)},
    };
    for (const Case& c : cases) {
        engine::Quad q = c.quad;
        platform::gles2::clipQuadToCrop(q, crop);
        for (int i = 0; i < 4; ++i) {
            const auto& got = q.v[i];
            const auto& want = c.want.v[i];
            EXPECT_NEAR(got.x, want.x, 1e-4) << c.what << " corner " << i;
            EXPECT_NEAR(got.y, want.y, 1e-4) << c.what << " corner " << i;
            EXPECT_NEAR(got.u, want.u, 1e-6) << c.what << " corner " << i;
            EXPECT_NEAR(got.v, want.v, 1e-6) << c.what << " corner " << i;
        }
    }
}

TEST(ClipQuadToCrop, ARotatedSpriteIsCutAlongItsOwnSides) {
    // A 100 x 100 sprite turned a quarter: its u runs up the screen, its v
    // runs right. What it keeps is u 0..0.5, v 0..1.
    engine::Quad q;
    q.v[0] = {100, 0, 0, 1, 0xffffffffu};
    q.v[1] = {100, 100, 1, 1, 0xffffffffu};
    q.v[2] = {0, 0, 0, 0, 0xffffffffu};
    q.v[3] = {0, 100, 1, 0, 0xffffffffu};
    platform::gles2::clipQuadToCrop(q, {0, 0, 0.5f, 1});
    EXPECT_NEAR(q.v[1].y, 50, 1e-4);
    EXPECT_NEAR(q.v[3].y, 50, 1e-4);
    EXPECT_NEAR(q.v[1].u, 0.5f, 1e-6);
    EXPECT_NEAR(q.v[0].y, 0, 1e-4);
    EXPECT_NEAR(q.v[2].x, 0, 1e-4);
}

TEST(QuadBatch, QuadsOfACroppedImageAreCutBeforeTheyAreMapped) {
    platform::gles2::QuadBatch batch(16);
    const engine::Quad q[2] = {quadOver(0, 0, 100, 100), quadOver(0, 0, 100, 100)};
    batch.add(image(0), engine::BlendMode::Premultiplied, &q[0], 1);
    batch.add(image(1), engine::BlendMode::Premultiplied, &q[1], 1);
    batch.finish([](const void* source) {
        platform::gles2::Placement p{0, {0.5f, 0.5f, 0.25f, 0.25f}, false, {}};
        if (source == image(0)) {
            p.cropped = true;
            p.crop = {0.5f, 0, 1, 1};
        }
        return p;
    });
    const auto v = batch.vertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_FLOAT_EQ(v[0].x, 50.0f);  // cut to its right half
    EXPECT_FLOAT_EQ(v[0].u, 0.5f + 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(v[4].x, 0.0f);  // the other image is whole
}

// A sprite's quad written with its page coordinates at once must end the
// frame bit for bit as the same quad of the whole image, mapped at the end,
// would: whether its image stayed where it was, moved (the pages were laid
// out again before the frame was drawn) or is kept cut down after all.
TEST(QuadBatch, AQuadPlacedAtOnceEndsAsTheWholeImagesQuadWould) {
    using platform::gles2::Placement;
    const UvRect at{0.25f, 0.5f, 0.125f, 0.0625f};
    struct Case {
        const char* name;
        Placement end;
    };
    const std::vector<Case> cases = {
        {"stayed", {2, at, false, {}}},
        {"moved on its page", {2, {0.75f, 0.125f, 0.125f, 0.0625f}, false, {}}},
        {"moved to another page", {5, {0, 0, 0.5f, 0.25f}, false, {}}},
        {"cut down after all", {2, at, true, {0.25f, 0.125f, 0.75f, 1}}},
    };
    const engine::AffineTransform m{0.8f, 0.6f, -0.6f, 0.8f, 123.4f, 56.7f};
    const engine::Size size{26, 37};
    for (const Case& c : cases) {
        QuadBatch placed(16), whole(16);
        for (int i = 0; i < 3; ++i) {
            engine::texturedRectQuad(
                placed.appendPlaced(image(0), engine::BlendMode::Premultiplied, at), m, size,
                0xffffffffu, at.u0, at.v0 + at.dv, at.u0 + at.du, at.v0);
            engine::texturedRectQuad(whole.append(image(0), engine::BlendMode::Premultiplied, 1), m,
                                     size, 0xffffffffu);
        }
        const auto end = [&](const void*) { return c.end; };
        placed.finish(end);
        whole.finish(end);
        ASSERT_EQ(placed.vertices().size(), whole.vertices().size()) << c.name;
        EXPECT_EQ(std::memcmp(placed.vertices().data(), whole.vertices().data(),
                              placed.vertices().size_bytes()),
                  0)
            << c.name;
        ASSERT_EQ(placed.commands().size(), 1u) << c.name;
        EXPECT_EQ(placed.commands()[0].page, c.end.page) << c.name;
        EXPECT_EQ(placed.commands()[0].quadCount, 3u) << c.name;
    }
}

}  // namespace
