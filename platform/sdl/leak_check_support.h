// Sanitizer builds only: the GL driver is unloaded when SDL shuts video
// down, so LeakSanitizer's report at exit shows the driver's own small
// allocations as "<unknown module>", which no suppression can name. Pinning
// the driver's libraries (RTLD_NODELETE) keeps their names in the report, so
// tests/desktop/lsan.supp can suppress them while our code stays checked.
#pragma once

namespace platform::sdl {

// Call with a GL context current; does nothing outside sanitizer builds.
void keepGlDriverLoadedForLeakChecks();

}  // namespace platform::sdl
