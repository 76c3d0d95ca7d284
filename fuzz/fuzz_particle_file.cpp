// A particle file as the game loads one by name: parsed, checked, then run
// and drawn for a second of frames.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& s = fuzzing::stage();
    engine::Scene* scene = s.freshScene();
    s.writeScratch("fuzz.plist", data, size);
    s.useScratchAssets();
    engine::ParticleSystem* loaded = engine::ParticleSystem::create("fuzz.plist");
    scene->addChild(loaded);
    s.useGameAssets();
    // The same effect again with the texture it names looked up among the
    // game's own pictures, so the particles have something to draw.
    if (!loaded->getConfig().texture.empty()) {
        engine::ParticleSystem* p = engine::ParticleSystem::createWithConfig(loaded->getConfig());
        p->setPosition(384, 512);
        scene->addChild(p);
        s.step(60);
        p->stopSystem();
        p->resetSystem();
    }
    s.step(2);
    return 0;
}
