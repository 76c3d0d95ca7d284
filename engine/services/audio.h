// Audio service: one background-music track and fire-and-forget effects.
// Backends: SDL2_mixer on the desktop, a recorder in the headless runtime, a
// silent one when no device exists. A missing sound file is the backend's to
// report (once, with its name); the game never hears about it.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

// A music volume (0..1) is a share of full power, as a listener hears it,
// not of amplitude: 0.15 plays 8 dB below 1.0, not 16. The launch volume
// is then quiet yet heard, and a return to full volume is not a jump.
// Every backend turns volumes into amplitude through this.
inline float amplitudeForVolume(float volume) {
    return std::sqrt(std::clamp(volume, 0.0f, 1.0f));
}

class AudioEngine {
  public:
    virtual ~AudioEngine() = default;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0..1, see amplitudeForVolume
    virtual float getBackgroundMusicVolume() const = 0;
    // Returns an id for the playing effect (0 if it could not play).
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopAllEffects() = 0;
};

// Keeps the state a caller can ask for and plays nothing.
class SilentAudio : public AudioEngine {
  public:
    void playBackgroundMusic(const std::string& file, bool loop) override {
        music_ = file;
        loop_ = loop;
        paused_ = false;
    }
    void pauseBackgroundMusic() override { paused_ = true; }
    void resumeBackgroundMusic() override { paused_ = false; }
    void stopBackgroundMusic() override { music_.clear(); }
    void setBackgroundMusicVolume(float volume) override {
        volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    }
    float getBackgroundMusicVolume() const override { return volume_; }
    unsigned playEffect(const std::string&, bool, float, float, float) override { return 0; }
    void stopAllEffects() override {}

  protected:
    std::string music_;
    bool loop_ = false;
    bool paused_ = false;
    float volume_ = 1.0f;
};

}  // namespace engine
