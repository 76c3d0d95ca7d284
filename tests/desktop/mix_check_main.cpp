// glintvale-mix-check: plays the game's real sounds through the desktop
// audio (SDL2_mixer) into SDL's disk audio driver and measures the
// recording: the music alone at its launch and return volumes, and the
// effects that overlap in play (the tap and the sparkle of a finished task;
// two bursts and a tap at once) over it. Prints the levels in dBFS and
// fails if any sample clips or the music drowns under the effects at
// launch.
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mix.raw SDL_DISKAUDIODELAY=0
//   glintvale-mix-check ASSET_DIR mix.raw
//
// The driver writes as fast as the mixer makes sound; each event is marked
// at the number of bytes written when it was started, so the measured
// stretches are exact whatever the speed.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/file_utils.h"
#include "platform/sdl/mixer_audio.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr std::uintmax_t kFrameBytes = 4;  // 16-bit stereo

std::uintmax_t written(const fs::path& raw) {
    std::error_code ec;
    const auto n = fs::file_size(raw, ec);
    return ec ? 0 : n;
}

// Waits until the driver has written `seconds` more of sound.
std::uintmax_t waitFor(const fs::path& raw, std::uintmax_t from, double seconds) {
    const auto until = from + static_cast<std::uintmax_t>(seconds * kRate) * kFrameBytes;
    std::uintmax_t now = written(raw);
    while (now < until) {
        SDL_Delay(1);
        now = written(raw);
    }
    return now;
}

struct Level {
    double peakDb = -200, rmsDb = -200;
    int clipped = 0;
};

double dbfs(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude) : -200;
}

Level measure(const std::vector<std::int16_t>& s, std::uintmax_t fromByte, std::uintmax_t toByte) {
    Level l;
    const std::size_t a = std::min<std::size_t>(fromByte / 2, s.size());
    const std::size_t b = std::min<std::size_t>(toByte / 2, s.size());
    double peak = 0, sum = 0;
    for (std::size_t i = a; i < b; ++i) {
        const double v = s[i] / 32768.0;
        peak = std::max(peak, std::fabs(v));
        sum += v * v;
        l.clipped += s[i] >= 32767 || s[i] <= -32768;
    }
    l.peakDb = dbfs(peak);
    l.rmsDb = b > a ? dbfs(std::sqrt(sum / static_cast<double>(b - a))) : -200;
    return l;
}

void print(const char* what, const Level& l) {
    std::printf("%-44s peak %6.1f dBFS  rms %6.1f dBFS  clipped %d\n", what, l.peakDb, l.rmsDb,
                l.clipped);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glintvale-mix-check ASSET_DIR RECORDING.raw\n");
        return 2;
    }
    const fs::path raw = argv[2];
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (!driver || std::string(driver) != "disk") {
        std::fprintf(stderr, "glintvale-mix-check: run with SDL_AUDIODRIVER=disk\n");
        return 2;
    }
    engine::FileUtils::getInstance().setAssetRoot(argv[1]);
    const char* tap = "Tap.mp3";
    const char* sparkle = "particles_sparkle_small 2.mp3";

    std::uintmax_t musicFrom = 0, launchFx = 0, launchFxEnd = 0, returnFrom = 0, returnFx = 0,
                   end = 0;
    {
        platform::sdl::MixerAudio audio;
        if (!audio.openDevice()) {
            std::fprintf(stderr, "glintvale-mix-check: the disk audio driver did not open\n");
            return 1;
        }
        // Launch: the music at its launch volume, then a task finished by a
        // tap (a tap and a sparkle at once).
        audio.setBackgroundMusicVolume(0.15f);
        audio.playBackgroundMusic("BG.mp3", true);
        musicFrom = waitFor(raw, 0, 0.5);
        launchFx = waitFor(raw, musicFrom, 3.0);
        audio.playEffect(tap, false, 1, 0, 1);
        audio.playEffect(sparkle, false, 1, 0, 1);
        launchFxEnd = waitFor(raw, launchFx, 1.0);
        // Back from the background: the return volume, and the worst pile
        // the rooms make (two bursts at one point and a tap).
        audio.setBackgroundMusicVolume(1.0f);
        returnFrom = waitFor(raw, launchFxEnd, 1.0);
        returnFx = waitFor(raw, returnFrom, 3.0);
        audio.playEffect(tap, false, 1, 0, 1);
        audio.playEffect(sparkle, false, 1, 0, 1);
        audio.playEffect(sparkle, false, 1, 0, 1);
        end = waitFor(raw, returnFx, 1.0);
    }

    std::ifstream in(raw, std::ios::binary);
    std::vector<std::int16_t> s(static_cast<std::size_t>(written(raw) / 2));
    in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));
    if (s.empty()) {
        std::fprintf(stderr, "glintvale-mix-check: nothing was recorded in %s\n", argv[2]);
        return 1;
    }
    const std::uintmax_t fxLength = static_cast<std::uintmax_t>(0.6 * kRate) * kFrameBytes;
    const Level launchMusic = measure(s, musicFrom, launchFx);
    const Level launchEffects = measure(s, launchFx, launchFx + fxLength);
    const Level launchTail = measure(s, launchFx, launchFxEnd);
    const Level returnMusic = measure(s, returnFrom, returnFx);
    const Level returnEffects = measure(s, returnFx, end);
    print("music at launch (volume 0.15)", launchMusic);
    print("tap + sparkle over it", launchTail);
    print("  their first 0.6 s", launchEffects);
    print("music after a return (volume 1.0)", returnMusic);
    print("tap + two sparkles over it", returnEffects);

    int failures = 0;
    for (const Level* l : {&launchMusic, &launchTail, &returnMusic, &returnEffects}) {
        if (l->clipped > 0)
            ++failures;
    }
    if (failures)
        std::printf("FAIL: samples clipped\n");
    // Piles of effects keep a decibel of headroom, so a louder pile than
    // measured here still does not clip.
    if (std::max(launchTail.peakDb, returnEffects.peakDb) > -1.0) {
        std::printf("FAIL: overlapping effects reach above -1 dBFS\n");
        ++failures;
    }
    // Heard under the effects: within 15 dB of their loudness at launch.
    const double under = launchEffects.rmsDb - launchMusic.rmsDb;
    std::printf("music under the effects at launch by %.1f dB\n", under);
    if (under > 15) {
        std::printf("FAIL: the music is lost under the effects at launch\n");
        ++failures;
    }
    if (launchMusic.rmsDb < -40) {
        std::printf("FAIL: the music at launch is too quiet to hear\n");
        ++failures;
    }
    if (returnMusic.rmsDb > -14) {
        std::printf("FAIL: the music after a return is too loud for a background\n");
        ++failures;
    }
    return failures ? 1 : 0;
}
