/*
 * Gives the fuzz targets one engine that is reused from input to input. A target that loads by
 * name takes a fresh scene, writes its bytes into the scratch folder, switches the asset root
 * there and steps some frames. The asset root stays where the last call put it, so each input has
 * to choose again.
 */
#include "fuzz/fuzz_support.h"

#include "engine/assets/file_utils.h"

#include <unistd.h>

#include <fstream>

namespace fuzzing {

Stage::Stage() {
    // Only failures matter here; one warning per damaged input is noise.
    engine::setWarningsPrinted(false);
    // The process id keeps fuzzers running side by side out of each other's files.
    scratch_ =
        std::filesystem::temp_directory_path() / ("glintvale-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch_);
    platform::HeadlessOptions o;
    o.assetDir = GLINTVALE_FUZZ_ASSET_DIR;
    runtime_ = std::make_unique<platform::HeadlessRuntime>(o);
    freshScene();
}

Stage::~Stage() {
    runtime_.reset();
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
}

engine::Scene* Stage::freshScene() {
    engine::Scene* scene = engine::Scene::create();
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene())
        d->replaceScene(scene);
    else
        d->runWithScene(scene);
    runtime_->frame();  // the old scene goes at the end of a frame
    engine::resetWarnings();
    return scene;
}

void Stage::step(int frames) {
    runtime_->runFrames(static_cast<std::uint64_t>(frames));
}

void Stage::writeScratch(const std::string& name, const std::uint8_t* data, std::size_t size) {
    // The temporary stream closes at the end of the statement, so a loader can open the finished
    // file next.
    std::ofstream(scratch_ / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Stage::useScratchAssets() {
    engine::FileUtils::getInstance().setAssetRoot(scratch_);
}

void Stage::useGameAssets() {
    engine::FileUtils::getInstance().setAssetRoot(GLINTVALE_FUZZ_ASSET_DIR);
}

Stage& stage() {
    static Stage s;
    return s;
}

}  // namespace fuzzing
