// What a live host (desktop window, browser) hands the director, and the
// taking back of it when the host goes: the director and its last scene
// may outlive the host, but must not keep pointers to its services.
#pragma once

namespace engine {
class AudioEngine;
class KeyValueStore;
class PlatformServices;
class Renderer;
}  // namespace engine

namespace platform {

// Clears each of the director's services that is still the given one.
void detachHostServices(engine::Renderer* renderer, engine::AudioEngine* audio,
                        engine::KeyValueStore* store, engine::PlatformServices* services);

}  // namespace platform
