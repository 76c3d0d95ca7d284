// The grown-ups' check in front of the privacy page: a grown-up passes in
// a few seconds by doing the sum shown; a child tapping about does not.
#include <random>
#include <set>

#include "menus/main_screen.h"
#include "state/app_settings.h"
#include "tests/support/game_test.h"
#include "toolkit/parental_gate.h"

using namespace engine;
using testing_support::GameTest;
using toolkit::ParentalGate;

namespace {

class ParentalGateTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        ParentalGate::resetWrongAnswers();
        appSettings().privacyPolicyUrl = "https://example.org/privacy";
        appSettings().parentalGate = true;
        launch();
        advance(3.5);  // the main screen listens and its buttons have landed
    }
    void TearDown() override {
        appSettings().parentalGate = true;
        GameTest::TearDown();
    }
    ParentalGate* gate() { return screenAs<Main_screen>().getParentalGate(); }
    // What a grown-up does: read the sum, work it out, tap its digits.
    void answer(int offset = 0) {
        const std::string q = gate()->question();
        const int a = std::stoi(q.substr(0, q.find('+')));
        const int b = std::stoi(q.substr(q.find('+') + 1));
        for (char digit : std::to_string(a + b + offset)) rt().tap(gate()->key(digit - '0'));
    }
    std::size_t opened() { return rt().services().openedUrls().size(); }
};

TEST_F(ParentalGateTest, AGrownUpPassesInAFewSecondsAndThePageOpensOnce) {
    tapSprite("MS_privacypolicy.png");
    ASSERT_NE(gate(), nullptr);
    EXPECT_TRUE(gate()->isOpen());
    EXPECT_EQ(opened(), 0u) << "nothing leaves the game before the check";
    const std::uint64_t start = Director::getInstance()->getTotalFrames();
    answer();
    EXPECT_FALSE(gate()->isOpen());
    EXPECT_EQ(rt().services().openedUrls(),
              std::vector<std::string>{"https://example.org/privacy"});
    EXPECT_LT(static_cast<double>(Director::getInstance()->getTotalFrames() - start) / 60, 1.0)
        << "three taps";
    advance(2);
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(screenName(), "Main_screen");
}

TEST_F(ParentalGateTest, WrongAnswersCloseTheCheckForLongerAndLongerUntilAPass) {
    const struct {
        int wrong;
        float rest;
    } rests[] = {{1, 3}, {2, 6}, {3, 12}, {4, 24}, {5, 48}, {6, 60}, {9, 60}};
    for (const auto& r : rests)
        EXPECT_FLOAT_EQ(ParentalGate::restAfter(r.wrong), r.rest) << r.wrong;

    for (int wrong = 1; wrong <= 3; ++wrong) {
        SCOPED_TRACE(wrong);
        tapSprite("MS_privacypolicy.png");
        ASSERT_TRUE(gate()->isOpen());
        answer(1);
        EXPECT_EQ(opened(), 0u);
        advance(0.7);
        EXPECT_FALSE(gate()->isOpen());
        advance(ParentalGate::restAfter(wrong) - 1.0f);
        tapSprite("MS_privacypolicy.png");
        EXPECT_FALSE(gate()->isOpen()) << "still resting";
        advance(0.5);
    }
    tapSprite("MS_privacypolicy.png");
    ASSERT_TRUE(gate()->isOpen());
    answer();
    EXPECT_EQ(opened(), 1u);
    EXPECT_EQ(ParentalGate::wrongInARow(), 0) << "a pass starts the count afresh";
}

TEST_F(ParentalGateTest, WhileOpenTheScreenBelowTakesNoTouchAndBackClosesIt) {
    tapSprite("MS_privacypolicy.png");
    tapSprite("PlayBtn.png");  // behind the shade
    advance(1.5);
    EXPECT_EQ(screenName(), "Main_screen");
    EXPECT_EQ(sprite("PlayBtn.png")->getOpacity(), 255);
    rt().back();
    frames(1);
    EXPECT_FALSE(gate()->isOpen());
    EXPECT_EQ(rt().bridge().count("promotionCall"), 0u) << "back only closed the check";
    EXPECT_EQ(opened(), 0u);
    // The close ball shuts it too.
    tapSprite("MS_privacypolicy.png");
    rt().tap(gate()->closeButton());
    EXPECT_FALSE(gate()->isOpen());
    EXPECT_EQ(opened(), 0u);
}

TEST_F(ParentalGateTest, AChildTappingAboutDoesNotGetThrough) {
    // A child under six cannot add 147 and 38; what is left is chance. The
    // child taps anywhere on the screen, opening the check again whenever
    // it closes, for a long while.
    std::mt19937 rng(20261224);
    std::uniform_real_distribution<float> x(0, 768), y(0, 1024);
    int openings = 0;
    for (int tap = 0; tap < 20000 && opened() == 0; ++tap) {
        if (!gate() || !gate()->isOpen()) {
            tapSprite("MS_privacypolicy.png");
            openings += gate()->isOpen();
            continue;
        }
        rt().tap(Vec2{x(rng), y(rng)});
        if (tap % 7 == 0)
            advance(0.5);  // children pause
    }
    std::cout << "gate opened " << openings << " times, passed " << opened() << "\n";
    EXPECT_GT(openings, 10);
    EXPECT_EQ(opened(), 0u);
    EXPECT_EQ(screenName(), "Main_screen") << "and never fell through to the play button";
}

// The sums the check asks at one launch, opened and closed `n` times.
class ParentalGateLaunchTest : public GameTest {
  protected:
    std::vector<std::string> sumsOfALaunch(int n) {
        ParentalGate::resetWrongAnswers();
        appSettings().parentalGate = true;
        launch();
        advance(3.5);
        std::vector<std::string> sums;
        for (int i = 0; i < n; ++i) {
            tapSprite("MS_privacypolicy.png");
            ParentalGate* gate = screenAs<Main_screen>().getParentalGate();
            EXPECT_TRUE(gate && gate->isOpen());
            if (!gate)
                break;
            sums.push_back(gate->question());
            rt().tap(gate->closeButton());
        }
        return sums;
    }
};

TEST_F(ParentalGateLaunchTest, EachLaunchAsksOtherSumsFromThePlatformsRandomDevice) {
    // As on a phone: no seeds given, so the platform's random device.
    options.randomSeeds = {};
    const auto first = sumsOfALaunch(3);
    const auto second = sumsOfALaunch(3);
    ASSERT_EQ(first.size(), 3u);
    // Three sums alike by chance: about one launch pair in 10^12.
    EXPECT_NE(first, second) << "the taps a child watched would open the page again";
}

TEST_F(ParentalGateLaunchTest, GivenSeedsAskKnownSumsAndPlaysSeedsAreLeftAlone) {
    options.randomSeeds = testing_support::fixedSeeds(42);
    const auto sums = sumsOfALaunch(3);
    const std::uint64_t played = rt().frameNumber();
    const std::uint32_t playSeed = Director::getInstance()->nextRandomSeed();
    EXPECT_EQ(sumsOfALaunch(3), sums) << "a test can know its sums";
    EXPECT_EQ(std::set<std::string>(sums.begin(), sums.end()).size(), 3u)
        << "a new sum at each opening";

    // The same launch with the check never opened: the particles' seeds,
    // which replays repeat, come out the same.
    launch();
    frames(played);
    EXPECT_EQ(Director::getInstance()->nextRandomSeed(), playSeed);
}

TEST_F(ParentalGateTest, WithTheCheckTurnedOffThePrivacyPageOpensAtOnce) {
    appSettings().parentalGate = false;
    tapSprite("MS_privacypolicy.png");
    EXPECT_EQ(gate(), nullptr);
    EXPECT_EQ(opened(), 1u);
}

}  // namespace
