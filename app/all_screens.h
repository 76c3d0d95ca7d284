// Every screen of the game by its class name, for what visits them all in
// turn (the memory bench, the headless checks): a new room or close-up is
// one more line in all_screens.cpp.
#pragma once

#include <span>

namespace engine {
class Scene;
}

struct ScreenFactory {
    const char* name;  // the screen's typeName()
    engine::Scene* (*create)();
};

std::span<const ScreenFactory> allScreens();
