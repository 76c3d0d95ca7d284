// Screens switch by name, never by class: a screen asks for "room
// selection" or "the garden" and does not include the screen it opens.
// The program's one table (app/all_screens.cpp) gives each name its
// factory, and the settings panel every room carries its maker; the table
// is installed once, before the first screen is made.
//
//     toolkit::goTo(toolkit::ScreenId::RoomSelection);
//     toolkit::celebrateAndMoveOn(this, toolkit::ScreenId::RoomSelection);
//
// Inside one room family a hub still opens its own close-ups by class
// (and they return to it), as they share the family's folder.
#pragma once

#include <span>

namespace engine {
class Scene;
}

namespace toolkit {

class SettingsOverlay;

enum class ScreenId {
    MainScreen,
    RoomSelection,
    LivingRoom,
    Bedroom,
    Bathroom,
    BathtubCloseUp,
    ToiletCloseUp,
    WashbasinCloseUp,
    Kitchen,
    KitchenCloseUp,
    Garden,
    FlowerPotCloseUp,
};

struct ScreenFactory {
    ScreenId id;
    const char* name;  // the screen's typeName()
    engine::Scene* (*create)();
};

struct ScreenTable {
    std::span<const ScreenFactory> screens;
    // The settings button and leave-room popup a room carries.
    SettingsOverlay* (*settingsPanel)() = nullptr;
};

// Replaces what an earlier call installed. The table must outlive its use.
void installScreens(const ScreenTable& table);

// A new scene of the named screen; null (said once) if the table has none.
engine::Scene* makeScreen(ScreenId id);
// Replaces the running scene with a new scene of `id`; nothing without one.
void goTo(ScreenId id);
// A new settings panel for a room; null if none is installed.
SettingsOverlay* makeSettingsPanel();

}  // namespace toolkit
