// Audio through Web Audio (glintvale_web.js): one looping music track and
// effects played once. Browsers let sound start only after a touch, so the
// page starts the audio context on the first touch, click or key; music
// asked for before that starts then. Where Web Audio cannot start the game
// plays silently after one console warning. A missing sound is reported once
// with its name; an undecodable one once by the page.
#pragma once

#include <string>
#include <unordered_set>

#include "engine/services/audio.h"

namespace platform::web {

class WebAudio final : public engine::SilentAudio {
  public:
    WebAudio();

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override;

    // The music arrives after the first frame: asked for before it came, it
    // starts (or waits, paused) once its package is here.
    void contentArrived();

  private:
    // Hands the file's bytes to the page the first time it is named; false
    // if it cannot be read (reported once).
    bool load(const std::string& file);
    void startMusic();

    bool musicWaiting_ = false;

    std::unordered_set<std::string> loaded_, missing_;
};

}  // namespace platform::web
