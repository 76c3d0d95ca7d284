// Shared by the fuzz targets: an engine on the headless runtime with an
// empty scene, and a scratch asset folder for loaders that read by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "platform/headless/headless_runtime.h"

namespace fuzzing {

class Stage {
  public:
    // Assets come from `assetDir`; `scratch` is a private folder for files
    // written per input.
    Stage();
    ~Stage();
    // A fresh empty running scene (the previous one is freed).
    engine::Scene* freshScene();
    void step(int frames);
    // Writes `data` to `name` in the scratch folder and points the asset
    // root at it.
    void writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size);
    void useScratchAssets();
    void useGameAssets();
    const std::filesystem::path& scratch() const { return scratch_; }
    platform::HeadlessRuntime& runtime() { return *runtime_; }

  private:
    std::filesystem::path scratch_;
    std::unique_ptr<platform::HeadlessRuntime> runtime_;
};

// One stage for the whole fuzzing process, made on first use.
Stage& stage();

}  // namespace fuzzing
