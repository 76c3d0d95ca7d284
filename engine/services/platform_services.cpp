#include "engine/services/platform_services.h"

#include <chrono>
#include <random>

// Emscripten declares getrandom but has none; the web overrides this anyway.
#if __has_include(<sys/random.h>) && !defined(__EMSCRIPTEN__)
#include <sys/random.h>
#define GLINTVALE_HAS_GETRANDOM 1
#endif

namespace engine {

std::uint64_t PlatformServices::randomSeed() {
#ifdef GLINTVALE_HAS_GETRANDOM
    std::uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed))
        return seed;
#endif
    try {
        std::random_device device;
        return static_cast<std::uint64_t>(device()) << 32 ^ device();
    } catch (const std::exception&) {
        // No random device at all: the clock still differs between launches.
        return static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
}

}  // namespace engine
