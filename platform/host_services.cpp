/*
 * Takes a departing host's services back from the director, comparing pointers first so that
 * services set since by another host stay in place.
 */
#include "platform/host_services.h"

#include "engine/director/director.h"

namespace platform {

void detachHostServices(engine::Renderer* renderer, engine::AudioEngine* audio,
                        engine::KeyValueStore* store, engine::PlatformServices* services) {
    // Looks the director up without creating one just to clear it.
    auto* director = engine::Director::getInstanceIfExists();
    if (!director)
        return;
    if (director->getRenderer() == renderer)
        director->setRenderer(nullptr);
    if (director->getAudio() == audio)
        director->setAudio(nullptr);
    if (director->getKeyValueStore() == store)
        director->setKeyValueStore(nullptr);
    if (director->getPlatformServices() == services)
        director->setPlatformServices(nullptr);
}

}  // namespace platform
