#include "platform/sdl/leak_check_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>
#endif

namespace platform::sdl {

void keepGlDriverLoadedForLeakChecks() {
#if defined(__SANITIZE_ADDRESS__)
    // Whatever GL, EGL, DRI or LLVM library is mapped now is the driver.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const bool driver =
            path.find("/dri/") != std::string::npos || path.find("libEGL") != std::string::npos ||
            path.find("libGL") != std::string::npos || path.find("libglapi") != std::string::npos ||
            path.find("libgallium") != std::string::npos ||
            path.find("libLLVM") != std::string::npos;
        if (!driver)
            continue;
        // RTLD_NOLOAD: only marks an already loaded library as never unloaded.
        if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(h);
    }
#endif
}

}  // namespace platform::sdl
