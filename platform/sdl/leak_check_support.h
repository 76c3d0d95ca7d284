// Sanitizer builds only: what the leak check at exit needs to work with the
// GL driver loaded.
//
// The driver is unloaded when SDL shuts video down, so LeakSanitizer's
// report at exit would show the driver's own small allocations as
// "<unknown module>", which no suppression can name. Pinning the driver's
// libraries (RTLD_NODELETE) keeps their names in the report, so
// tests/desktop/lsan.supp can suppress them while our code stays checked.
//
// The same object also sets the sanitizer's built-in options (see the .cpp):
// every program that draws with GL calls the function below, so every such
// program gets them, run by ctest or by hand.
#pragma once

namespace platform::sdl {

// Call with a GL context current; does nothing outside sanitizer builds.
void keepGlDriverLoadedForLeakChecks();

}  // namespace platform::sdl
