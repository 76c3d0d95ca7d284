// glintvale-mix-check: plays the game's real sounds through the desktop
// audio (SDL2_mixer) into SDL's disk audio driver and measures the
// recording: the music alone at its launch and return volumes, and the
// effects that overlap in play (the tap and the sparkle of a finished task;
// two bursts and a tap at once, at 12 places in the music) over it. Prints
// the levels in dBFS and fails if any sample clips, a pile of effects
// passes -1 dBFS, or the music drowns under the effects at launch.
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mix.raw SDL_DISKAUDIODELAY=0
//   glintvale-mix-check ASSET_DIR mix.raw
//
// The driver writes as fast as the mixer makes sound. Every event (the
// music's start, the effects, the change of volume) is started from the
// mixer's own thread, between two of its chunks, once a set amount of
// sound has been made: so each run mixes the same effects over the same
// bars of the music, whatever the machine's speed or load, and the
// recording is the same every time.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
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

std::uintmax_t bytesOf(double seconds) {
    return static_cast<std::uintmax_t>(seconds * kRate) * kFrameBytes;
}

// Runs what it is given on the mixer's thread once `at` bytes have been
// mixed: SDL_mixer calls its post-mix hook after every chunk, with the
// device locked (SDL's lock may be taken again on the same thread), so
// what `play` starts begins with the next chunk, at byte `startedAt` of
// the recording.
struct Cue {
    std::atomic<std::uintmax_t> at{std::numeric_limits<std::uintmax_t>::max()};
    std::function<void()> play;
    std::uintmax_t mixed = 0;  // the mixer's thread only
    std::atomic<std::uintmax_t> startedAt{0};
    std::atomic<bool> done{false};
};

void SDLCALL afterEachChunk(void* cue, Uint8*, int len) {
    auto* c = static_cast<Cue*>(cue);
    c->mixed += static_cast<std::uintmax_t>(len);
    if (!c->done.load() && c->mixed >= c->at.load()) {
        c->play();
        c->startedAt.store(c->mixed);
        c->done.store(true);
    }
}

// Starts `play` once `at` bytes are mixed and waits until it has; gives
// the byte it started at.
std::uintmax_t cueAt(Cue& cue, std::uintmax_t at, std::function<void()> play) {
    cue.done.store(false);
    cue.play = std::move(play);
    cue.at.store(at);
    while (!cue.done.load()) SDL_Delay(1);
    cue.at.store(std::numeric_limits<std::uintmax_t>::max());
    return cue.startedAt.load();
}

// Waits until the driver has written `until` bytes.
void waitUntil(const fs::path& raw, std::uintmax_t until) {
    while (written(raw) < until) SDL_Delay(1);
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
    constexpr int kPiles = 12;
    constexpr double kPileSpacing = 1.37;
    std::uintmax_t piles[kPiles] = {};
    {
        platform::sdl::MixerAudio audio;
        if (!audio.openDevice()) {
            std::fprintf(stderr, "glintvale-mix-check: the disk audio driver did not open\n");
            return 1;
        }
        Cue cue;
        Mix_SetPostMix(afterEachChunk, &cue);
        // Launch: the music at its launch volume, then a task finished by a
        // tap (a tap and a sparkle at once).
        const std::uintmax_t musicStart = cueAt(cue, 0, [&] {
            audio.setBackgroundMusicVolume(0.15f);
            audio.playBackgroundMusic("BG.mp3", true);
        });
        musicFrom = musicStart + bytesOf(0.5);
        launchFx = cueAt(cue, musicFrom + bytesOf(3.0), [&] {
            audio.playEffect(tap, false, 1, 0, 1);
            audio.playEffect(sparkle, false, 1, 0, 1);
        });
        // Back from the background: the return volume, and the worst pile
        // the rooms make (two bursts at one point and a tap).
        launchFxEnd =
            cueAt(cue, launchFx + bytesOf(1.0), [&] { audio.setBackgroundMusicVolume(1.0f); });
        returnFrom = launchFxEnd + bytesOf(1.0);
        returnFx = returnFrom + bytesOf(3.0);
        // The pile lands on different bars of the music each time, and its
        // three sounds now together, now a chunk apart.
        for (int i = 0; i < kPiles; ++i) {
            const std::uintmax_t at = returnFx + bytesOf(kPileSpacing * i);
            piles[i] = cueAt(cue, at, [&] {
                audio.playEffect(tap, false, 1, 0, 1);
                audio.playEffect(sparkle, false, 1, 0, 1);
                if (i % 2 == 0)
                    audio.playEffect(sparkle, false, 1, 0, 1);
            });
            if (i % 2 == 1) {
                cueAt(cue, piles[i] + 1, [&] { audio.playEffect(sparkle, false, 1, 0, 1); });
            }
        }
        end = piles[kPiles - 1] + bytesOf(1.0);
        waitUntil(raw, end);
        Mix_SetPostMix(nullptr, nullptr);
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
    // The loudest of the piles, with every pile's clipped samples.
    Level returnEffects;
    int pilesClipped = 0;
    for (const std::uintmax_t from : piles) {
        const Level l = measure(s, from, from + bytesOf(1.0));
        pilesClipped += l.clipped;
        if (l.peakDb > returnEffects.peakDb)
            returnEffects = l;
    }
    returnEffects.clipped = pilesClipped;
    print("music at launch (volume 0.15)", launchMusic);
    print("tap + sparkle over it", launchTail);
    print("  their first 0.6 s", launchEffects);
    print("music after a return (volume 1.0)", returnMusic);
    print("tap + two sparkles over it, loudest of 12", returnEffects);

    int failures = 0;
    for (const Level* l :
         {&launchMusic, &launchTail, &returnMusic, static_cast<const Level*>(&returnEffects)}) {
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
