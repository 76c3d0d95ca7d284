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
    calls_.push_back(std::move(call));
}

std::vector<std::string> RecordingHostBridge::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::size_t RecordingHostBridge::count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
}

void RecordingHostBridge::clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void DesktopHostBridge::promotionCall() {
    native::onExitPopupRequested();
}

}  // namespace platform
