// A long headless run keeps what it was asked in bounded memory: the most
// recent calls in order and a count of each, however long it runs.
#include <gtest/gtest.h>

#include "platform/bridge/host_bridge.h"
#include "platform/headless/recording_services.h"

namespace {

TEST(RecordingLogs, StayBoundedWhileCountingEveryCall) {
    platform::RecordingHostBridge bridge;
    platform::RecordingAudio audio;
    platform::RecordingPlatformServices services;
    constexpr std::size_t kCalls = 200000;  // an hour of one call a frame is 216,000
    for (std::size_t i = 0; i < kCalls; ++i) {
        bridge.hideBoxAd();
        audio.playEffect("Tap.mp3", false, 1, 0, 1);
        services.openURL("privacy.html");
    }
    bridge.showBannerAd(0);
    EXPECT_EQ(bridge.count("hideBoxAd"), kCalls);
    EXPECT_EQ(audio.effectCount("Tap.mp3"), kCalls);
    EXPECT_LE(bridge.calls().size(), platform::BoundedLog<std::string>::kRecent);
    EXPECT_LE(audio.effects().size(), platform::BoundedLog<std::string>::kRecent);
    EXPECT_LE(services.openedUrls().size(), platform::BoundedLog<std::string>::kRecent);
    EXPECT_EQ(bridge.calls().back(), "showBannerAd 0") << "the newest call is kept, in order";
    bridge.clear();
    EXPECT_TRUE(bridge.calls().empty());
    EXPECT_EQ(bridge.count("hideBoxAd"), 0u);
}

}  // namespace
