// Particle effect loaded from a ".plist" property list in our key set
// (documented in docs/content-pipeline.md): a burst and/or a steady rate of
// textured particles with life, speed, angle, gravity, size, spin and colour
// over life. Particles can stay where they were emitted in the world
// ("free"), follow the emitter's parent ("relative") or move with the
// emitter ("grouped").
//
// A missing or malformed file is reported once with its name; the effect is
// then empty and the screen goes on. Random numbers come from a seed the
// director hands out, so a run replays the same.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/render/renderer.h"
#include "engine/scene/node.h"

namespace engine {

struct PlistValue;

struct ParticleConfig {
    enum class PositionType { Free, Relative, Grouped };
    std::string texture;
    int maxParticles = 100;
    int burstCount = 0;
    float emissionRate = 0;
    float duration = -1;  // -1: continuous
    float life = 1, lifeVariance = 0;
    bool boxShape = false;
    Vec2 sourceVariance;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    float startSize = 16, startSizeVariance = 0, endSize = -1, endSizeVariance = 0;
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    PositionType positionType = PositionType::Free;
    bool additive = false;

    // Reads a parsed property list; false with a reason on a wrong shape.
    bool fromPlist(const PlistValue& root, std::string& error);
};

class ParticleSystem : public Node {
  public:
    using PositionType = ParticleConfig::PositionType;

    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    const char* typeName() const override { return "ParticleSystem"; }

    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts over: clears particles and emits again as the file says.
    void resetSystem();
    bool isActive() const { return active_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    const std::string& getFileName() const { return file_; }
    const ParticleConfig& getConfig() const { return config_; }
    void setPositionType(PositionType type) { config_.positionType = type; }
    PositionType getPositionType() const { return config_.positionType; }
    // Where particle i is, in world (design) coordinates.
    Vec2 particleWorldPosition(std::size_t i) const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld,
              std::uint8_t opacity) override;

  protected:
    ParticleSystem();

  private:
    struct Particle {
        Vec2 pos;  // in the space the position type says
        Vec2 vel;
        float life, size, deltaSize, spin, deltaSpin;
        Color4F color, deltaColor;
    };
    void applyConfig(const ParticleConfig& config);
    void emit();
    float spread(float base, float variance);

    ParticleConfig config_;
    std::string file_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    std::vector<Quad> quads_;
    bool active_ = false;
    bool burstPending_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    std::minstd_rand rng_;
};

}  // namespace engine
