// The settings file: read at start, its keys read back, written again and
// read once more. A damaged file reads as defaults; what is written must
// read back the same.
#include <cstdlib>

#include "engine/services/key_value_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& s = fuzzing::stage();
    engine::resetWarnings();
    const auto file = s.scratch() / "settings.kv";
    s.writeScratch("settings.kv", data, size);
    engine::KeyValueStore store(file);
    const bool hint = store.getBoolForKey("isRequestedHint", false);
    const int total = store.getIntegerForKey("totalHint", 3);
    const float ratio = store.getFloatForKey("adScaleRatio", 1.0f);
    store.setIntegerForKey("totalHint", total + (total < 1000000 ? 1 : 0));
    if (!store.flush())
        std::abort();
    engine::KeyValueStore again(file);
    if (again.getBoolForKey("isRequestedHint", false) != hint ||
        again.getIntegerForKey("totalHint", 3) != total + (total < 1000000 ? 1 : 0))
        std::abort();
    const float back = again.getFloatForKey("adScaleRatio", 1.0f);
    if (!(back == ratio || (back != back && ratio != ratio)))
        std::abort();
    return 0;
}
