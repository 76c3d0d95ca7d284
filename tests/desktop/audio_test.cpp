// SDL2_mixer audio on SDL's dummy audio driver (a device that plays into
// nothing), and with no device at all.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"
#include "engine/services/audio.h"
#include "platform/sdl/mixer_audio.h"
#include "tests/support/game_test.h"

namespace {

using platform::sdl::MixerAudio;

// Exercises music, effects, volume and warnings of MixerAudio, either on SDL's dummy driver or
// with a driver name SDL can't open. Each test sets SDL_AUDIODRIVER before it builds its
// MixerAudio and calls openDevice, and TearDown unsets it so the choice doesn't leak into the next
// test. SetUp clears the warning count, which the tests compare with exact totals, and points
// FileUtils at the test assets that the sound names are looked up in.
class MixerAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::resetWarnings();
        engine::FileUtils::getInstance().setAssetRoot(testing_support::assetDir());
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(MixerAudioTest, PlaysTheGamesSoundsAndKeepsItsState) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudio audio;
    EXPECT_FALSE(audio.hasDevice()) << "looked for before it was asked to";
    ASSERT_TRUE(audio.openDevice());
    ASSERT_TRUE(audio.hasDevice());
    audio.setBackgroundMusicVolume(0.15f);
    audio.playBackgroundMusic("BG.mp3", true);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.15f);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    // Volumes out of range are clamped to 0..1, not refused: 7 reads back as 1 and -1 as 0.
    audio.setBackgroundMusicVolume(7.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 1.0f);
    audio.setBackgroundMusicVolume(-1.0f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.0f);
    EXPECT_NE(audio.playEffect("Tap.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_NE(audio.playEffect("click_btn.mp3", false, 1.0f, -1.0f, 0.5f), 0u);
    audio.stopAllEffects();
    EXPECT_EQ(engine::warningCount(), 0);
}

TEST_F(MixerAudioTest, MusicAskedForBeforeTheDeviceOpensStartsWithIt) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Both passes ask for music with no device open; the second also pauses it, and that pause has
    // to survive the opening.
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused meanwhile" : "playing");
        MixerAudio audio;
        audio.setBackgroundMusicVolume(0.5f);
        audio.playBackgroundMusic("BG.mp3", true);
        if (paused)
            audio.pauseBackgroundMusic();
        EXPECT_EQ(audio.playEffect("Tap.mp3", false, 1, 0, 1), 0u) << "no device yet";
        ASSERT_TRUE(audio.openDevice());
        // SDL_mixer counts paused music as playing, so this is 1 in both passes and only
        // Mix_PausedMusic tells them apart.
        EXPECT_EQ(Mix_PlayingMusic(), 1);
        EXPECT_EQ(Mix_PausedMusic(), paused ? 1 : 0);
        // An argument of -1 reads the volume without setting it. The 0.5 set earlier goes through
        // amplitudeForVolume before it is scaled to the mixer's integer range.
        EXPECT_EQ(Mix_VolumeMusic(-1),
                  static_cast<int>(std::lround(engine::amplitudeForVolume(0.5f) * MIX_MAX_VOLUME)));
    }
    EXPECT_EQ(engine::warningCount(), 0);
}

TEST_F(MixerAudioTest, AMissingOrUnsafeSoundIsReportedOnceAndSkipped) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    MixerAudio audio;
    ASSERT_TRUE(audio.openDevice());
    // The warning totals in this test add up: three tries at one missing name count once, and each
    // new bad name adds one more.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(audio.playEffect("NoSuch.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(engine::warningCount(), 1);
    EXPECT_EQ(audio.playEffect("../outside.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(engine::warningCount(), 2);
    audio.playBackgroundMusic("NoSuchMusic.mp3", true);
    audio.playBackgroundMusic("NoSuchMusic.mp3", true);
    EXPECT_EQ(engine::warningCount(), 3);
    // The file list is not a sound: decoding fails, reported by name.
    audio.playEffect("teddybear-OFL.txt", false, 1, 0, 1);
    EXPECT_EQ(engine::warningCount(), 4);
}

TEST_F(MixerAudioTest, WithoutADeviceTheGameRunsSilentlyAfterOneWarning) {
    setenv("SDL_AUDIODRIVER", "glintvale-no-such-driver", 1);
    MixerAudio audio;
    EXPECT_FALSE(audio.openDevice());
    EXPECT_FALSE(audio.openDevice());  // looked for once
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(engine::warningCount(), 1);
    audio.playBackgroundMusic("BG.mp3", true);
    audio.setBackgroundMusicVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(audio.playEffect("Tap.mp3", false, 1, 0, 1), 0u);
    audio.stopAllEffects();
    // Still the one warning from openDevice: neither the second attempt nor the music and effect
    // calls added another.
    EXPECT_EQ(engine::warningCount(), 1);
}

}  // namespace
