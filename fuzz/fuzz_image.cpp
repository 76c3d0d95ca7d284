// The texture cache's image path: a file by name, decoded, premultiplied,
// cached, drawn as a sprite, then forgotten when the sprite goes.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& s = fuzzing::stage();
    engine::Scene* scene = s.freshScene();
    s.writeScratch("fuzz.png", data, size);
    s.useScratchAssets();
    engine::Sprite* sprite = engine::Sprite::create("fuzz.png");
    scene->addChild(sprite);
    s.step(1);
    scene->removeChild(sprite);
    s.step(1);
    return 0;
}
