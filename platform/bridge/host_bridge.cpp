/*
 * Keeps the bridge pointer that the whole game shares, where installing null puts the silent
 * bridge back so that hostBridge() can dereference it unchecked, and guards the recording bridge's
 * log with one mutex.
 */
#include "platform/bridge/host_bridge.h"

#include <algorithm>
#include <atomic>

#include "platform/bridge/native_callbacks.h"

namespace platform {
namespace {
NullHostBridge gSilent;
std::atomic<HostBridge*> gBridge{&gSilent};
}  // namespace

HostBridge& hostBridge() {
    return *gBridge.load();
}
void setHostBridge(HostBridge* bridge) {
    gBridge.store(bridge ? bridge : &gSilent);
}

void RecordingHostBridge::record(std::string call) {
    std::lock_guard lock(mutex_);
    // The copy must come before the move: the same text is both the entry and its kind.
    const std::string kind = call;
    calls_.add(std::move(call), kind);
}

std::vector<std::string> RecordingHostBridge::calls() const {
    std::lock_guard lock(mutex_);
    return calls_.recent();
}

std::size_t RecordingHostBridge::count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return calls_.count(call);
}

void RecordingHostBridge::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void DesktopHostBridge::promotionCall() {
    native::onExitPopupRequested();
}

}  // namespace platform
