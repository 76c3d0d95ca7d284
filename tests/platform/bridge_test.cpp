// The host's callbacks: what each one does, and that they are safe when
// they arrive on the host's own threads while the game runs.
#include <limits>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "platform/bridge/native_callbacks.h"
#include "state/game_state.h"
#include "tests/support/game_test.h"

using testing_support::GameTest;
namespace native = platform::native;

namespace {

// Drives the host's callbacks against a headless game and reads what they leave behind. The
// effects show in three places: the global variables handed to the game, the key-value store, and
// the calls and message boxes recorded by the runtime's bridge and services. The global totalHint
// and the store's "totalHint" key are separate counts: the AdColony reward raises the first, the
// AdMob reward the second. The fixture starts the global at 3, which the expected totals build on.
// The tests go from single calls, through the largest count and calls from several threads, to
// calls with no game running.
class BridgeTest : public GameTest {};

TEST_F(BridgeTest, EachCallbackDoesItsOneThing) {
    launch();
    // Read before any frame runs, because the main screen clears the request when it polls it.
    native::onExitPopupRequested();
    EXPECT_TRUE(shouldShowExitPopup);

    rt().store().setBoolForKey("isRequestedHint", false);
    native::onAdMobRewardGranted();
    EXPECT_FALSE(rt().store().hasKey("totalHint")) << "no hint was requested: nothing changes";
    // The request flag is used up by the grant, so one request yields one hint; another grant
    // without a new request would change nothing, as the step above shows.
    rt().store().setBoolForKey("isRequestedHint", true);
    native::onAdMobRewardGranted();
    EXPECT_EQ(rt().store().getIntegerForKey("totalHint", 0), 1);
    EXPECT_FALSE(rt().store().getBoolForKey("isRequestedHint", true));
    // A second store opened on the same file sees only what has reached the disk, so this fails if
    // the grant stayed in memory.
    EXPECT_EQ(engine::KeyValueStore(options.storePath).getIntegerForKey("totalHint", 0), 1)
        << "flushed";

    // Both values add a hint, 3 to 4 and then 4 to 5; only false also asks the bridge for a
    // full-screen ad.
    native::onAdColonyRewardViewed(true);
    EXPECT_EQ(totalHint, 4);
    EXPECT_EQ(rt().bridge().count("showFullScreenAdMob"), 0u);
    native::onAdColonyRewardViewed(false);
    EXPECT_EQ(totalHint, 5);
    EXPECT_EQ(rt().bridge().count("showFullScreenAdMob"), 1u);

    native::onUnityAdsRewardGranted();
    EXPECT_TRUE(isAdReqForReward);
    native::onUnityAdsRewardFailed();
    // ASSERT stops the test here if no box was recorded, since the next line reads the first
    // element.
    ASSERT_EQ(rt().services().messageBoxes().size(), 1u);
    EXPECT_EQ(rt().services().messageBoxes()[0],
              std::make_pair(std::string("Video not available, Please try after some time"),
                             std::string("Alert")));
    native::onChartboostInterstitialPreloaded();
    EXPECT_EQ(rt().bridge().count("showFullScreenChartboost"), 1u);

    // The callbacks below are held to asking nothing of the host, whatever was recorded before
    // them, so the number of calls is compared rather than a fixed total.
    const auto callsBefore = rt().bridge().calls().size();
    native::onVungleRewardViewed();
    native::onChartboostRewardViewed();
    native::onAdMobInterstitialPreloaded();
    native::onVideoFinished();
    native::onViewScaledUp();
    native::onViewScaledDown();
    EXPECT_EQ(rt().bridge().calls().size(), callsBefore);
}

// Both hint counters stop at the largest value an int holds instead of
// wrapping round to a negative count.
TEST_F(BridgeTest, ARewardAtTheLargestCountKeepsIt) {
    launch();
    constexpr int kMax = std::numeric_limits<int>::max();
    rt().store().setIntegerForKey("totalHint", kMax);
    rt().store().setBoolForKey("isRequestedHint", true);
    // The count is full, so the hint adds nothing, yet the request is still cleared.
    native::onAdMobRewardGranted();
    EXPECT_EQ(rt().store().getIntegerForKey("totalHint", 0), kMax);
    EXPECT_FALSE(rt().store().getBoolForKey("isRequestedHint", true)) << "the grant was taken";

    // Starting one below the limit covers both sides of it: the first reward still fits and
    // reaches 2147483647, the second leaves it there.
    totalHint = kMax - 1;
    native::onAdColonyRewardViewed(true);
    EXPECT_EQ(totalHint, kMax);
    native::onAdColonyRewardViewed(true);
    EXPECT_EQ(totalHint, kMax);
}

TEST_F(BridgeTest, CallbacksFromHostThreadsWhileTheGameRunsLoseNothing) {
    launch();
    // With no hint requested, the AdMob grants sent by the first thread change no count; they only
    // add store access to the mix of calls.
    rt().store().setBoolForKey("isRequestedHint", false);
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> host;
    for (int t = 0; t < kThreads; ++t) {
        host.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                glintvale_onAdColonyRewardViewed(1);
                // True for i = 0, 50, 100 and 150, so each thread asks for the popup four times,
                // spread over its run.
                if (i % 50 == 0)
                    glintvale_onExitPopupRequested();
                if (t == 0)
                    glintvale_onAdMobRewardGranted();
                glintvale_onUnityAdsRewardGranted();
                glintvale_onChartboostInterstitialPreloaded();
            }
        });
    }
    // The engine thread keeps running the main screen meanwhile, which
    // polls and clears the exit-popup request every frame.
    for (int f = 0; f < 200; ++f) rt().frame();
    // All threads are joined before the last frame, so a request made after the loop's final frame
    // is still taken by the main screen before the flag is checked.
    for (auto& th : host) th.join();
    rt().frame();
    // 4 threads of 200 rewards on top of the starting 3 make 803; an increment lost between
    // threads would leave it lower.
    EXPECT_EQ(totalHint, 3 + kThreads * kEach);
    EXPECT_TRUE(isAdReqForReward);
    EXPECT_EQ(rt().bridge().count("showFullScreenChartboost"),
              static_cast<std::size_t>(kThreads * kEach));
    EXPECT_FALSE(shouldShowExitPopup) << "the main screen took the request";
}

// Between games (before the first start, after a stop) the callbacks that
// need a game are dropped, each kind said once; the hand-over variables
// still take theirs. None brings a director into being.
TEST_F(BridgeTest, CallbacksWithNoGameRunningAreDroppedAndSaidOnce) {
    // This test has not called launch() yet, and removing any director still in being makes the
    // later null check meaningful.
    engine::Director::destroyInstance();
    engine::resetWarnings();
    platform::RecordingHostBridge asked;
    platform::setHostBridge(&asked);
    // Fifteen calls give four warnings: the AdMob grant, the failure message, the Chartboost ad
    // and the ad that follows an AdColony reward are each dropped three times but reported once.
    // The Unity grant only sets a variable, so it has nothing to drop.
    for (int i = 0; i < 3; ++i) {
        native::onAdMobRewardGranted();
        native::onUnityAdsRewardFailed();
        native::onChartboostInterstitialPreloaded();
        native::onAdColonyRewardViewed(false);
        native::onUnityAdsRewardGranted();
    }
    EXPECT_EQ(engine::Director::getInstanceIfExists(), nullptr);
    EXPECT_EQ(engine::warningCount(), 4) << "one line per kind of dropped callback";
    EXPECT_EQ(totalHint, 6) << "the AdColony hints count all the same";
    EXPECT_TRUE(isAdReqForReward);
    EXPECT_TRUE(asked.calls().empty()) << "no ad is asked for with no game to show it over";
    // The recorder is a local of this test, so the pointer to it is cleared before it goes out of
    // scope.
    platform::setHostBridge(nullptr);

    launch();
    native::onUnityAdsRewardFailed();
    // Exactly one box also shows that the three failures dropped earlier were not kept and
    // delivered once a game started.
    EXPECT_EQ(rt().services().messageBoxes().size(), 1u) << "a running game gets them again";
}

}  // namespace
