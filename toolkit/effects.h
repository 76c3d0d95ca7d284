// The three helpers every screen uses to place sprites, fire a one-shot
// particle burst with its sparkle sound, and give the standard tap sound.
// They keep no state.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "toolkit/navigation.h"

// A sprite from the image file `name` at `position`, scaled, added to
// `parent` at z-order z. Every caller passes fromFile = true.
engine::Sprite* createSprite(bool fromFile, engine::Node* parent, const std::string& name,
                             engine::Vec2 position, float scale, int z);

// Plays the sparkle sound and adds the effect of `file` to `parent` at
// `position`, z-order z. The finished effect stays until the screen goes.
engine::ParticleSystem* addParticle(const std::string& file, engine::Node* parent,
                                    engine::Vec2 position, int z);

// The standard tap sound.
void TapSound();

namespace toolkit {
// A finished screen: confetti ("ViewCompleted.plist") bursts over the top
// of `screen` at (384, 1024), z-order 100, and 2 s later `next()` replaces
// the running scene.
void celebrateAndMoveOn(engine::Node* screen, std::function<engine::Scene*()> next);
// The same, moving on to the screen named `next`.
void celebrateAndMoveOn(engine::Node* screen, ScreenId next);

// Every effect in the game plays once, at pitch 1, centred, full gain; the
// music switch does not silence effects.
void playSoundEffect(const std::string& file);

// The smallest touch area a small child's finger finds reliably, in design
// units on the glass (after the room layer's squash), both ways.
inline constexpr float kFingerSize = 64;
// `box`, a rectangle of `layer`'s own coordinates, grown about its centre
// until it is at least kFingerSize on the glass in both directions; a box
// already that big is returned as it is. The picture is not touched.
engine::Rect fingerSized(const engine::Node* layer, engine::Rect box);
// Where a touch takes a sprite: its hit box, grown to finger size.
engine::Rect touchArea(const engine::Node* sprite);
}  // namespace toolkit
