// Loading content by name: images, particle files, fonts. Bad input is
// reported once with its name and the game goes on, however damaged.
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/assets/file_utils.h"
#include "engine/assets/font_face.h"
#include "engine/assets/plist.h"
#include "engine/render/renderer.h"
#include "tests/support/game_test.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Reads from the real asset folder, not from a test's temporary one. A file that can't be opened
// gives an empty vector and no error of its own, so callers that index the bytes should assert on
// the size first.
std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream in(testing_support::assetDir() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes big-endian, the byte order of both TrueType and PNG, so one helper damages either format.
// 5000 (0x1388) becomes the bytes 00 00 13 88. There is no bounds check: the four bytes from `at`
// must already exist.
void putU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
std::uint32_t getU32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Each high byte is widened to 32 unsigned bits before it is shifted; as a plain int, a first
    // byte of 0x80 or more would be shifted into the sign bit.
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
// Where a table's directory entry is in the real font.
std::size_t directoryEntry(const std::vector<std::uint8_t>& font, const char* tag) {
    // A TrueType file starts with a 12-byte header whose bytes 4 and 5 hold the table count.
    // Records of 16 bytes follow: tag, checksum, then the table's offset at +8 and its length at
    // +12. The return value is the position of the record, so callers add 8 or 12 to it and read
    // the table's place from there.
    const std::size_t tables = static_cast<std::size_t>(font[4] << 8 | font[5]);
    for (std::size_t i = 0; i < tables; ++i) {
        if (std::equal(tag, tag + 4, font.begin() + static_cast<long>(12 + 16 * i)))
            return 12 + 16 * i;
    }
    // The test is already marked as failed here; the first record's position just gives the caller
    // an index to carry on with.
    ADD_FAILURE() << "the game's font has no " << tag << " table";
    return 12;
}

// Gives each test a fresh temporary folder as asset root, so a test finds just the files it wrote
// or copied there. Tests that need the real fonts or effects point the root back at the real
// folder themselves.
class AssetsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = testing_support::makeTempDir();
        // Comes after the base set-up, so nothing done there can replace this root.
        FileUtils::getInstance().setAssetRoot(dir);
    }
    void TearDown() override {
        // The engine is torn down first, while the folder it reads from still exists.
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk when this returns and can be loaded at once.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // copy_file throws if the source is missing or the target already exists, so a test can copy
    // each name once.
    void copyReal(const std::string& name) {
        std::filesystem::copy_file(testing_support::assetDir() / name, dir / name);
    }
    std::filesystem::path dir;
};

TEST_F(AssetsTest, AMissingImageGivesAnEmptySpriteAndOneWarningForAnyNumberOfSprites) {
    // The count runs on, so tests compare it with its value from before instead of with zero.
    const int before = warningCount();
    Sprite* a = Sprite::create("Nope.png");
    Sprite* b = Sprite::create("Nope.png");
    scene->addChild(a);
    scene->addChild(b);
    step(2);
    EXPECT_EQ(a->getContentSize(), Size(0, 0));
    // A rectangle contains its own edges, so even an empty box would contain the sprite's
    // position. The probe is therefore one unit away in both directions.
    EXPECT_FALSE(a->getBoundingBox().containsPoint(a->getPosition() + Vec2{1, 1}));
    EXPECT_EQ(warningCount() - before, 1);
    EXPECT_EQ(a->getFileName(), "Nope.png") << "tools still find it by its file";
}

TEST_F(AssetsTest, ASpriteTellsTheFileItsImageCameFromWhileItShowsIt) {
    copyReal("PlayBtn.png");
    Sprite* s = Sprite::create("PlayBtn.png");
    EXPECT_EQ(s->getFileName(), "PlayBtn.png");
    s->setTexture("Nope.png");
    EXPECT_EQ(s->getFileName(), "Nope.png");
    s->setTexture("PlayBtn.png");
    EXPECT_EQ(s->getFileName(), "PlayBtn.png");
    // One pixel needs four bytes, red, green, blue and alpha. The RefPtr keeps the texture alive
    // across both uses below; its label "made" must not come back as a file name.
    const RefPtr<Texture> made(Texture::createFromPixels(1, 1, {1, 2, 3, 255}, "made"));
    s->setTexture(made.get());
    EXPECT_EQ(s->getFileName(), "") << "an image made in code has no file";
    EXPECT_EQ(Sprite::createWithTexture(made.get())->getFileName(), "");
}

TEST_F(AssetsTest, AMalformedImageIsReportedAndDoesNotCrash) {
    // The first eight bytes are a correct PNG signature, so the file can't be turned away for its
    // opening bytes alone; the damage starts right behind them.
    write("Broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage that is not a png stream");
    const int before = warningCount();
    Sprite* s = Sprite::create("Broken.png");
    EXPECT_EQ(s->getContentSize(), Size(0, 0));
    EXPECT_EQ(warningCount() - before, 1);
}

TEST_F(AssetsTest, ARealImageIsDecodedForItsTrueSize) {
    copyReal("PlayBtn.png");
    Sprite* s = Sprite::create("PlayBtn.png");
    EXPECT_GT(s->getContentSize().width, 0);
    EXPECT_GT(s->getContentSize().height, 0);
    // Shared: a second sprite does not decode again.
    const auto decoded = Director::getInstance()->getTextureCache()->decodedCount();
    // Nothing keeps this sprite: the check is on the decode counter, which must stand still
    // because the image is already in the cache.
    Sprite::create("PlayBtn.png");
    EXPECT_EQ(Director::getInstance()->getTextureCache()->decodedCount(), decoded);
}

TEST_F(AssetsTest, ImagesStayWhileTheirScreenRunsAndGoAtTheNextScreenChange) {
    for (const char* name : {"PlayBtn.png", "Level_1.png", "Level_4.png"}) copyReal(name);
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Sprite* play = Sprite::create("PlayBtn.png");
    Sprite* tile = Sprite::create("Level_1.png");
    scene->addChild(play);
    scene->addChild(tile);
    step(1);
    // Taken after both images are loaded, so from here on the counter rises just for Level_4.
    const auto decoded = cache->decodedCount();
    // A picture swapped away and back (a flickering screen) is not read again.
    tile->setTexture("Level_4.png");
    // A frame passes while no sprite shows Level_1. If unused images were dropped each frame, the
    // swap back would have to decode it again and the count would be two higher instead of one.
    step(1);
    tile->setTexture("Level_1.png");
    step(1);
    EXPECT_EQ(cache->decodedCount(), decoded + 1);
    EXPECT_EQ(cache->size(), 3u);

    // The next screen shows only the play button: the rest goes once the
    // old screen is gone.
    Scene* next = Scene::create();
    // The new screen takes hold of the button's image while the old one still runs, so that image
    // is in use throughout the change.
    next->addChild(Sprite::create("PlayBtn.png"));
    Director::getInstance()->replaceScene(next);
    // Keeps the fixture's pointer on the scene that is now running; the old one goes away in the
    // step below.
    scene = next;
    step(1);
    EXPECT_EQ(cache->size(), 1u);
    EXPECT_NE(cache->addImage("PlayBtn.png"), nullptr);
    // The button was found in the cache: the total is still the one extra decode of Level_4.
    EXPECT_EQ(cache->decodedCount(), decoded + 1);
}

TEST_F(AssetsTest, AScreenReplacedInAFrameIsGoneWithItsImagesBeforeThatFrameIsDrawn) {
    for (const char* name : {"PlayBtn.png", "Level_1.png"}) copyReal(name);
    // Records how many images are alive whenever a frame starts drawing.
    struct Recorder final : Renderer {
        // The cache is measured at the start of drawing, so whatever a replaced screen still holds
        // at that moment shows up in the number.
        void beginFrame(Size) override {
            alive.push_back(Director::getInstance()->getTextureCache()->size());
        }
        void drawQuads(Texture&, BlendMode, const Quad*, std::size_t) override {}
        void endFrame() override {}
        std::vector<std::size_t> alive;
    } recorder;
    Director* director = Director::getInstance();
    director->setRenderer(&recorder);
    scene->addChild(Sprite::create("PlayBtn.png"));
    // The replacement comes from an action inside a running frame, not from the test between two
    // frames. That is the hard case: the old scene is the one running the action that replaces it.
    scene->runAction(Sequence::create({DelayTime::create(0.05f), CallFunc::create([] {
                                           Scene* next = Scene::create();
                                           next->addChild(Sprite::create("Level_1.png"));
                                           Director::getInstance()->replaceScene(next);
                                       })}));
    step(2);
    ASSERT_FALSE(recorder.alive.empty());
    EXPECT_EQ(recorder.alive.front(), 1u) << "the first screen's button";
    step(4);
    // The frame in which the action replaced the screen already drew only
    // the new one's image.
    for (std::size_t n : recorder.alive) EXPECT_EQ(n, 1u);
    // The recorder is a local, so the director has to let go of it before it goes out of scope.
    director->setRenderer(nullptr);
}

TEST_F(AssetsTest, NamesThatLeaveTheAssetFolderAreRefused) {
    // The names climb out at the start, start at the root, climb out halfway (into a, back, then
    // one above), are the parent itself, use a backslash, or are empty.
    const char* bad[] = {"../etc/passwd", "/etc/passwd", "a/../../b.png", "..", "a\\b.png", ""};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileUtils::isSafeAssetName(name));
        // readFile has to refuse on its own, since callers may hand it a name without asking
        // isSafeAssetName.
        EXPECT_FALSE(FileUtils::getInstance().readFile(name).has_value());
    }
    EXPECT_TRUE(FileUtils::isSafeAssetName("particles_sparkle_small 2.mp3"));
    // Subfolders stay allowed; the double-density images live in one.
    EXPECT_TRUE(FileUtils::isSafeAssetName("sub/dir.png"));
}

TEST(Plist, ParsesValuesAndRefusesMalformedDocuments) {
    std::string error;
    auto v = parsePlist(R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>n</key><integer>3</integer><key>r</key><real>-0.5</real><key>s</key><string>x.png</string>
        <key>t</key><true/><key>a</key><array><real>1</real><real>0</real></array></dict></plist>)",
                        error);
    // An assertion, not an expectation, because the result is dereferenced on the next line.
    ASSERT_TRUE(v) << error;
    const PlistDict& d = *v->asDict();
    EXPECT_EQ(d.at("n").asNumber(), 3);
    EXPECT_EQ(d.at("r").asNumber(), -0.5);
    EXPECT_EQ(*d.at("s").asString(), "x.png");
    EXPECT_EQ(d.at("a").asArray()->size(), 2u);
    // In order: no text, an unclosed root, a key without a value, a value without a key, a number
    // that starts with a letter, and a wrong root element.
    const char* bad[] = {"",
                         "<plist>",
                         "<plist><dict><key>a</key></dict></plist>",
                         "<plist><dict><integer>1</integer></dict></plist>",
                         "<plist><dict><key>a</key><real>x1</real></dict></plist>",
                         "<notplist/>"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parsePlist(text, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(AssetsTest, AMalformedParticleFileGivesAnEmptyEffectAndOneWarning) {
    // Well-formed as a plist, but the texture is a number where a file name belongs. The parser
    // has no reason to complain, so the refusal has to come from the code that reads the effect's
    // settings.
    write("Bad.plist", "<plist><dict><key>texture</key><integer>5</integer></dict></plist>");
    const int before = warningCount();
    ParticleSystem* p = ParticleSystem::create("Bad.plist");
    ParticleSystem* q = ParticleSystem::create("Missing.plist");
    scene->addChild(p);
    scene->addChild(q);
    step(30);
    EXPECT_EQ(p->getParticleCount(), 0u);
    EXPECT_EQ(q->getParticleCount(), 0u);
    // One for the malformed file and one for the missing one.
    EXPECT_EQ(warningCount() - before, 2);
}

TEST_F(AssetsTest, TheBurstEffectEmitsThenDiesDownAndStaysAChild) {
    FileUtils::getInstance().setAssetRoot(testing_support::assetDir());
    ParticleSystem* a = ParticleSystem::create("ToolCompleteParticle.plist");
    ParticleSystem* b = ParticleSystem::create("ToolCompleteParticle.plist");
    a->setPosition(100, 100);
    b->setPosition(100, 100);
    scene->addChild(a);
    scene->addChild(b);
    step(1);
    EXPECT_GT(a->getParticleCount(), 0u);
    EXPECT_EQ(a->getParticleCount(), b->getParticleCount()) << "two bursts, each its own";
    // After 300 more steps the burst has to be over: no particles and inactive, yet still attached
    // to its parent. The effect doesn't remove itself, which is what lets resetSystem start the
    // same node again.
    step(60 * 5);
    EXPECT_EQ(a->getParticleCount(), 0u);
    EXPECT_FALSE(a->isActive());
    EXPECT_EQ(a->getParent(), scene);
    a->resetSystem();
    step(1);
    EXPECT_GT(a->getParticleCount(), 0u) << "a reset effect emits again";
}

TEST_F(AssetsTest, LabelsWrapInTheirBoxWithTheGamesFont) {
    FileUtils::getInstance().setAssetRoot(testing_support::assetDir());
    Label* l =
        Label::createWithTTF("All Changes Will Be Lost, Do you Want to Exit?", "teddybear.ttf", 50,
                             {650, 300}, TextHAlignment::Center, TextVAlignment::Top);
    ASSERT_TRUE(l->hasFont());
    // The content size is the box that was asked for, not the extent of the wrapped text.
    EXPECT_EQ(l->getContentSize(), Size(650, 300));
    EXPECT_GE(l->getLines().size(), 2u) << "the message is wider than 650 units at size 50";
    scene->addChild(l);
    step(1);  // draws, which rasterises
    // Counted after the first label was created and drawn, so the difference below belongs to the
    // missing font alone.
    const int before = warningCount();
    Label* missing = Label::createWithTTF("x", "nofont.ttf", 20, {100, 50});
    EXPECT_EQ(missing->getContentSize(), Size(100, 50));
    EXPECT_EQ(warningCount() - before, 1);
}

// Damaged files: each is refused with one warning naming it, and the game
// goes on. These are the cases that crashed the game or read outside their
// buffers before the loaders checked what they hand on.

TEST_F(AssetsTest, ADamagedFontIsReportedOnceAndItsLabelsDrawNothing) {
    const auto real = readAsset("teddybear.ttf");
    ASSERT_GT(real.size(), 10000u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"0 bytes", {}});
    const std::size_t glyf = directoryEntry(real, "glyf");
    // Cuts the file in the middle of the outline data: a table at 1000 with a length of 400 would
    // end the file at 1200. The directory stays whole and promises more bytes than there are.
    const std::size_t insideGlyf = getU32(real, glyf + 8) + getU32(real, glyf + 12) / 2;
    // 4 bytes stop before the table count, and 12 keep the header but none of the records it
    // announces.
    for (std::size_t n :
         {std::size_t{4}, std::size_t{12}, std::size_t{200}, real.size() / 2, insideGlyf}) {
        cases.push_back({"truncated", {real.begin(), real.begin() + static_cast<long>(n)}});
    }
    for (const char* tag : {"glyf", "loca", "cmap", "hmtx", "head"}) {
        auto b = real;
        const std::size_t e = directoryEntry(b, tag);
        // The length becomes the whole file's size. As the table starts somewhere after the
        // directory, offset plus length must pass the end.
        putU32(b, e + 12, static_cast<std::uint32_t>(b.size()));  // runs past the end
        cases.push_back({tag, b});
    }
    {
        // Every glyph points at the end of glyf: outlines read past the table.
        auto b = real;
        const std::size_t loca = getU32(b, directoryEntry(b, "loca") + 8);
        const std::size_t glyfLength = getU32(b, directoryEntry(b, "glyf") + 12);
        // The loca format is a 16-bit field at byte 50 of head, so its low byte is at 51. A 1
        // means four-byte entries holding byte offsets; otherwise entries have two bytes and hold
        // half the offset.
        const bool longIndex = b[getU32(b, directoryEntry(b, "head") + 8) + 51] == 1;
        // Entry 0 is left alone, so the first glyph still starts where it should and the damage
        // lies in where it ends.
        for (std::size_t g = 1; g < 40; ++g) {
            if (longIndex) {
                putU32(b, loca + 4 * g, static_cast<std::uint32_t>(glyfLength + 100));
            } else {
                // The largest short entry, 0xFFFF, stands for byte offset 131070.
                b[loca + 2 * g] = 0xFF;
                b[loca + 2 * g + 1] = 0xFF;
            }
        }
        cases.push_back({"loca past glyf", b});
    }
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what + std::string(", ") + std::to_string(c.bytes.size()) + " bytes");
        // Each case gets its own file name. Failures are reported once per name, so a shared name
        // would let the first case silence the rest.
        const std::string name = "broken" + std::to_string(index++) + ".ttf";
        write(name, c.bytes);
        const int before = warningCount();
        Label* a = Label::createWithTTF("All Changes Will Be Lost", name, 50, {650, 300},
                                        TextHAlignment::Center, TextVAlignment::Top);
        // A second label with the same font, this time without a box. Creating both and drawing
        // them must add up to one warning.
        Label* b = Label::createWithTTF("Do you Want to Exit?", name, 50);
        EXPECT_FALSE(a->hasFont());
        EXPECT_EQ(a->getContentSize(), Size(650, 300));
        scene->addChild(a);
        scene->addChild(b);
        step(1);  // draws
        EXPECT_EQ(warningCount() - before, 1) << "reported once, by name";
        a->removeFromParent();
        b->removeFromParent();
    }
    // The game's own font passes the same checks, letter for letter.
    std::string error;
    // Goes straight to the loader with the undamaged bytes, to show that the checks which refuse
    // the cases above don't refuse a good font.
    auto face = FontFace::fromBytes(real, error);
    ASSERT_TRUE(face) << error;
    for (char c : std::string("All Changes Will Be Lost, Do you Want to Exit?")) {
        if (c != ' ') {
            EXPECT_NE(face->glyphFor(c), 0) << "no glyph for '" << c << "'";
        }
    }
}

TEST_F(AssetsTest, AGlyphWhoseBoxIsTheWholeCoordinateRangeIsLeftOutBeforeItIsDrawn) {
    // A font passes every check yet claims, in its head and in each glyph's
    // header, a box of ±32767 units: at size 50 a glyph of it is a few
    // thousand pixels square, seconds of rasterizing for one label.
    const auto real = readAsset("teddybear.ttf");
    auto huge = real;
    // Writes a signed 16-bit value, high byte first: -32767 becomes 80 01 and 32767 becomes 7F FF.
    const auto putS16 = [&huge](std::size_t at, int v) {
        huge[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
        huge[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
    };
    const auto u16 = [&real](std::size_t at) {
        return static_cast<std::size_t>(real[at] << 8 | real[at + 1]);
    };
    // A box is four signed 16-bit values in the order xMin, yMin, xMax, yMax, so the first two get
    // the lowest value and the last two the highest.
    const auto claimEverything = [&](std::size_t box) {
        for (int i = 0; i < 4; ++i)
            putS16(box + 2 * static_cast<std::size_t>(i), i < 2 ? -32767 : 32767);
    };
    const std::size_t head = getU32(real, directoryEntry(real, "head") + 8);
    claimEverything(head + 36);
    const std::size_t glyf = getU32(real, directoryEntry(real, "glyf") + 8);
    const std::size_t loca = getU32(real, directoryEntry(real, "loca") + 8);
    const std::size_t glyphs = u16(getU32(real, directoryEntry(real, "maxp") + 8) + 4);
    const bool longIndex = real[head + 51] == 1;
    // Gives a glyph's byte offset within glyf. Short entries are stored halved, so a stored 150
    // means byte 300.
    const auto at = [&](std::size_t g) {
        return longIndex ? std::size_t{getU32(real, loca + 4 * g)} : 2 * u16(loca + 2 * g);
    };
    for (std::size_t g = 0; g < glyphs; ++g) {
        // Equal neighbouring offsets mean a glyph without an outline, such as a space; it has no
        // header, and writing there would damage the next glyph. loca has one entry more than
        // there are glyphs, so g + 1 exists for the last one too. The box follows the two-byte
        // contour count, hence the + 2.
        if (at(g) != at(g + 1))
            claimEverything(glyf + at(g) + 2);
    }
    write("huge-box.ttf", huge);
    write("teddybear.ttf", real);
    // The fuzzer's kind: a few hundred bytes, every letter such a glyph.
    std::filesystem::copy_file(
        std::filesystem::path(GLINTVALE_SOURCE_DIR) / "fuzz/regressions/font/huge-glyph-box.ttf",
        dir / "tiny-huge-box.ttf");

    // Asks the loader what one letter would cost at size 50 without rasterizing it. A font that
    // doesn't load fails the test and counts as 0.
    const auto steps = [this](const char* file, char letter) {
        std::ifstream in(dir / file, std::ios::binary);
        std::string error;
        auto face = FontFace::fromBytes({std::istreambuf_iterator<char>(in), {}}, error);
        EXPECT_TRUE(face) << error;
        return face ? face->glyphWork(face->glyphFor(letter),
                                      stbtt_ScaleForPixelHeight(&face->info(), 50))
                          .steps
                    : 0;
    };
    const std::string text = "All Changes Will Be Lost";
    Label* good = Label::createWithTTF(text, "teddybear.ttf", 50, {650, 300});
    scene->addChild(good);
    step(1);
    // Shows that the work counter moves for a good font; without this, the zero expected of the
    // bad fonts would prove nothing.
    ASSERT_GT(good->getRasterWork(), 0u);
    EXPECT_EQ(good->getRefusedGlyphs(), 0) << "the real font draws every letter";
    std::string printable;
    for (char c = '!'; c <= '~'; ++c) printable += c;
    // The guard on the other side: from small to large sizes, the limit on work must not cost the
    // real font a single character, including some outside ASCII.
    for (float size : {8.0f, 20.0f, 76.0f, 200.0f}) {
        Label* all = Label::createWithTTF(printable + " \xC3\xA9\xC3\x85\xC3\xA7 \xE2\x82\xAC",
                                          "teddybear.ttf", size);
        scene->addChild(all);
        step(1);
        EXPECT_EQ(all->getRefusedGlyphs(), 0) << "at size " << size;
        all->removeFromParent();
    }

    for (const char* name : {"huge-box.ttf", "tiny-huge-box.ttf"}) {
        SCOPED_TRACE(name);
        const int before = warningCount();
        Label* bad = Label::createWithTTF(text, name, 50, {650, 300});
        ASSERT_TRUE(bad->hasFont()) << "every table is sound; only the boxes lie";
        scene->addChild(bad);
        step(1);
        // The text has 20 letters besides its spaces: 3 + 7 + 4 + 2 + 4.
        EXPECT_GE(bad->getRefusedGlyphs(), 20) << "each letter is left out";
        EXPECT_EQ(bad->getRasterWork(), 0u) << "and nothing of it was rasterized";
        EXPECT_EQ(warningCount() - before, 1) << "reported once, by name";
        // What one letter would have cost, against the real one.
        EXPECT_GT(steps(name, 'A'), 1000 * steps("teddybear.ttf", 'A'));
        bad->removeFromParent();
    }
}

TEST_F(AssetsTest, ADeeplyNestedOrOutOfRangeParticleFileIsRefusedByName) {
    std::string deep = "<plist>";
    // A parser that calls itself for each level would run out of stack at this depth, so the depth
    // has to be refused before parsing goes down.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    deep += "</plist>";
    // Wraps a single entry in an otherwise ordinary effect file, so the cases differ in that entry
    // alone.
    auto file = [](const std::string& entry) {
        return "<plist><dict><key>texture</key><string>Spark.png</string>" + entry +
               "</dict></plist>";
    };
    // The second case moves the nesting back by 300 spaces; substr(7) drops the first "<plist>".
    // The numbers are too big for an int (1e300, -3e10), for 64 bits (twenty digits) or for a
    // float (1e39), are not finite, or, like the rate of 1e9, fit their type and are still
    // refused.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"deep.plist", deep},
        {"deep-self-closing.plist", "<plist>" + std::string(300, ' ') + deep.substr(7)},
        {"hugecount.plist", file("<key>maxParticles</key><real>1e300</real>")},
        {"negcount.plist", file("<key>burstCount</key><real>-3e10</real>")},
        {"bigint.plist", file("<key>maxParticles</key><integer>99999999999999999999</integer>")},
        {"nan.plist", file("<key>life</key><real>nan</real>")},
        {"inf.plist", file("<key>speed</key><real>inf</real>")},
        {"color.plist",
         file("<key>startColor</key><array><real>1</real><real>1e39</real><real>0</real>"
              "<real>1</real></array>")},
        {"rate.plist", file("<key>emissionRate</key><real>1e9</real>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.name, c.text);
        const int before = warningCount();
        ParticleSystem* p = ParticleSystem::create(c.name);
        ParticleSystem* q = ParticleSystem::create(c.name);
        scene->addChild(p);
        scene->addChild(q);
        step(2);
        EXPECT_EQ(p->getParticleCount(), 0u);
        EXPECT_EQ(warningCount() - before, 1);
    }
    // Nesting that is merely unusual still parses: quotes, comments and
    // declarations hide their '<' and '>' from the depth count as they do
    // from the parser.
    std::string error;
    // The declaration, the comment and the quoted attribute each hold tags that open or close
    // nothing. Counting them would give a wrong depth for a document whose array has three plain
    // elements.
    const auto v = parsePlist(
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"<a>\">]><!-- <a><a><a> -->"
        "<plist version=\"</a></b>\"><array><true/><true/><integer>1</integer></array></plist>",
        error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->asArray()->size(), 3u);
}

TEST_F(AssetsTest, ADamagedOrOversizedImageIsRefusedBeforeTheDecoderWalksIt) {
    auto png = readAsset("PlayBtn.png");
    ASSERT_GT(png.size(), 33u);
    // IHDR's width and height (stb skips the CRC): 5000 × 5000 would have
    // the decoder set aside 100 MB for a 10 kB file before finding out.
    putU32(png, 16, 5000);
    putU32(png, 20, 5000);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(decodeImage(png, w, h, rgba, error));
    EXPECT_EQ(error, "too large");
    // The PNG chunk list is checked before stb walks it: an empty first
    // image-data chunk (stb copies it to a null buffer), a chunk running
    // past the end, a file cut before IEND.
    const auto real = readAsset("PlayBtn.png");
    auto emptyIdat = real;
    const std::uint8_t chunk[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    // Byte 33 is the first one after IHDR: 8 for the signature, then 4 + 4 + 13 + 4 for the chunk.
    // The 12 bytes put in are a complete chunk with a length of zero.
    emptyIdat.insert(emptyIdat.begin() + 33, chunk, chunk + 12);
    auto longChunk = real;
    // Overwrites the length of the chunk after IHDR with a value just under the signed 32-bit
    // limit, so a check that adds to it in an int could overflow.
    putU32(longChunk, 33, 0x7FFFFFF0);
    std::vector<std::uint8_t> cut(real.begin(), real.begin() + static_cast<long>(real.size() / 2));
    for (const auto* bad : {&emptyIdat, &longChunk, &cut}) {
        EXPECT_FALSE(decodeImage(*bad, w, h, rgba, error));
        EXPECT_NE(error.find("PNG"), std::string::npos) << error;
    }
    // The same bytes without the edits decode, so the refusals above are due to the damage.
    ASSERT_TRUE(decodeImage(real, w, h, rgba, error)) << error;
    // Only PNG is built in: a GIF header is not a picture to us.
    const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
    EXPECT_FALSE(decodeImage({gif.begin(), gif.end()}, w, h, rgba, error));
}

TEST_F(AssetsTest, AtTwiceTheDensityImagesHaveTwiceThePixelsAndTheSameSize) {
    // The scene is laid out in design units; only the pixels change.
    copyReal("PlayBtn.png");
    copyReal("Menu.png");  // no 2x beside it: stays as it is
    std::filesystem::create_directory(dir / "2x");
    std::filesystem::copy_file(testing_support::assetDir() / "2x" / "PlayBtn.png",
                               dir / "2x" / "PlayBtn.png");
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Sprite* play = Sprite::create("PlayBtn.png");
    Sprite* menu = Sprite::create("Menu.png");
    scene->addChild(play);
    scene->addChild(menu);
    const Size playSize = play->getContentSize(), menuSize = menu->getContentSize();
    const int playPixels = play->getTexture()->getPixelsWide();
    // At scale 1 a pixel is one design unit, which makes this the base for the comparisons below.
    EXPECT_EQ(playSize.width, static_cast<float>(playPixels));

    cache->setContentScale(2);
    // The sprite was created before the scale changed, so the cache has to reload what it already
    // holds.
    EXPECT_EQ(play->getTexture()->getPixelsWide(), 2 * playPixels) << "loaded images are re-read";
    EXPECT_EQ(play->getTexture()->getContentSize(), playSize);
    EXPECT_EQ(play->getContentSize(), playSize);
    EXPECT_EQ(Sprite::create("PlayBtn.png")->getContentSize(), playSize);
    EXPECT_EQ(menu->getTexture()->getContentSize(), menuSize);
    // Without a denser file the image keeps a scale of 1, and its size still comes out right
    // because size is pixels divided by the image's own scale.
    EXPECT_FLOAT_EQ(menu->getTexture()->getScale(), 1.0f);

    // The font is in the real folder; image reloads from here on read from there as well.
    FileUtils::getInstance().setAssetRoot(testing_support::assetDir());
    Label* label = Label::createWithTTF("Hello", "teddybear.ttf", 40, {200, 60});
    scene->addChild(label);
    step(1);
    ASSERT_NE(label->getTexture(), nullptr);
    // The box is 200 units wide, and 200 × 2 gives 400 pixels.
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 400) << "text as sharp as the images";
    EXPECT_EQ(label->getTexture()->getContentSize(), Size(200, 60));

    cache->setContentScale(1);
    // The label's text is rasterised when it draws, so it needs a frame to return to 200 pixels.
    step(1);
    EXPECT_EQ(play->getTexture()->getPixelsWide(), playPixels);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 200);
}

}  // namespace
