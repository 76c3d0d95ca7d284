/*
 * Plays music and effects through SDL2_mixer, while SilentAudio keeps the music state that was
 * asked for. Each music call updates that state first and touches the mixer only once open_ is
 * set, so earlier requests survive until openDevice() replays them. Effects are not kept: without
 * a device playEffect() returns 0 and the sound is gone. Music is one handle replaced per track,
 * effects are chunks cached by name, and the destructor frees both.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef GLINTVALE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"

namespace platform::sdl {
namespace {

// SDL2_mixer's volumes scale amplitude.
int mixVolume(float v) {
    // An amplitude of 0.5 gives 64, as MIX_MAX_VOLUME is 128.
    return static_cast<int>(std::lround(engine::amplitudeForVolume(v) * MIX_MAX_VOLUME));
}

// The file of a sound, or nothing (reported once) if there is none.
std::optional<std::filesystem::path> soundPath(const std::string& file) {
    auto path = engine::FileUtils::getInstance().resolve(file);
    if (!path)
        return std::nullopt;  // an unsafe name: FileUtils has said why
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec)) {
        engine::warnOnce("sound:" + file, "sound not found: \"" + file + "\"");
        return std::nullopt;
    }
    return path;
}

#ifdef GLINTVALE_HAVE_ALSA
// ALSA's library prints every step of a failed device search (eight lines
// when there is no sound card); SDL's error, reported below, says it all.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

}  // namespace

MixerAudio::MixerAudio() = default;

bool MixerAudio::openDevice() {
    if (tried_)
        return open_;
    tried_ = true;
#ifdef GLINTVALE_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logWarning(std::string("no sound device (") + SDL_GetError() +
                           "); the game runs silently");
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        engine::logWarning(std::string("no sound device (") + Mix_GetError() +
                           "); the game runs silently");
        // open_ is still false here, so the destructor will do nothing and the set-up has to be
        // undone on the spot.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    // Has to come before the replay below, as playBackgroundMusic() returns early while open_ is
    // false.
    open_ = true;
    Mix_VolumeMusic(mixVolume(volume_));
    // The music asked for before the device was there starts now.
    if (!SilentAudio::music_.empty()) {
        // Copied first because the replay runs SilentAudio::playBackgroundMusic() again, which may
        // change paused_. The qualified music_ is the kept file name; the plain one in this class
        // is the mixer's handle.
        const bool paused = paused_;
        playBackgroundMusic(SilentAudio::music_, loop_);
        if (paused)
            pauseBackgroundMusic();
    }
    return true;
}

MixerAudio::~MixerAudio() {
    if (!open_)
        return;
    // Order matters: playback stops before its data is freed, and the data is freed while the
    // mixer is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    for (auto& [name, c] : chunks_) {
        if (c)
            Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    SilentAudio::playBackgroundMusic(file, loop);
    if (!open_)
        return;
    Mix_HaltMusic();
    if (music_)
        Mix_FreeMusic(music_);
    // Cleared so that the return below, for a missing file, leaves no freed handle for the next
    // call or the destructor to free again.
    music_ = nullptr;
    const auto path = soundPath(file);
    if (!path)
        return;
    music_ = Mix_LoadMUS(path->c_str());
    if (!music_) {
        engine::warnOnce("sound:" + file,
                         "music \"" + file + "\" cannot be decoded: " + Mix_GetError());
        return;
    }
    Mix_VolumeMusic(mixVolume(volume_));
    // The count here is of plays, so 1 is once; Mix_PlayChannel() counts repeats, so there once is
    // 0. In both, -1 loops without end.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void MixerAudio::pauseBackgroundMusic() {
    SilentAudio::pauseBackgroundMusic();
    if (open_)
        Mix_PauseMusic();
}

void MixerAudio::resumeBackgroundMusic() {
    SilentAudio::resumeBackgroundMusic();
    if (open_)
        Mix_ResumeMusic();
}

void MixerAudio::stopBackgroundMusic() {
    SilentAudio::stopBackgroundMusic();
    if (open_)
        Mix_HaltMusic();
}

void MixerAudio::setBackgroundMusicVolume(float volume) {
    SilentAudio::setBackgroundMusicVolume(volume);
    if (open_)
        Mix_VolumeMusic(mixVolume(volume_));
}

Mix_Chunk* MixerAudio::chunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end())
        return it->second;
    Mix_Chunk* c = nullptr;
    if (const auto path = soundPath(file)) {
        c = Mix_LoadWAV(path->c_str());
        if (!c) {
            engine::warnOnce("sound:" + file,
                             "sound \"" + file + "\" cannot be decoded: " + Mix_GetError());
        }
    }
    // A failure is stored too, so a missing or undecodable file is not read again for the life of
    // this object.
    chunks_[file] = c;
    return c;
}

unsigned MixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) {
    // SDL2_mixer cannot resample a playing chunk; the game only ever plays
    // effects at pitch 1.0, so other pitches play at 1.0.
    (void)pitch;
    if (!open_)
        return 0;
    Mix_Chunk* c = chunk(file);
    if (!c)
        return 0;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0)
        return 0;  // every channel busy: the effect is dropped
    Mix_Volume(channel, mixVolume(gain));
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Only the side away from the sound is turned down: pan 0.5 gives left 128 and right 255, pan
    // 0 gives 255 for both.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    // Channels count from 0, so one is added to keep 0 free for "nothing played".
    return static_cast<unsigned>(channel) + 1;
}

void MixerAudio::stopAllEffects() {
    if (open_)
        Mix_HaltChannel(-1);
}

}  // namespace platform::sdl
