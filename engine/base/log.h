// Engine diagnostics. Everything goes to stderr with a level prefix; a
// message about a named file is said once per name, so a missing image used
// by forty sprites produces one line, not forty.
#pragma once

#include <string>

namespace engine {

void logInfo(const std::string& message);
void logWarning(const std::string& message);
// Warns about `name` once per process (per key); returns true if it warned.
bool warnOnce(const std::string& key, const std::string& message);
// Forget which warnings were given (tests start from a clean slate).
void resetWarnings();
// Warnings are still counted but not printed (fuzzing feeds millions of
// damaged files, each rightly reported).
void setWarningsPrinted(bool printed);
// Number of warnings logged since the last reset (tests check "reported once").
int warningCount();

// printf-style formatting into a std::string ("Level_%d.png").
std::string stringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
