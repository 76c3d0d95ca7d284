// An input script (a replay or a bug report): parsed; what parses prints
// back to lines that parse to the same events; and it is played on the
// headless runtime over an empty screen for up to ten seconds of frames.
#include <algorithm>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto script = platform::parseInputScript(text, error);
    if (!script)
        return 0;
    std::string printed;
    for (const auto& e : script->events) printed += platform::formatInputEvent(e) + "\n";
    auto again = platform::parseInputScript(printed, error);
    if (!again || again->events.size() != script->events.size())
        std::abort();
    std::string reprinted;
    for (const auto& e : again->events) reprinted += platform::formatInputEvent(e) + "\n";
    if (reprinted != printed)
        std::abort();

    auto& s = fuzzing::stage();
    s.freshScene();
    s.runtime().play(*script);
    const std::uint64_t last = script->events.empty() ? 0 : script->events.back().frame;
    s.step(static_cast<int>(std::min<std::uint64_t>(last + 1, 600)));
    // Whatever was left unplayed is dropped with the next script.
    s.runtime().play({});
    return 0;
}
