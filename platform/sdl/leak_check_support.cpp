#include "platform/sdl/leak_check_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime (GCC 12's and LLVM's before 17) guesses the size of
// a dynamic TLS block from where the block lies: one that starts 16 bytes
// into a page is taken for an old glibc layout, and the two words before it
// are read as its start and size. Since glibc 2.25 those blocks come from
// malloc, so the guess hits whenever the allocator happens to place one
// there. The GL driver's LLVM keeps a thread_local (its time-trace profiler)
// that the main thread touches when it compiles a shader, so about one
// layout in a hundred - changed by the GL thread count, the length of the
// checkout's path, the environment - left a bogus range in the main thread's
// record, and the leak check at exit crashed scanning it ("Tracer caught
// signal 11"). With the guess off, dynamic TLS is still found and scanned
// as the heap block it is (reached from the thread's static TLS), so leaks
// are still found and nothing is reported that is not leaked. ASAN_OPTIONS
// set by hand still override this.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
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
