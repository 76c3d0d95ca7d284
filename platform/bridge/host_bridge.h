// The bridge to the app's host part (the Java side on Android): ads and the
// promotion call. Every operation is fire-and-forget; the game never learns
// whether an ad was shown. Calls may come from any thread (the host's
// callbacks make some of them), so implementations must be thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/bounded_log.h"

namespace platform {

class HostBridge {
  public:
    virtual ~HostBridge() = default;
    virtual void showBannerAd(int position) = 0;
    virtual void hideBannerAd(int position) = 0;
    virtual void showBoxAd() = 0;
    virtual void hideBoxAd() = 0;
    virtual void showFullScreenAdMob() = 0;
    virtual void showFullScreenChartboost() = 0;
    virtual void promotionCall() = 0;
};

// The bridge the game talks to; never null (a silent one until a host
// installs its own). The pointer itself is atomic, so callbacks on another
// thread may use it.
HostBridge& hostBridge();
void setHostBridge(HostBridge* bridge);

// Remembers the calls, in order, as text ("showBannerAd 0", "hideBoxAd"):
// the most recent ones and a count of each, so a long run stays small.
class RecordingHostBridge : public HostBridge {
  public:
    void showBannerAd(int position) override { record("showBannerAd " + std::to_string(position)); }
    void hideBannerAd(int position) override { record("hideBannerAd " + std::to_string(position)); }
    void showBoxAd() override { record("showBoxAd"); }
    void hideBoxAd() override { record("hideBoxAd"); }
    void showFullScreenAdMob() override { record("showFullScreenAdMob"); }
    void showFullScreenChartboost() override { record("showFullScreenChartboost"); }
    void promotionCall() override { record("promotionCall"); }

    // The most recent calls (up to BoundedLog's kRecent), oldest first.
    std::vector<std::string> calls() const;
    // Every call of this text since the start or the last clear().
    std::size_t count(const std::string& call) const;
    void clear();

  private:
    void record(std::string call);
    mutable std::mutex mutex_;
    BoundedLog<std::string> calls_;
};

// A host with no ads: every call does nothing.
class NullHostBridge : public HostBridge {
  public:
    void showBannerAd(int) override {}
    void hideBannerAd(int) override {}
    void showBoxAd() override {}
    void hideBoxAd() override {}
    void showFullScreenAdMob() override {}
    void showFullScreenChartboost() override {}
    void promotionCall() override {}
};

// A desktop has no host part: there are no ads, and the promotion call
// does what the host would answer with — it asks for the exit popup.
class DesktopHostBridge : public NullHostBridge {
  public:
    void promotionCall() override;
};

}  // namespace platform
