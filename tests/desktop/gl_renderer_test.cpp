// The GLES2 renderer drawing into an offscreen target, read back: colours,
// orientation, blending, batching into few draws, re-uploads and re-packing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/file_utils.h"
#include "engine/assets/texture.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "platform/gles2/gles2_renderer.h"
#include "platform/sdl/screenshot.h"
#include "tests/desktop/gl_support.h"
#include "tests/support/game_test.h"

namespace {

using engine::BlendMode;
using engine::RefPtr;
using engine::Texture;
using platform::gles2::Gles2Renderer;
using platform::sdl::OffscreenTarget;

constexpr int kSize = 64;
using Rgb = std::array<int, 3>;

// Filled by index: GCC 12 at -O3 warns about a write it imagines in
// vector::insert of an initialiser list into an empty vector.
std::vector<std::uint8_t> opaquePixels(int w, int h, Rgb c) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>(c[0]);
        px[i + 1] = static_cast<std::uint8_t>(c[1]);
        px[i + 2] = static_cast<std::uint8_t>(c[2]);
        px[i + 3] = 255;
    }
    return px;
}

RefPtr<Texture> solid(int w, int h, Rgb c, const char* name) {
    return RefPtr<Texture>(Texture::createFromPixels(w, h, opaquePixels(w, h, c), name));
}

// A quad over the design rectangle [x0, x1] × [y0, y1].
engine::Quad rect(float x0, float y0, float x1, float y1, std::uint8_t opacity = 255) {
    const std::uint32_t c = engine::packPremultiplied(engine::Color3B::white(), opacity);
    engine::Quad q;
    q.v[0] = {x0, y0, 0, 1, c};
    q.v[1] = {x1, y0, 1, 1, c};
    q.v[2] = {x0, y1, 0, 0, c};
    q.v[3] = {x1, y1, 1, 0, c};
    return q;
}

class GlRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        gl = std::make_unique<desktop_test::OffscreenGL>(kSize, kSize);
        ASSERT_TRUE(gl->ok()) << gl->error();
        target = std::make_unique<OffscreenTarget>(kSize, kSize);
        ASSERT_TRUE(target->isComplete());
        makeRenderer(2048);
    }
    void TearDown() override {
        textures.clear();
        engine::AutoreleasePool::current().drain();
        engine::Director::getInstance()->setRenderer(nullptr);
        renderer.reset();
        target.reset();
        gl.reset();
        engine::Director::destroyInstance();
    }
    void makeRenderer(int pageSize) {
        engine::Director::getInstance()->setRenderer(nullptr);
        renderer = std::make_unique<Gles2Renderer>(pageSize);
        renderer->setViewport(kSize, kSize);
        engine::Director::getInstance()->setRenderer(renderer.get());
    }
    Texture& keep(RefPtr<Texture> t) {
        textures.push_back(t);
        return *t;
    }
    // Pixel at (x, y) of the read-back, y counted from the top row.
    Rgb at(const std::vector<std::uint8_t>& px, int x, int y) const {
        const std::size_t i =
            (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    void draw(Texture& t, const engine::Quad& q, BlendMode b = BlendMode::Premultiplied) {
        renderer->drawQuads(t, b, &q, 1);
    }
    void begin() { renderer->beginFrame({kSize, kSize}); }

    std::unique_ptr<desktop_test::OffscreenGL> gl;
    std::unique_ptr<OffscreenTarget> target;
    std::unique_ptr<Gles2Renderer> renderer;
    std::vector<RefPtr<Texture>> textures;
};

void expectNear(Rgb got, Rgb want, const char* what, int tolerance = 2) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[static_cast<std::size_t>(c)], want[static_cast<std::size_t>(c)], tolerance)
            << what << " channel " << c;
    }
}

TEST_F(GlRenderer, ImagesLandRightSideUpWithTheirColoursAndOpacity) {
    // A 1 × 2 image: red top row, green bottom row, over the left half; a
    // blue image at half opacity over the right half.
    Texture& twoRows = keep(
        RefPtr<Texture>(Texture::createFromPixels(1, 2, {255, 0, 0, 255, 0, 255, 0, 255}, "rows")));
    Texture& blue = keep(solid(2, 2, {0, 0, 255}, "blue"));
    begin();
    draw(twoRows, rect(0, 0, 32, 64));
    draw(blue, rect(32, 0, 64, 64, 128));
    renderer->endFrame();
    const auto px = target->readPixels();
    expectNear(at(px, 16, 2), {255, 0, 0}, "top of the left half");
    expectNear(at(px, 16, 61), {0, 255, 0}, "bottom of the left half");
    expectNear(at(px, 48, 32), {0, 0, 128}, "half-opaque blue over black");
    // The opaque one draws alone, without blending; the blue one blends.
    EXPECT_EQ(renderer->lastFrame().drawCalls, 2u);
    EXPECT_EQ(renderer->lastFrame().quads, 2u);
}

TEST_F(GlRenderer, PremultipliedAndAdditiveBlending) {
    Texture& green = keep(solid(2, 2, {0, 100, 0}, "green"));
    begin();
    draw(green, rect(0, 0, 64, 64));
    draw(green, rect(0, 0, 32, 64), BlendMode::Additive);  // left: adds up
    draw(green, rect(32, 0, 64, 64, 128));                 // right: blends over
    renderer->endFrame();
    const auto px = target->readPixels();
    expectNear(at(px, 16, 32), {0, 200, 0}, "additive");
    expectNear(at(px, 48, 32), {0, 100, 0}, "half green over green");
    EXPECT_EQ(renderer->lastFrame().drawCalls, 3u);  // blend changed twice
}

TEST_F(GlRenderer, ImagesSharingAPageDrawInOneCallWhateverTheirOrder) {
    Texture& a = keep(solid(10, 10, {255, 0, 0}, "a"));
    Texture& b = keep(solid(20, 5, {0, 255, 0}, "b"));
    Texture& c = keep(solid(3, 30, {0, 0, 255}, "c"));
    for (int frame = 0; frame < 2; ++frame) {
        begin();
        Texture* order[] = {&a, &b, &a, &c, &b, &c, &a};
        float x = 0;
        for (Texture* t : order) {
            draw(*t, rect(x, 0, x + 8, 64));
            x += 8;
        }
        renderer->endFrame();
        EXPECT_EQ(renderer->lastFrame().drawCalls, 1u) << "frame " << frame;
        EXPECT_EQ(renderer->lastFrame().pages, 1);
    }
    const auto px = target->readPixels();
    expectNear(at(px, 4, 32), {255, 0, 0}, "a");
    expectNear(at(px, 12, 32), {0, 255, 0}, "b");
    expectNear(at(px, 28, 32), {0, 0, 255}, "c");
}

TEST_F(GlRenderer, TheDesignAreaFillsThePictureAndTheRestIsBorder) {
    // A 64 × 64 target with a 32 × 64 picture in the middle: x 16..47.
    renderer->setViewport(kSize, kSize, 16, 0, 32, kSize);
    renderer->setBorderColour(0x4A / 255.0f, 0x33 / 255.0f, 0x50 / 255.0f);
    Texture& red = keep(solid(2, 2, {255, 0, 0}, "red"));
    begin();
    draw(red, rect(0, 0, kSize, kSize));  // the whole design area
    renderer->endFrame();
    const auto px = target->readPixels();
    expectNear(at(px, 8, 32), {0x4A, 0x33, 0x50}, "left border");
    expectNear(at(px, 56, 32), {0x4A, 0x33, 0x50}, "right border");
    expectNear(at(px, 17, 1), {255, 0, 0}, "picture's top-left");
    expectNear(at(px, 46, 62), {255, 0, 0}, "picture's bottom-right");
}

TEST_F(GlRenderer, ChangedPixelsAreUploadedAgain) {
    // Labels re-render into their texture; the revision tells.
    Texture& label = keep(solid(4, 4, {255, 0, 0}, "label"));
    begin();
    draw(label, rect(0, 0, 64, 64));
    renderer->endFrame();
    expectNear(at(target->readPixels(), 32, 32), {255, 0, 0}, "first text");

    label.replacePixels(40, 8, opaquePixels(40, 8, {0, 0, 255}));
    begin();
    draw(label, rect(0, 0, 64, 64));
    renderer->endFrame();
    expectNear(at(target->readPixels(), 32, 32), {0, 0, 255}, "longer text");

    label.replacePixels(2, 2, opaquePixels(2, 2, {0, 255, 0}));
    begin();
    draw(label, rect(0, 0, 64, 64));
    renderer->endFrame();
    expectNear(at(target->readPixels(), 32, 32), {0, 255, 0}, "shorter text");
}

TEST_F(GlRenderer, ALabelWiderThanAPageMovesBetweenPagesOfItsOwn) {
    makeRenderer(64);
    Texture& label = keep(solid(4, 4, {255, 0, 0}, "label"));
    const struct {
        int w;
        Rgb colour;
    } steps[] = {{100, {0, 255, 0}}, {120, {0, 0, 255}}, {8, {255, 255, 0}}};
    for (const auto& step : steps) {
        label.replacePixels(step.w, 6, opaquePixels(step.w, 6, step.colour));
        begin();
        draw(label, rect(0, 0, 64, 64));
        renderer->endFrame();
        expectNear(at(target->readPixels(), 32, 32), step.colour, "label colour");
        EXPECT_EQ(renderer->lastFrame().pages, 1) << "width " << step.w;
    }
}

TEST_F(GlRenderer, AScreenChangeGivesTheNewScreenAPageOfItsOwn) {
    // Pages of 64: four 20 × 20 images (24 with their border) fit a page.
    makeRenderer(64);
    std::vector<RefPtr<Texture>> oldScreen, newScreen;
    for (int i = 0; i < 3; ++i) oldScreen.push_back(solid(20, 20, {255, 0, 0}, "old"));
    const Rgb colours[] = {{0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (const Rgb& c : colours) newScreen.push_back(solid(20, 20, c, "new"));
    engine::AutoreleasePool::current().drain();

    begin();
    for (auto& t : oldScreen) draw(*t, rect(0, 0, 8, 8));
    renderer->endFrame();
    // The frame that replaces the scene draws the new screen while the old
    // one still holds its page.
    begin();
    for (std::size_t i = 0; i < newScreen.size(); ++i) {
        const auto x = static_cast<float>(i * 20);
        draw(*newScreen[i], rect(x, 0, x + 20, 64));
    }
    renderer->endFrame();
    // The new screen got the first page to itself; the old one, still
    // alive, went to the rest.
    EXPECT_EQ(renderer->lastFrame().pages, 2);
    EXPECT_EQ(renderer->lastFrame().drawCalls, 1u);
    EXPECT_EQ(renderer->lastFrame().repacks, 1);
    {
        const auto px = target->readPixels();
        expectNear(at(px, 10, 32), {0, 255, 0}, "first, in the changing frame");
        expectNear(at(px, 50, 32), {255, 255, 0}, "third, in the changing frame");
    }
    oldScreen.clear();  // released at the end of that frame

    begin();
    for (std::size_t i = 0; i < newScreen.size(); ++i) {
        const auto x = static_cast<float>(i * 20);
        draw(*newScreen[i], rect(x, 0, x + 20, 64));
    }
    renderer->endFrame();
    EXPECT_EQ(renderer->lastFrame().pages, 1);
    EXPECT_EQ(renderer->lastFrame().drawCalls, 1u);
    EXPECT_EQ(renderer->lastFrame().repacks, 1);
    const auto px = target->readPixels();
    expectNear(at(px, 10, 32), {0, 255, 0}, "first after re-pack");
    expectNear(at(px, 30, 32), {0, 0, 255}, "second after re-pack");
    expectNear(at(px, 50, 32), {255, 255, 0}, "third after re-pack");
}

TEST_F(GlRenderer, AnImageFromAFileKeepsNoPixelsOnceUploadedAndIsReadAgainForARelayout) {
    // Files in a folder of their own; pages of 64 hold four 20 x 20 images.
    const std::filesystem::path dir = testing_support::makeTempDir();
    const Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
    for (int i = 0; i < 5; ++i) {
        std::vector<std::uint8_t> px;
        for (int p = 0; p < 20 * 20; ++p) {
            const Rgb& c = colours[i];
            px.insert(px.end(), {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                                 static_cast<std::uint8_t>(c[2]), 255});
        }
        std::string error;
        ASSERT_TRUE(
            platform::sdl::writePng(dir / ("img" + std::to_string(i) + ".png"), 20, 20, px, error))
            << error;
    }
    engine::FileUtils::getInstance().setAssetRoot(dir);
    makeRenderer(64);
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    cache->setKeepPixels(true);
    std::vector<Texture*> images;
    for (int i = 0; i < 5; ++i) {
        Texture* t = cache->addImage("img" + std::to_string(i) + ".png");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 20);
        EXPECT_TRUE(t->getPixels().empty()) << "not decoded before it is drawn";
        images.push_back(t);
    }
    const auto drawAll = [&](std::size_t first, std::size_t last) {
        begin();
        for (std::size_t i = first; i < last; ++i) {
            const auto x = static_cast<float>((i - first) * 16);
            draw(*images[i], rect(x, 0, x + 16, 64));
        }
        renderer->endFrame();
    };
    const std::size_t decodedBefore = cache->decodedCount();
    drawAll(0, 3);
    EXPECT_EQ(cache->decodedCount(), decodedBefore + 3);
    for (Texture* t : images) EXPECT_TRUE(t->getPixels().empty()) << "held once, in the page";
    // The next frame's images overflow the page: the one that found no room
    // is decoded to find what of it shows and waits, the one before it is
    // decoded for its upload, and the fresh layout decodes all five again
    // from their files,
    // this frame's four on the first page and the other on a second one,
    // each page cut in quarters to the rows and columns it uses (images
    // of 24 x 24 with their borders).
    drawAll(1, 5);
    EXPECT_EQ(renderer->lastFrame().repacks, 1);
    EXPECT_EQ(renderer->lastFrame().pages, 2);
    EXPECT_EQ(renderer->lastFrame().textureBytes, (48u * 48 + 32 * 32) * 4);
    EXPECT_EQ(cache->decodedCount(), decodedBefore + 3 + 1 + 1 + 5);
    for (Texture* t : images) EXPECT_TRUE(t->getPixels().empty());
    const auto px = target->readPixels();
    for (std::size_t i = 1; i < 5; ++i) {
        expectNear(at(px, static_cast<int>((i - 1) * 16 + 8), 32), colours[i],
                   "drawn from its re-read file");
    }
    engine::Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    cache->removeAllTextures();
    cache->setKeepPixels(false);
    std::filesystem::remove_all(dir);
}

TEST_F(GlRenderer, AnImageFromAFileTakesOnlyWhatShowsAndNeverShowsItsNeighbours) {
    // A 40 x 40 picture, transparent but for a red 8 x 8 square in its
    // middle, beside a green one on the same page; a picture fully opaque
    // is kept whole.
    const std::filesystem::path dir = testing_support::makeTempDir();
    std::vector<std::uint8_t> ring(40 * 40 * 4, 0);
    for (int y = 16; y < 24; ++y) {
        for (int x = 16; x < 24; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * 40 + x) * 4;
            ring[i] = 255;
            ring[i + 3] = 255;
        }
    }
    std::string error;
    ASSERT_TRUE(platform::sdl::writePng(dir / "square.png", 40, 40, ring, error)) << error;
    ASSERT_TRUE(platform::sdl::writePng(dir / "green.png", 20, 20,
                                        opaquePixels(20, 20, {0, 255, 0}), error))
        << error;
    engine::FileUtils::getInstance().setAssetRoot(dir);
    makeRenderer(64);
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    Texture* green = cache->addImage("green.png");
    Texture* square = cache->addImage("square.png");
    ASSERT_TRUE(green && square);
    for (int frame = 0; frame < 2; ++frame) {  // the second frame from the kept layout
        begin();
        draw(*green, rect(0, 0, 4, 4));
        // Stretched over the whole target: every texel of its slot and its
        // surroundings would show if the quad were not cut.
        draw(*square, rect(0, 0, 64, 64));
        renderer->endFrame();
        const auto px = target->readPixels();
        expectNear(at(px, 32, 32), {255, 0, 0}, "the square, in the middle");
        for (const auto& [x, y] : {std::pair{32, 6}, {6, 32}, {58, 32}, {32, 58}, {58, 6}}) {
            expectNear(at(px, x, y), {0, 0, 0}, "transparent, never the neighbour");
        }
        expectNear(at(px, 1, 62), {0, 255, 0}, "the green one");
    }
    // Both share the one page: the square takes 12 x 12 (8 and a margin of
    // 2) and its border. The whole 40 x 40 with its border would not have
    // fitted beside green's 24 x 24 and would have needed a second page.
    EXPECT_EQ(renderer->lastFrame().pages, 1);
    EXPECT_EQ(renderer->lastFrame().repacks, 0);
    engine::Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    cache->removeAllTextures();
    std::filesystem::remove_all(dir);
}

TEST_F(GlRenderer, AContentScaleSwitchReadsEveryPictureAtItsNewSize) {
    // Each picture at 1x and, built at twice the pixels, at 2x (in other
    // colours here, to tell which one shows). A and B are transparent but
    // for a square in their middle third, so their crops differ with the
    // density; D is opaque, left and right halves in two colours. D is
    // hidden while the density changes, then shown again.
    const std::filesystem::path dir = testing_support::makeTempDir();
    std::filesystem::create_directory(dir / "2x");
    struct Picture {
        const char* file;
        bool square;  // else opaque halves
        Rgb at1x[2], at2x[2];
    };
    const Picture pictures[] = {
        {"a.png", true, {{255, 0, 0}}, {{255, 255, 0}}},
        {"b.png", true, {{0, 0, 255}}, {{0, 255, 255}}},
        {"d.png", false, {{0, 255, 0}, {255, 255, 255}}, {{255, 0, 255}, {128, 128, 128}}},
    };
    for (const Picture& p : pictures) {
        for (const int scale : {1, 2}) {
            const int n = (p.square ? 24 : 16) * scale;
            const Rgb* colours = scale == 1 ? p.at1x : p.at2x;
            std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n) * 4, 0);
            for (int y = 0; y < n; ++y) {
                for (int x = 0; x < n; ++x) {
                    const bool inSquare =
                        x >= n / 3 && x < 2 * n / 3 && y >= n / 3 && y < 2 * n / 3;
                    if (p.square && !inSquare)
                        continue;
                    const Rgb& c = colours[!p.square && x >= n / 2 ? 1 : 0];
                    std::uint8_t* o = &px[static_cast<std::size_t>(y * n + x) * 4];
                    o[0] = static_cast<std::uint8_t>(c[0]);
                    o[1] = static_cast<std::uint8_t>(c[1]);
                    o[2] = static_cast<std::uint8_t>(c[2]);
                    o[3] = 255;
                }
            }
            std::string error;
            ASSERT_TRUE(
                platform::sdl::writePng(dir / (scale == 2 ? "2x" : "") / p.file, n, n, px, error))
                << error;
        }
    }
    engine::FileUtils::getInstance().setAssetRoot(dir);
    // Pages of 128: the three fit one page at either density.
    makeRenderer(128);
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    cache->setKeepPixels(true);
    // Opened at 2x: going down to 1x with the 2x crops would read past the
    // 1x pictures' rows.
    cache->setContentScale(2);
    Texture* a = cache->addImage("a.png");
    Texture* b = cache->addImage("b.png");
    Texture* d = cache->addImage("d.png");
    ASSERT_TRUE(a && b && d);
    // A over the top left, B over the top right, D along the bottom.
    const auto frame = [&](bool showD) {
        begin();
        draw(*a, rect(0, 16, 32, 64));
        draw(*b, rect(32, 16, 64, 64));
        if (showD)
            draw(*d, rect(0, 0, 64, 16));
        renderer->endFrame();
    };
    const auto check = [&](int scale, bool showD) {
        SCOPED_TRACE("at " + std::to_string(scale) + "x");
        const auto px = target->readPixels();
        const auto colour = [scale](const Picture& p, int half) {
            return (scale == 1 ? p.at1x : p.at2x)[half];
        };
        expectNear(at(px, 16, 24), colour(pictures[0], 0), "A's square");
        expectNear(at(px, 48, 24), colour(pictures[1], 0), "B's square");
        for (const auto& [x, y] :
             {std::pair{3, 24}, {16, 3}, {29, 44}, {35, 24}, {48, 3}, {61, 44}})
            expectNear(at(px, x, y), {0, 0, 0}, "transparent round a square, never a neighbour");
        if (showD) {
            expectNear(at(px, 8, 56), colour(pictures[2], 0), "D's left half");
            expectNear(at(px, 56, 56), colour(pictures[2], 1), "D's right half");
        }
    };
    frame(true);
    check(2, true);
    // Decodes each step costs: one per picture the fresh layout for the new
    // sizes holds (D too while hidden, once it is back at a size it was
    // laid out at), and none more where the crop at that density is known.
    const struct {
        int scale;
        bool showD;
        std::size_t decodes;
    } steps[] = {
        {1, false, 2},  // A and B, each crop found by the decode that uploads it
        {2, false, 3},  // A, B and the hidden D, laid out afresh
        {1, false, 2},  // D, hidden, is at a size it never had here: left out
        {1, true, 4},   // D shown: it does not fit the cut page, all three again
        {2, true, 3},  {1, true, 3},
    };
    for (const auto& step : steps) {
        cache->setContentScale(step.scale);
        const std::size_t before = cache->decodedCount();
        frame(step.showD);
        check(step.scale, step.showD);
        EXPECT_EQ(cache->decodedCount() - before, step.decodes);
        const std::size_t settled = cache->decodedCount();
        for (int i = 0; i < 3; ++i) frame(step.showD);
        check(step.scale, step.showD);
        EXPECT_EQ(cache->decodedCount(), settled) << "no decodes once switched";
        EXPECT_EQ(renderer->lastFrame().pages, 1);
    }
    engine::Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    cache->removeAllTextures();
    cache->setKeepPixels(false);
    cache->setContentScale(1);
    std::filesystem::remove_all(dir);
}

TEST_F(GlRenderer, APictureNeedingAPageOfItsOwnHasOneOnlyWhileItCanShow) {
    // Pages of 64: a 70 x 10 picture needs a page of its own, as a
    // full-screen shade does with the 2x content.
    makeRenderer(64);
    Texture& shade = keep(solid(70, 10, {0, 0, 255}, "shade"));
    std::vector<RefPtr<Texture>> small;
    for (int i = 0; i < 5; ++i) small.push_back(solid(20, 20, {0, 255, 0}, "small"));
    const auto frame = [&](bool shadeOn, std::size_t smallCount) {
        begin();
        for (std::size_t i = 0; i < smallCount; ++i) draw(*small[i], rect(0, 0, 4, 4));
        // Parked far off the screen like a closed popup, or over it.
        draw(shade, shadeOn ? rect(0, 16, 64, 48) : rect(100000, 100000, 100064, 100032));
        renderer->endFrame();
    };
    frame(false, 1);
    EXPECT_EQ(renderer->lastFrame().uploads, 1) << "the small one only";
    EXPECT_EQ(renderer->lastFrame().textureBytes, 64u * 64 * 4);
    frame(true, 1);
    expectNear(at(target->readPixels(), 32, 32), {0, 0, 255}, "shown");
    EXPECT_EQ(renderer->lastFrame().textureBytes, (64u * 64 + 74 * 14) * 4);
    // Hidden again, then a fresh layout (five small ones overflow the
    // page): its page goes; shown again, it comes back.
    frame(false, 1);
    frame(false, 5);
    EXPECT_EQ(renderer->lastFrame().repacks, 1);
    EXPECT_EQ(renderer->lastFrame().pages, 2);
    EXPECT_EQ(renderer->lastFrame().textureBytes, (48u * 48 + 32 * 32) * 4);
    frame(true, 5);
    expectNear(at(target->readPixels(), 32, 32), {0, 0, 255}, "shown again");
    EXPECT_EQ(renderer->lastFrame().pages, 3);
}

TEST_F(GlRenderer, AnImageReleasedMidFrameStillDrawsThatFrame) {
    // A label re-rendering into a new texture drops its old one while the
    // scene is being visited.
    RefPtr<Texture> old = solid(4, 4, {255, 0, 0}, "old text");
    engine::AutoreleasePool::current().drain();
    begin();
    draw(*old, rect(0, 0, 32, 64));
    old.reset();
    Texture& fresh = keep(solid(40, 40, {0, 255, 0}, "new text"));
    draw(fresh, rect(32, 0, 64, 64));
    renderer->endFrame();
    const auto px = target->readPixels();
    expectNear(at(px, 16, 32), {255, 0, 0}, "released during the frame");
    expectNear(at(px, 48, 32), {0, 255, 0}, "drawn after it");
    begin();
    draw(fresh, rect(0, 0, 64, 64));
    renderer->endFrame();
    expectNear(at(target->readPixels(), 16, 32), {0, 255, 0}, "next frame");
    EXPECT_EQ(renderer->lastFrame().pages, 1);
}

TEST_F(GlRenderer, AnImageReleasedMidFrameWhileItWaitsForRoomIsLetGo) {
    // Pages of 64 hold four 20 x 20 images: the fifth finds no room and
    // waits for the end of the frame, and is released before it comes
    // (a label drawn, then re-rendered into a new texture).
    makeRenderer(64);
    std::vector<RefPtr<Texture>> images;
    for (int i = 0; i < 4; ++i) images.push_back(solid(20, 20, {0, 255, 0}, "kept"));
    RefPtr<Texture> waiting = solid(20, 20, {255, 0, 0}, "old text");
    engine::AutoreleasePool::current().drain();
    begin();
    for (auto& t : images) draw(*t, rect(0, 0, 4, 4));
    draw(*waiting, rect(32, 0, 64, 64));
    waiting.reset();
    draw(*images[0], rect(0, 0, 32, 64));
    renderer->endFrame();
    const auto px = target->readPixels();
    expectNear(at(px, 16, 32), {0, 255, 0}, "drawn after it");
    expectNear(at(px, 48, 32), {255, 0, 0}, "released while it waited, still drawn that frame");
    begin();
    draw(*images[0], rect(0, 0, 64, 64));
    renderer->endFrame();
    EXPECT_EQ(renderer->lastFrame().pages, 1);
}

TEST_F(GlRenderer, AnImageWithoutPixelsDrawsNothingAndIsReportedOnce) {
    engine::resetWarnings();
    Texture& empty = keep(RefPtr<Texture>(Texture::createFromPixels(8, 8, {}, "gone.png")));
    for (int frame = 0; frame < 3; ++frame) {
        begin();
        draw(empty, rect(0, 0, 64, 64));
        renderer->endFrame();
    }
    EXPECT_EQ(renderer->lastFrame().drawCalls, 0u);
    EXPECT_EQ(engine::warningCount(), 1);
    expectNear(at(target->readPixels(), 32, 32), {0, 0, 0}, "cleared, nothing drawn");
}

TEST_F(GlRenderer, ReleasedImagesGiveBackTheirPage) {
    {
        RefPtr<Texture> t = solid(100, 100, {255, 255, 255}, "short-lived");
        engine::AutoreleasePool::current().drain();
        begin();
        draw(*t, rect(0, 0, 64, 64));
        renderer->endFrame();
        EXPECT_EQ(renderer->lastFrame().pages, 1);
        EXPECT_NE(t->rendererData, nullptr);
    }
    begin();
    renderer->endFrame();
    EXPECT_EQ(renderer->lastFrame().pages, 0);
}

TEST_F(GlRenderer, TexturesOutlivingTheRendererForgetIt) {
    Texture& t = keep(solid(4, 4, {1, 2, 3}, "survivor"));
    begin();
    draw(t, rect(0, 0, 4, 4));
    renderer->endFrame();
    ASSERT_NE(t.rendererData, nullptr);
    engine::Director::getInstance()->setRenderer(nullptr);
    renderer.reset();
    EXPECT_EQ(t.rendererData, nullptr);
    makeRenderer(2048);
}

}  // namespace

TEST_F(GlRenderer, AnImageWithNoTransparentPixelAtFullOpacityIsDrawnWithoutBlending) {
    // 16 × 16 files: all opaque; opaque but for a clear 2 × 2 hole in the
    // middle; all half transparent.
    const std::filesystem::path dir = testing_support::makeTempDir();
    const auto write = [&](const char* name, auto alphaAt) {
        std::vector<std::uint8_t> px;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                px.insert(px.end(), {0, 0, 255, static_cast<std::uint8_t>(alphaAt(x, y))});
        }
        std::string error;
        ASSERT_TRUE(platform::sdl::writePng(dir / name, 16, 16, px, error)) << error;
    };
    write("solid.png", [](int, int) { return 255; });
    write("hole.png",
          [](int x, int y) { return (x == 7 || x == 8) && (y == 7 || y == 8) ? 0 : 255; });
    write("half.png", [](int, int) { return 128; });
    engine::FileUtils::getInstance().setAssetRoot(dir);
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    cache->setKeepPixels(true);
    Texture& red = keep(solid(2, 2, {255, 0, 0}, "red"));
    renderer->setMeasureFill(true);
    Texture* image = nullptr;
    struct Case {
        const char* file;
        std::uint8_t opacity;
        bool opaque;
    } cases[] = {{"solid.png", 255, true},
                 {"solid.png", 254, false},
                 {"hole.png", 255, false},
                 {"half.png", 255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.opacity));
        const bool seen = cache->size() > 0 && image && image->getName() == c.file;
        image = cache->addImage(c.file);
        ASSERT_NE(image, nullptr);
        if (!seen) {
            EXPECT_FALSE(image->isOpaque()) << "not known before its pixels are decoded";
        }
        for (int frame = 0; frame < 2; ++frame) {
            begin();
            draw(red, rect(0, 0, 64, 64));  // the first draw: over the clear
            draw(*image, rect(0, 0, 64, 64, c.opacity));
            renderer->endFrame();
            EXPECT_EQ(image->isOpaque(), c.file == std::string("solid.png"));
            const auto& f = renderer->lastFrame();
            EXPECT_NEAR(f.opaqueFill, c.opaque ? 2.0 : 1.0, 1e-3) << "the red one is opaque too";
            EXPECT_NEAR(f.blendedFill, c.opaque ? 0.0 : 1.0, 1e-3);
            EXPECT_EQ(f.drawCalls, c.opaque ? 1u : 2u);
        }
        // Blending or not, the picture is the same: what is clear shows
        // what is under it.
        const auto px = target->readPixels();
        if (c.file == std::string("hole.png"))
            expectNear(at(px, 32, 32), {255, 0, 0}, "the hole");
        if (c.opaque)
            expectNear(at(px, 10, 10), {0, 0, 255}, "opaque blue");
    }
}

TEST_F(GlRenderer, ARunOfRectanglesDrawsOnlyWhatWasWrittenIntoIt) {
    Texture& red = keep(solid(4, 4, {255, 0, 0}, "red"));
    Texture& green = keep(solid(4, 4, {0, 255, 0}, "green"));
    // Strips 16 wide from x: the rectangle (0,0)-(16,64) moved along.
    const auto strip = [](const engine::RectRun& run, std::size_t i, float x) {
        engine::AffineTransform m;
        m.tx = x;
        engine::texturedRectQuad(run.quads + i * 4, m, {16, 64}, 0xFFFFFFFFu, run.uLeft,
                                 run.vBottom, run.uRight, run.vTop);
    };
    // The first frame fills the run's room whole; the second writes only
    // half of it, then asks for more and writes none: what the first left
    // in the unwritten room must not show.
    begin();
    engine::RectRun run = renderer->beginRects(red, BlendMode::Opaque, 4);
    ASSERT_NE(run.quads, nullptr);
    for (std::size_t i = 0; i < 4; ++i) strip(run, i, 16.0f * static_cast<float>(i));
    renderer->endRects(4);
    renderer->endFrame();
    EXPECT_EQ(renderer->lastFrame().quads, 4u);

    begin();
    run = renderer->beginRects(red, BlendMode::Opaque, 4);
    ASSERT_NE(run.quads, nullptr);
    strip(run, 0, 0);
    strip(run, 1, 16);
    renderer->endRects(2);
    run = renderer->beginRects(red, BlendMode::Opaque, 3);
    renderer->endRects(0);
    draw(green, rect(48, 0, 64, 64), BlendMode::Opaque);
    renderer->endFrame();
    EXPECT_EQ(renderer->lastFrame().quads, 3u);
    EXPECT_EQ(renderer->lastFrame().drawCalls, 1u) << "one page, one blend";
    const auto px = target->readPixels();
    expectNear(at(px, 8, 32), {255, 0, 0}, "the first strip");
    expectNear(at(px, 24, 32), {255, 0, 0}, "the second strip");
    expectNear(at(px, 40, 32), {0, 0, 0}, "room given back");
    expectNear(at(px, 56, 32), {0, 255, 0}, "what came after the run");
}

TEST_F(GlRenderer, ATargetThatKeepsItsPictureGetsOnlyWhatChangedAndWhatCannotBeComparedWhole) {
    Texture& ground = keep(solid(4, 4, {90, 90, 90}, "ground"));
    Texture& square = keep(solid(4, 4, {255, 0, 0}, "square"));
    Texture& label = keep(solid(4, 4, {0, 0, 255}, "label"));
    // The ground, a square at x, and a label in the top-left corner; the
    // target said to hold the picture of `age` frames ago.
    const auto frame = [&](float x, int age) {
        begin();
        draw(ground, rect(0, 0, 64, 64));
        draw(square, rect(x, 8, x + 8, 16));
        draw(label, rect(0, 56, 8, 64));
        renderer->setTargetAge(age);
        renderer->endFrame();
        return renderer->lastFrame();
    };
    // What the target holds now, then the same frame drawn whole.
    const auto expectAsIfWhole = [&](float x, const char* what) {
        const std::vector<std::uint8_t> kept = target->readPixels();
        frame(x, 0);
        EXPECT_TRUE(kept == target->readPixels()) << what << ": not the picture drawn whole";
    };

    EXPECT_EQ(frame(8, 1).redrawn, 1) << "nothing to compare the first frame with";
    const auto still = frame(8, 1);
    EXPECT_EQ(still.redrawn, 0);
    EXPECT_EQ(still.drawCalls, 0u);
    expectNear(at(target->readPixels(), 12, 52), {255, 0, 0}, "the square, kept");

    const auto moved = frame(40, 1);
    EXPECT_GT(moved.redrawn, 0);
    EXPECT_LT(moved.redrawn, 0.25) << "the square's old place and its new one";
    const std::vector<std::uint8_t> px = target->readPixels();
    expectNear(at(px, 44, 52), {255, 0, 0}, "the square where it went");
    expectNear(at(px, 12, 52), {90, 90, 90}, "the ground where it was");
    expectAsIfWhole(40, "moved");

    frame(40, 1);
    label.replacePixels(4, 4, opaquePixels(4, 4, {0, 255, 0}));
    EXPECT_EQ(frame(40, 1).redrawn, 1) << "an image written to: its quads alone do not tell";
    expectNear(at(target->readPixels(), 4, 4), {0, 255, 0}, "the new text");

    frame(40, 1);
    EXPECT_EQ(frame(40, 0).redrawn, 1) << "a target whose picture is not known";

    frame(40, 1);
    renderer->setViewport(kSize, kSize, 0, 0, kSize, kSize / 2);
    EXPECT_EQ(frame(40, 1).redrawn, 1) << "the picture reshaped";
    renderer->setViewport(kSize, kSize);

    frame(40, 1);
    {
        OffscreenTarget other(kSize, kSize);
        ASSERT_TRUE(other.isComplete());
        EXPECT_EQ(frame(40, 1).redrawn, 1) << "another framebuffer holds nothing of the last frame";
    }
}
