// Audio through SDL2_mixer: one looping music track and effects played
// once. Without a sound device the game runs silently (the state a caller
// can ask for is still kept) after one warning. A missing or undecodable
// sound is reported once with its name.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/services/audio.h"

struct _Mix_Music;
struct Mix_Chunk;

namespace platform::sdl {

class MixerAudio final : public engine::SilentAudio {
  public:
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool hasDevice() const { return open_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override;

  private:
    Mix_Chunk* chunk(const std::string& file);

    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, asked once
};

}  // namespace platform::sdl
