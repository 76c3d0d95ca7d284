// The content the build produced, checked as the game will load it: every
// listed image at its listed size, backgrounds that cover the screen, hint
// images whose anchor points land on their drawn tips, touch targets a small
// finger can hit, particle files that load, and the font and page.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "asset_checks.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace ga = glintvale::assets;
namespace fs = std::filesystem;

namespace {

const std::string kAssetDir = GLINTVALE_TEST_ASSET_DIR;

struct Listed {
    int width, height;
};

std::map<std::string, Listed> manifest() {
    std::map<std::string, Listed> images;
    std::ifstream in(GLINTVALE_TEST_IMAGE_MANIFEST);
    std::string name;
    Listed size{};
    while (in >> name >> size.width >> size.height) images[name] = size;
    return images;
}

ga::Image load(const std::string& name) {
    std::string problem;
    auto image = ga::loadPng(kAssetDir + "/" + name, problem);
    if (!image)
        ADD_FAILURE() << name << " " << problem;
    return image ? *image : ga::Image{};
}

std::uint8_t alphaAt(const ga::Image& image, int x, int y) {
    return image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(x)) *
                          4 +
                      3];
}

}  // namespace

TEST(BuiltImages, EveryListedImageExistsAtItsListedSizeAndAtTwiceIt) {
    const auto images = manifest();
    ASSERT_FALSE(images.empty()) << "no manifest at " << GLINTVALE_TEST_IMAGE_MANIFEST;
    for (const auto& [name, size] : images) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ga::checkPngFile(kAssetDir + "/" + name, size.width, size.height, false),
                  std::nullopt);
        EXPECT_EQ(
            ga::checkPngFile(kAssetDir + "/2x/" + name, size.width * 2, size.height * 2, false),
            std::nullopt);
    }
}

// Peak signal-to-noise ratio of `shipped` against `render` over their
// premultiplied colour and alpha: what shows on screen, so the colour of a
// see-through pixel does not count. Infinite for identical pictures.
double psnr(const ga::Image& render, const ga::Image& shipped) {
    double squares = 0;
    const std::size_t n = render.rgba.size();
    for (std::size_t i = 0; i < n; i += 4) {
        const double ar = render.rgba[i + 3] / 255.0, as = shipped.rgba[i + 3] / 255.0;
        for (std::size_t c = 0; c < 4; ++c) {
            const double r = c == 3 ? render.rgba[i + c] : render.rgba[i + c] * ar;
            const double q = c == 3 ? shipped.rgba[i + c] : shipped.rgba[i + c] * as;
            squares += (r - q) * (r - q);
        }
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(n)));
}

// The shipped images are quantised; each must stay within 40 dB of the
// picture as rendered, at both densities (the desktop, the phone and the
// web version all draw these very files).
TEST(BuiltImages, QuantisedImagesStayCloseToTheirRenders) {
    const auto images = manifest();
    ASSERT_FALSE(images.empty());
    std::uintmax_t renderBytes = 0, shippedBytes = 0;
    double lowest = std::numeric_limits<double>::infinity();
    std::string lowestName;
    for (const auto& [name, size] : images) {
        for (const std::string& label : {name, "2x/" + name}) {
            SCOPED_TRACE(label);
            std::string problem;
            const auto render =
                ga::loadPng(std::string(GLINTVALE_TEST_RAW_IMAGE_DIR) + "/" + label, problem);
            ASSERT_TRUE(render) << problem;
            const ga::Image shipped = load(label);
            ASSERT_EQ(shipped.width, render->width);
            ASSERT_EQ(shipped.height, render->height);
            const double db = psnr(*render, shipped);
            EXPECT_GE(db, 40.0);
            if (db < lowest) {
                lowest = db;
                lowestName = label;
            }
            renderBytes += fs::file_size(std::string(GLINTVALE_TEST_RAW_IMAGE_DIR) + "/" + label);
            shippedBytes += fs::file_size(kAssetDir + "/" + label);
        }
    }
    RecordProperty("lowest_psnr_db", std::to_string(lowest) + " " + lowestName);
    RecordProperty("bytes", std::to_string(shippedBytes) + " of " + std::to_string(renderBytes));
    // Quantising is worth its place: the content is much smaller.
    EXPECT_LT(shippedBytes, renderBytes * 3 / 4) << shippedBytes << " of " << renderBytes;
}

TEST(BuiltImages, BackgroundsCoverTheWholeVisibleScreen) {
    // Layers are squashed vertically and the window's shape undoes it, so a
    // background must span design y -128..1152: 768 x 1280 and no holes (the
    // main screen's also shades popups, tinted black).
    for (const char* name : {"MainScreen_BG.png", "Level_BG.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ga::checkPngFile(kAssetDir + "/" + name, 768, 1280, true), std::nullopt);
    }
}

TEST(BuiltImages, HintImagesAreDrawnUpToTheirAnchorPoints) {
    // The hand is pinned at the middle of its left edge, the arrow at the
    // middle of its right edge; there must be fingertip / arrow tip there and
    // nothing in the far corners on that side.
    struct Case {
        const char* name;
        bool tipOnLeft;
    };
    for (const Case c : {Case{"HandIndication.png", true}, Case{"Arrow.png", false}}) {
        SCOPED_TRACE(c.name);
        const auto image = load(c.name);
        if (image.width == 0)
            continue;
        const int edgeX = c.tipOnLeft ? 1 : image.width - 2;
        EXPECT_GT(alphaAt(image, edgeX, image.height / 2), 200) << "no tip at the anchor";
        EXPECT_EQ(alphaAt(image, edgeX, 2), 0) << "the tip should be the only thing at that edge";
        EXPECT_EQ(alphaAt(image, edgeX, image.height - 3), 0);
    }
}

TEST(BuiltImages, TouchTargetsAreAtLeast64UnitsOnTheirShortSide) {
    const char* touchable[] = {
        "PlayBtn.png",   "SoundOnBtn.png", "SoundOffBtn.png",    "MS_privacypolicy.png",
        "Exit_Yes.png",  "Exit_No.png",    "HomeBtn.png",        "Menu.png",
        "Popup_YES.png", "Popup_NO.png",   "Level_1.png",        "Level_2.png",
        "Level_3.png",   "Level_4.png",    "Level_Flower_1.png", "Level_Flower_2.png"};
    const auto images = manifest();
    for (const char* name : touchable) {
        SCOPED_TRACE(name);
        const auto it = images.find(name);
        ASSERT_NE(it, images.end()) << "not in any image list";
        EXPECT_GE(std::min(it->second.width, it->second.height), 64);
    }
}

TEST(BuiltImages, SoundButtonImagesAreInterchangeable) {
    // The screen swaps one image for the other on the same sprite, so they
    // must be the same size or the button's touch box would jump.
    const auto images = manifest();
    ASSERT_TRUE(images.count("SoundOnBtn.png") && images.count("SoundOffBtn.png"));
    EXPECT_EQ(images.at("SoundOnBtn.png").width, images.at("SoundOffBtn.png").width);
    EXPECT_EQ(images.at("SoundOnBtn.png").height, images.at("SoundOffBtn.png").height);
}

TEST(BuiltParticles, EachEffectLoadsAndItsTextureIsBuilt) {
    std::set<std::string> names;
    for (const auto& [name, size] : manifest()) names.insert(name);
    for (const char* effect :
         {"ToolCompleteParticle.plist", "ViewCompleted.plist", "MS_DirtPar.plist"}) {
        SCOPED_TRACE(effect);
        std::ifstream in(kAssetDir + "/" + effect);
        ASSERT_TRUE(in) << "missing";
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(ga::checkParticleDefinition(text.str(), names), std::nullopt);
        const std::string body = text.str();
        const auto start = body.find("<string>", body.find("<key>texture</key>"));
        const auto end = body.find("</string>", start);
        ASSERT_NE(start, std::string::npos);
        const std::string texture = body.substr(start + 8, end - start - 8);
        EXPECT_TRUE(fs::exists(kAssetDir + "/" + texture)) << texture;
    }
}

TEST(BuiltFiles, FontLicenceAndPrivacyPageShip) {
    struct Case {
        const char* name;
        std::uintmax_t minBytes;
    };
    for (const Case c : {Case{"teddybear.ttf", 10000}, Case{"teddybear-OFL.txt", 1000},
                         Case{"privacy.html", 500}}) {
        SCOPED_TRACE(c.name);
        const fs::path path = kAssetDir + "/" + c.name;
        ASSERT_TRUE(fs::exists(path));
        EXPECT_GE(fs::file_size(path), c.minBytes);
    }
    std::ifstream font(kAssetDir + "/teddybear.ttf", std::ios::binary);
    char magic[4] = {};
    font.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), std::string("\0\1\0\0", 4)) << "not a TrueType font";
}

// The font is cut down to the glyphs the game draws; every text it shows is
// printable ASCII (the grown-ups' sums and keypad, the settings question),
// and each of those characters must still have its outline.
TEST(BuiltFiles, FontHasEveryPrintableAsciiGlyphAndLittleElse) {
    std::ifstream in(kAssetDir + "/teddybear.ttf", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    ASSERT_TRUE(stbtt_InitFont(&font, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)));
    for (int c = 0x21; c <= 0x7E; ++c) {
        SCOPED_TRACE(static_cast<char>(c));
        const int glyph = stbtt_FindGlyphIndex(&font, c);
        EXPECT_NE(glyph, 0);
        EXPECT_FALSE(stbtt_IsGlyphEmpty(&font, glyph));
    }
    EXPECT_NE(stbtt_FindGlyphIndex(&font, ' '), 0);
    // Letters beyond ASCII are not shipped: a first visit waits for the font.
    EXPECT_EQ(stbtt_FindGlyphIndex(&font, 0x0416), 0);  // Cyrillic Zhe
}
