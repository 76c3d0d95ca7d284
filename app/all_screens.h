// Every screen of the game by its name: the one table from a screen's id to
// its factory, which screens reach through toolkit/navigation.h, and which
// what visits them all in turn (the memory bench, the headless checks)
// reads too. A new room or close-up is one more line in all_screens.cpp.
#pragma once

#include <span>

#include "toolkit/navigation.h"

using toolkit::ScreenFactory;

std::span<const ScreenFactory> allScreens();

// Hands the table and the settings panel's maker to the screens' navigation.
void installAllScreens();
