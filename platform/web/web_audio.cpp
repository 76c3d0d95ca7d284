/*
 * Forwards audio requests to the glintvale_audio_ functions, which are given sounds by name. A
 * sound's bytes are handed over once, by load(), before its name is first played. Music asked for
 * before glintvale_content_ready("music") holds is only remembered, and contentArrived() starts it
 * later from the state SilentAudio keeps.
 */
#include "platform/web/web_audio.h"

#include <cstdint>

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"

extern "C" {
void glintvale_audio_install();
void glintvale_audio_load(const char* name, const std::uint8_t* bytes, int size);
void glintvale_audio_music(const char* name, int loop);
void glintvale_audio_music_pause();
void glintvale_audio_music_resume();
void glintvale_audio_music_stop();
void glintvale_audio_music_volume(float volume);
unsigned glintvale_audio_effect(const char* name, int loop, float pan, float gain);
void glintvale_audio_stop_effects();
int glintvale_content_ready(const char* part);
}

namespace platform::web {

WebAudio::WebAudio() {
    glintvale_audio_install();
}

bool WebAudio::load(const std::string& file) {
    if (loaded_.count(file))
        return true;
    if (missing_.count(file))
        return false;
    auto bytes = engine::FileUtils::getInstance().readFile(file);
    if (!bytes || bytes->empty()) {
        // Remembered for the life of this object, so the file is not tried again. Music therefore
        // has to wait for its content: loading it too early would mark it missing for good.
        missing_.insert(file);
        engine::warnOnce("sound:" + file, "sound \"" + file + "\" is missing or unreadable");
        return false;
    }
    // The bytes are freed when load() returns, so the call has to take what it needs before it
    // ends.
    glintvale_audio_load(file.c_str(), bytes->data(), static_cast<int>(bytes->size()));
    loaded_.insert(file);
    return true;
}

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    SilentAudio::playBackgroundMusic(file, loop);
    musicWaiting_ = !glintvale_content_ready("music");
    if (!musicWaiting_)
        startMusic();
}

void WebAudio::startMusic() {
    if (load(music_))
        glintvale_audio_music(music_.c_str(), loop_ ? 1 : 0);
    // paused_ may have been set while the music was still waiting, so it is applied after the
    // start.
    if (paused_)
        glintvale_audio_music_pause();
}

void WebAudio::contentArrived() {
    if (musicWaiting_ && !music_.empty() && glintvale_content_ready("music")) {
        // Cleared first, so later calls do not start the track over.
        musicWaiting_ = false;
        startMusic();
    }
}

void WebAudio::pauseBackgroundMusic() {
    SilentAudio::pauseBackgroundMusic();
    glintvale_audio_music_pause();
}

void WebAudio::resumeBackgroundMusic() {
    SilentAudio::resumeBackgroundMusic();
    glintvale_audio_music_resume();
}

void WebAudio::stopBackgroundMusic() {
    SilentAudio::stopBackgroundMusic();
    // Without this, contentArrived() could start music that was already stopped.
    musicWaiting_ = false;
    glintvale_audio_music_stop();
}

void WebAudio::setBackgroundMusicVolume(float volume) {
    SilentAudio::setBackgroundMusicVolume(volume);
    glintvale_audio_music_volume(volume_);
}

unsigned WebAudio::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                              float gain) {
    // Every effect of the game plays at pitch 1.0.
    if (!load(file))
        return 0;
    return glintvale_audio_effect(file.c_str(), loop ? 1 : 0, pan, gain);
}

void WebAudio::stopAllEffects() {
    glintvale_audio_stop_effects();
}

}  // namespace platform::web
