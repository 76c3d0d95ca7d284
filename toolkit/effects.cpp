/*
 * Gives screens their common sounds, sprites, particles, timed scene change and finger-sized touch
 * areas. Sound goes through the director's audio service, and adding particles always plays a
 * sparkle, so a celebration is heard without a separate call. DragTool relies on the touch areas
 * to decide a pick-up.
 */
#include "toolkit/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/services/audio.h"

namespace toolkit {
void playSoundEffect(const std::string& file) {
    engine::Director::getInstance()->getAudio()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void celebrateAndMoveOn(engine::Node* screen, std::function<engine::Scene*()> next) {
    addParticle("ViewCompleted.plist", screen, {384, 1024}, 100);
    // The next scene is built only when the 2 s are over, not while the particles play.
    screen->runAction(engine::Sequence::create(
        {engine::DelayTime::create(2.0f), engine::CallFunc::create([next = std::move(next)] {
             engine::Director::getInstance()->replaceScene(next());
         })}));
}

void celebrateAndMoveOn(engine::Node* screen, ScreenId next) {
    celebrateAndMoveOn(screen, [next] { return makeScreen(next); });
}

// Grows a box about its centre and never shrinks it. Where one unit covers 0.8 on the glass, a
// finger size of 80 would need 80 / 0.8 = 100 units.
engine::Rect fingerSized(const engine::Node* layer, engine::Rect box) {
    // How much one unit of the layer is on the glass, each way.
    float perX = 1;
    float perY = 1;
    if (layer) {
        const engine::Vec2 o = layer->convertToWorldSpace({0, 0});
        const engine::Vec2 x = layer->convertToWorldSpace({1, 0});
        const engine::Vec2 y = layer->convertToWorldSpace({0, 1});
        // Differences cancel the layer's position, abs copes with a mirrored layer, and the floor
        // avoids dividing by zero when its scale is 0.
        perX = std::max(std::abs(x.x - o.x), 1e-3f);
        perY = std::max(std::abs(y.y - o.y), 1e-3f);
    }
    const float width = std::max(box.size.width, kFingerSize / perX);
    const float height = std::max(box.size.height, kFingerSize / perY);
    return {box.getMidX() - width / 2, box.getMidY() - height / 2, width, height};
}

// The result is in the parent's coordinates, so the touch tested against it must be too.
engine::Rect touchArea(const engine::Node* sprite) {
    return fingerSized(sprite->getParent(), sprite->getBoundingBox());
}
}  // namespace toolkit

// With a null parent z goes unused, and the caller has to add the sprite to a node itself.
engine::Sprite* createSprite(bool /*fromFile*/, engine::Node* parent, const std::string& name,
                             engine::Vec2 position, float scale, int z) {
    engine::Sprite* sprite = engine::Sprite::create(name);
    sprite->setPosition(position);
    sprite->setScale(scale);
    if (parent)
        parent->addChild(sprite, z);
    return sprite;
}

engine::ParticleSystem* addParticle(const std::string& file, engine::Node* parent,
                                    engine::Vec2 position, int z) {
    toolkit::playSoundEffect("particles_sparkle_small 2.mp3");
    engine::ParticleSystem* effect = engine::ParticleSystem::create(file);
    effect->setPosition(position);
    if (parent)
        parent->addChild(effect, z);
    return effect;
}

void TapSound() {
    toolkit::playSoundEffect("Tap.mp3");
}
