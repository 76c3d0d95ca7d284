// Audio through SDL2_mixer: one looping music track and effects played
// once. Without a sound device the game runs silently (the state a caller
// can ask for is still kept) after one warning. A missing or undecodable
// sound is reported once with its name.
//
// The device is looked for only when openDevice() is called: the host does
// it once the first picture is up, as a failed search (no sound card) takes
// tens of milliseconds. Until then the audio is silent but keeps what was
// asked for; the music asked for meanwhile starts when the device opens.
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

    // Looks for the sound device once (later calls do nothing); true if
    // one is open.
    bool openDevice();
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

    bool tried_ = false;
    bool open_ = false;
    _Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, asked once
};

}  // namespace platform::sdl
