/*
 * Looks up screens in one installed table, so installScreens() must run before the rest;
 * makeScreen() finds a factory by id, and goTo() hands the new scene to the director.
 */
#include "toolkit/navigation.h"

#include <string>

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace toolkit {

namespace {
// Installed at start and read on the engine thread only.
ScreenTable installed;
}  // namespace

void installScreens(const ScreenTable& table) {
    // Copies the span but not the factories it points to, so that array must stay alive.
    installed = table;
}

engine::Scene* makeScreen(ScreenId id) {
    for (const ScreenFactory& screen : installed.screens) {
        if (screen.id == id)
            return screen.create();
    }
    const std::string key = "screen id " + std::to_string(static_cast<int>(id));
    engine::warnOnce(key, "no screen is installed for " + key);
    return nullptr;
}

void goTo(ScreenId id) {
    engine::Director::getInstance()->replaceScene(makeScreen(id));
}

SettingsOverlay* makeSettingsPanel() {
    return installed.settingsPanel ? installed.settingsPanel() : nullptr;
}

}  // namespace toolkit
