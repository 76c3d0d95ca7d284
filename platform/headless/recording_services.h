// Audio and platform services that do nothing but remember what they were
// asked, so tests can check what the game played and opened. Thread-safe:
// the host's callbacks may use them from another thread.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/audio.h"
#include "engine/services/platform_services.h"
#include "platform/bounded_log.h"

namespace platform {

struct SoundEvent {
    std::string file;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
};

class RecordingAudio : public engine::AudioEngine {
  public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float getBackgroundMusicVolume() const override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override {}

    std::string musicFile() const;
    bool musicLooping() const;
    bool musicPaused() const;
    int musicStarts() const;
    // The most recent effects (BoundedLog's kRecent), oldest first.
    std::vector<SoundEvent> effects() const;
    // Every effect played from this file since the start or clearEffects().
    std::size_t effectCount(const std::string& file) const;
    void clearEffects();

  private:
    void checkExists(const std::string& file) const;
    mutable std::mutex mutex_;
    std::string music_;
    bool loop_ = false;
    bool paused_ = false;
    int starts_ = 0;
    float volume_ = 1.0f;
    BoundedLog<SoundEvent> effects_;
};

class RecordingPlatformServices : public engine::PlatformServices {
  public:
    bool openURL(const std::string& url) override;
    void showMessageBox(const std::string& message, const std::string& title) override;
    void requestExit(int status) override;
    // The platform's random device (the JVM host is a phone's shape), or
    // the source given here: a test that needs a known sum gives its own.
    std::uint64_t randomSeed() override;
    void setRandomSeeds(std::function<std::uint64_t()> source);

    std::vector<std::string> openedUrls() const;
    std::vector<std::pair<std::string, std::string>> messageBoxes() const;
    std::optional<int> exitStatus() const;

  private:
    mutable std::mutex mutex_;
    BoundedLog<std::string> urls_;
    // Alerts come only from the host's requests, never per frame: all kept.
    std::vector<std::pair<std::string, std::string>> boxes_;
    std::optional<int> exit_;
    std::function<std::uint64_t()> seeds_;
};

}  // namespace platform
