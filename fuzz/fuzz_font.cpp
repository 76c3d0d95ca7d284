// A font as a label loads it by name, then the label laid out in a box and
// drawn, which rasterises every glyph of its text.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& s = fuzzing::stage();
    engine::Scene* scene = s.freshScene();
    s.writeScratch("fuzz.ttf", data, size);
    s.useScratchAssets();
    engine::Label* label = engine::Label::createWithTTF(
        "All Changes Will Be Lost, Do you Want to Exit? \xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82",
        "fuzz.ttf", 50, {650, 300}, engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    engine::Label* natural = engine::Label::createWithTTF("Wg\nlo", "fuzz.ttf", 20);
    scene->addChild(label);
    scene->addChild(natural);
    s.step(1);
    label->setString("0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    s.step(1);
    return 0;
}
