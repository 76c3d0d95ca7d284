// The rules the content build enforces: a broken particle file, a wrongly
// sized or empty image, a see-through background must each be caught.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_checks.hpp"

namespace ga = glintvale::assets;

namespace {

// The checker is told which image names exist; it gets no image files here. Star.png is left out
// of the set, which is what the case with the unbuilt texture relies on.
const std::set<std::string> kImages = {"Particle_Star.png", "Particle_Dust.png"};

// A complete, valid definition; each case below breaks it in one place.
std::string validDefinition() {
    // The text starts right after the opening bracket because an XML declaration must be the very
    // first thing in a document. The emission rate is 0, so the burst of 40 is the only source of
    // particles: a burst of 0 therefore emits nothing, and a pool of 20 is too small for it.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <!-- comments are allowed -->
  <key>texture</key><string>Particle_Star.png</string>
  <key>maxParticles</key><integer>60</integer>
  <key>burstCount</key><integer>40</integer>
  <key>emissionRate</key><real>0</real>
  <key>duration</key><real>0.3</real>
  <key>life</key><real>0.9</real>
  <key>lifeVariance</key><real>0.3</real>
  <key>emitterShape</key><string>point</string>
  <key>angle</key><real>90</real>
  <key>speed</key><real>300</real>
  <key>gravityY</key><real>-400</real>
  <key>endSize</key><real>-1</real>
  <key>startColor</key><array><real>1</real><real>0.9</real><real>0.3</real><real>1</real></array>
  <key>positionType</key><string>free</string>
  <key>blendAdditive</key><false/>
</dict></plist>)";
}

// Only the first match is changed, so the order of keys in the definition matters. The text
// <real>0.3</real> stands for the duration, which comes before the life variance and the colour;
// an edit meant for one of those has to quote more of its surroundings. A text that is not found
// fails the test, since an accepted variant would otherwise pass with nothing edited.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "test setup: '" << from << "' not in the definition";
    else
        text.replace(at, from.size(), to);
    return text;
}

struct Edit {
    const char* what;
    const char* from;
    const char* to;
    const char* expected;  // nullptr: must be accepted; else a fragment of the error
};

}  // namespace

// The baseline for the edits below: as the unedited text passes, an error there comes from the
// edit alone.
TEST(ParticleDefinition, ValidDefinitionPasses) {
    EXPECT_EQ(ga::checkParticleDefinition(validDefinition(), kImages), std::nullopt);
}

TEST(ParticleDefinition, EditsAreAcceptedOrRejectedWithTheRightReason) {
    const std::vector<Edit> edits = {
        // accepted variants
        {"integer where a real is expected", "<real>0.9</real>", "<integer>1</integer>", nullptr},
        {"continuous emission", "<real>0.3</real>", "<real>-1</real>", nullptr},
        {"box emitter", "<string>point</string>", "<string>box</string>", nullptr},
        {"grouped particles", "<string>free</string>", "<string>grouped</string>", nullptr},
        {"additive blending", "<false/>", "<true/>", nullptr},
        {"blanks around a number", "<integer>60</integer>", "<integer> 60 </integer>", nullptr},
        // rejected
        {"unknown key", "<key>angle</key>", "<key>angel</key>", "unknown key 'angel'"},
        {"key twice", "<key>speed</key>", "<key>angle</key>", "key 'angle' twice"},
        {"no texture", "<key>texture</key><string>Particle_Star.png</string>", "",
         "no 'texture' key"},
        {"texture nobody builds", "Particle_Star.png", "Star.png", "names image 'Star.png'"},
        {"real count", "<integer>60</integer>", "<real>60</real>",
         "'maxParticles' <integer> expected"},
        {"not a number", "<real>300</real>", "<real>fast</real>", "'fast' is not a number"},
        {"negative variance", "<key>lifeVariance</key><real>0.3</real>",
         "<key>lifeVariance</key><real>-0.3</real>", "'lifeVariance' is -0.3, must be at least 0"},
        {"duration below -1", "<real>0.3</real>", "<real>-2</real>",
         "'duration' is -2, must be at least 0 or -1"},
        {"colour with three parts", "<real>0.3</real><real>1</real></array>",
         "<real>0.3</real></array>", "has 3 components, needs 4"},
        {"colour above 1", "<real>0.9</real><real>0.3</real>", "<real>1.5</real><real>0.3</real>",
         "outside 0..1"},
        {"colour as a string",
         "<array><real>1</real><real>0.9</real><real>0.3</real><real>1</real></array>",
         "<string>red</string>", "'startColor' <array>"},
        {"unknown emitter shape", "<string>point</string>", "<string>circle</string>",
         "must be 'point' or 'box'"},
        {"unknown position type", "<string>free</string>", "<string>loose</string>",
         "'free', 'relative' or 'grouped'"},
        {"flag as a string", "<false/>", "<string>no</string>", "<true/> or <false/> expected"},
        {"emits nothing", "<integer>40</integer>", "<integer>0</integer>", "emits nothing"},
        {"burst beyond the pool", "<integer>60</integer>", "<integer>20</integer>",
         "burstCount is larger than maxParticles"},
        {"no life", "<key>life</key><real>0.9</real>", "<key>life</key><real>0</real>", "no life"},
        {"key without value", "<key>blendAdditive</key><false/>", "<key>blendAdditive</key>",
         "has no value"},
        {"value without key", "<key>angle</key><real>90</real>", "<real>90</real>",
         "<key> expected"},
        {"broken XML", "</dict></plist>", "</dict>", "not well-formed XML"},
        {"wrong root", "<plist version=\"1.0\"><dict>", "<list><dict>", "no <plist> root"},
    };
    // Each turn edits a fresh copy of the valid definition, so faults never add up and the order
    // of the rows does not matter.
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        const auto problem =
            ga::checkParticleDefinition(replaced(validDefinition(), edit.from, edit.to), kImages);
        if (edit.expected == nullptr) {
            EXPECT_EQ(problem, std::nullopt);
        } else {
            // Must hold before the error text is read, as an empty optional has none. A failure
            // here leaves the whole test, so later edits are not tried.
            ASSERT_TRUE(problem.has_value());
            // The reason is compared, not just the refusal, because a definition may be turned
            // down for something other than the intended fault. Matching a fragment leaves the
            // rest of the wording free to change.
            EXPECT_NE(problem->find(edit.expected), std::string::npos) << "error was: " << *problem;
        }
    }
}

TEST(ParticleDefinition, EveryDocumentedKeyIsKnown) {
    // The engine's loader reads exactly this set; a key dropped from the
    // checker would let the content and the loader drift apart.
    const std::set<std::string> documented = {"texture",         "maxParticles",
                                              "burstCount",      "emissionRate",
                                              "duration",        "life",
                                              "lifeVariance",    "emitterShape",
                                              "sourceVarianceX", "sourceVarianceY",
                                              "angle",           "angleVariance",
                                              "speed",           "speedVariance",
                                              "gravityX",        "gravityY",
                                              "startSize",       "startSizeVariance",
                                              "endSize",         "endSizeVariance",
                                              "startSpin",       "startSpinVariance",
                                              "endSpin",         "endSpinVariance",
                                              "startColor",      "startColorVariance",
                                              "endColor",        "endColorVariance",
                                              "positionType",    "blendAdditive"};
    const auto& keys = ga::particleKeys();
    // Comparing as sets ignores order but fails both ways: on a key missing from the checker and
    // on one added there but not listed here. A new key therefore has to be added to this list as
    // well.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), documented);
}

TEST(ImageCheck, SizeEmptinessAndOpacity) {
    // Four bytes a pixel, red, green, blue and alpha, row by row: 4 x 3 pixels make 48 bytes. With
    // all bytes at 255 the picture is opaque white, and with all at 0 it is fully transparent.
    ga::Image solid{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 255)};
    ga::Image empty{4, 3, std::vector<std::uint8_t>(4 * 3 * 4, 0)};
    ga::Image holed = solid;
    // Row 1 times 4 pixels plus column 2 is pixel 6; times 4 bytes plus 3 gives byte 27, its
    // alpha.
    holed.rgba[(1 * 4 + 2) * 4 + 3] = 128;  // pixel (2, 1) half see-through

    EXPECT_EQ(ga::checkImage(solid, 4, 3, true), std::nullopt);
    // The same picture is refused further down when it must be opaque. One half see-through pixel
    // matters only for backgrounds.
    EXPECT_EQ(ga::checkImage(holed, 4, 3, false), std::nullopt);

    struct Case {
        const char* what;
        const ga::Image* image;
        int w, h;
        bool opaque;
        const char* expected;
    };
    // The numbers are the listed size, which the error names next to the real one. The empty
    // picture is refused even though opacity is not asked for: see-through parts are allowed, but
    // something must be drawn.
    const Case cases[] = {
        {"too narrow", &solid, 5, 3, false, "is 4x3 but is listed as 5x3"},
        {"too short", &solid, 4, 2, false, "is 4x3 but is listed as 4x2"},
        {"nothing drawn", &empty, 4, 3, false, "fully transparent"},
        {"hole in a background", &holed, 4, 3, true, "see-through at pixel (2, 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto problem = ga::checkImage(*c.image, c.w, c.h, c.opaque);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(c.expected), std::string::npos) << *problem;
    }
}

TEST(ImageCheck, MissingAndNonPngFiles) {
    auto missing = ga::checkPngFile("/nonexistent/Title.png", 10, 10, false);
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("missing"), std::string::npos);

    // The name ends in .png but the content is SVG text, so the check has to look at the bytes and
    // not at the extension.
    const std::string notPng = ::testing::TempDir() + "not_a_png.png";
    FILE* f = std::fopen(notPng.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("<svg/>", f);
    // Closing writes out the buffered text; until then the checker could find an empty file.
    std::fclose(f);
    auto wrong = ga::checkPngFile(notPng, 10, 10, false);
    ASSERT_TRUE(wrong.has_value());
    EXPECT_NE(wrong->find("not a PNG"), std::string::npos);
}

TEST(Placeholder, RoundedCardOfTheListedSizeSurvivesAPngRoundTrip) {
    const auto colour = ga::parseHexColour("#88CCEE");
    ASSERT_TRUE(colour.has_value());
    const std::string path = ::testing::TempDir() + "placeholder.png";
    // An empty optional means success here, while loadPng below returns the image and puts its
    // error in the string.
    ASSERT_EQ(ga::writePng(path, ga::makePlaceholder(90, 60, *colour)), std::nullopt);
    std::string problem;
    const auto image = ga::loadPng(path, problem);
    ASSERT_TRUE(image.has_value()) << problem;
    EXPECT_EQ(ga::checkImage(*image, 90, 60, false), std::nullopt);
    // Reads one alpha byte, counting on rows of 90 pixels, the width checked just above. For (89,
    // 59) the index is (59 * 90 + 89) * 4 + 3 = 21599, the last byte of the picture.
    auto alpha = [&](int x, int y) {
        return image
            ->rgba[(static_cast<std::size_t>(y) * 90 + static_cast<std::size_t>(x)) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0) << "corners are rounded off";
    EXPECT_EQ(alpha(89, 59), 0);
    // The colour was given with six digits, without an alpha, and still comes out fully opaque.
    EXPECT_EQ(alpha(45, 30), 255);
    // The first byte of the middle pixel. The three colour bytes must come back exactly as given,
    // in the order red, green, blue, so neither drawing nor saving may shade or swap them.
    const std::uint8_t* centre = &image->rgba[(30 * 90 + 45) * 4];
    EXPECT_EQ(centre[0], 0x88);
    EXPECT_EQ(centre[1], 0xCC);
    EXPECT_EQ(centre[2], 0xEE);
}

TEST(HexColour, AcceptsOnlyHashAndSixOrEightHexDigits) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"#FFD3B0", true},  {"#ffd3b0", true}, {"#FFD3B080", true},
                          {"FFD3B0", false},  {"#FFD3B", false}, {"#FFD3B0A", false},
                          {"#GGD3B0", false}, {"", false}};
    // The rejected texts each break one rule: no hash, five digits, seven digits, a letter beyond
    // F, or nothing at all. Small and capital letters are both accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ga::parseHexColour(c.text).has_value(), c.ok);
    }
    const auto half = ga::parseHexColour("#10203080");
    ASSERT_TRUE(half.has_value());
    // The last two of eight digits are the alpha: hexadecimal 80 is 128, about half see-through.
    EXPECT_EQ(half->a, 0x80);
}
