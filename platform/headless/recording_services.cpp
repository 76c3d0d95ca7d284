/*
 * Keeps the latest state and a log of what the game asked of its audio and platform services,
 * without playing or opening anything. Each class guards its fields with its own mutex, which is
 * not recursive, so a method holding it must not call another one that locks. Getters return
 * copies, so a caller can read the result while other threads go on recording.
 */
#include "platform/headless/recording_services.h"

#include <algorithm>

#include "engine/assets/file_utils.h"
#include "engine/base/log.h"

namespace platform {

void RecordingAudio::checkExists(const std::string& file) const {
    // A real backend would fail to open it: say so the same way.
    if (!engine::FileUtils::getInstance().exists(file)) {
        engine::warnOnce("sound:" + file, "sound not found: \"" + file + "\"");
    }
}

void RecordingAudio::playBackgroundMusic(const std::string& file, bool loop) {
    // Runs before the lock is taken, so the file lookup and its warning do not hold up other
    // threads; a missing file is recorded all the same.
    checkExists(file);
    std::lock_guard lock(mutex_);
    music_ = file;
    loop_ = loop;
    paused_ = false;
    ++starts_;
}
void RecordingAudio::pauseBackgroundMusic() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}
void RecordingAudio::resumeBackgroundMusic() {
    std::lock_guard lock(mutex_);
    paused_ = false;
}
void RecordingAudio::stopBackgroundMusic() {
    std::lock_guard lock(mutex_);
    // An empty name marks stopped music; the loop flag, pause flag and start count stay as they
    // were.
    music_.clear();
}
void RecordingAudio::setBackgroundMusicVolume(float volume) {
    std::lock_guard lock(mutex_);
    // A request of 1.5 is kept as 1 and -0.2 as 0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}
float RecordingAudio::getBackgroundMusicVolume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}
unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    checkExists(file);
    std::lock_guard lock(mutex_);
    effects_.add({file, loop, pitch, pan, gain}, file);
    // The id is the log's total read under the same lock as the add, so no other thread's effect
    // slips in between.
    return static_cast<unsigned>(effects_.total());
}
std::string RecordingAudio::musicFile() const {
    std::lock_guard lock(mutex_);
    return music_;
}
bool RecordingAudio::musicLooping() const {
    std::lock_guard lock(mutex_);
    return loop_;
}
bool RecordingAudio::musicPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}
int RecordingAudio::musicStarts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}
std::vector<SoundEvent> RecordingAudio::effects() const {
    std::lock_guard lock(mutex_);
    return effects_.recent();
}
std::size_t RecordingAudio::effectCount(const std::string& file) const {
    std::lock_guard lock(mutex_);
    return effects_.count(file);
}
void RecordingAudio::clearEffects() {
    std::lock_guard lock(mutex_);
    effects_.clear();
}

bool RecordingPlatformServices::openURL(const std::string& url) {
    std::lock_guard lock(mutex_);
    urls_.add(url, url);
    return true;
}
void RecordingPlatformServices::showMessageBox(const std::string& message,
                                               const std::string& title) {
    std::lock_guard lock(mutex_);
    boxes_.emplace_back(message, title);
}
void RecordingPlatformServices::requestExit(int status) {
    std::lock_guard lock(mutex_);
    // A later request replaces the earlier status.
    exit_ = status;
}
std::uint64_t RecordingPlatformServices::randomSeed() {
    std::lock_guard lock(mutex_);
    // The source runs with the lock held, so it must not call back into this object or it would
    // deadlock.
    return seeds_ ? seeds_() : PlatformServices::randomSeed();
}
void RecordingPlatformServices::setRandomSeeds(std::function<std::uint64_t()> source) {
    std::lock_guard lock(mutex_);
    seeds_ = std::move(source);
}
std::vector<std::string> RecordingPlatformServices::openedUrls() const {
    std::lock_guard lock(mutex_);
    return urls_.recent();
}
std::vector<std::pair<std::string, std::string>> RecordingPlatformServices::messageBoxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}
std::optional<int> RecordingPlatformServices::exitStatus() const {
    std::lock_guard lock(mutex_);
    return exit_;
}

}  // namespace platform
