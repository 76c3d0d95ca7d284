/*
 * Loads a particle effect from a property list, steps it over time and draws it as textured quads.
 * create reads and checks the file into a ParticleConfig; applyConfig stores that, fetches the
 * texture and arms the emitter through resetSystem. While the node is entered, update emits, ages
 * and moves particles, and draw turns the live ones into quads. emit, particleWorldPosition and
 * draw share one convention, that positionType decides in which space a stored position lies, so a
 * change in one must be matched in the others.
 */
#include "engine/scene/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <type_traits>

#include "engine/assets/file_utils.h"
#include "engine/assets/plist.h"
#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {
namespace {

// A larger maxParticles is lowered to this, not refused: 9000 becomes 5000, while a value beyond
// kMaxMagnitude fails the whole file.
constexpr int kMaxParticlesCap = 5000;
// Every number of a particle file must be finite and within these bounds,
// far beyond any effect we make; counts are checked before they become ints.
constexpr double kMaxMagnitude = 1e6;
// Bounds the emission loop in update, which runs about rate times dt: at this rate a step of 0.1 s
// makes some 1000 emit calls.
constexpr double kMaxEmissionRate = 1e4;

bool inRange(const char* key, double v, double lo, double hi, std::string& error) {
    if (std::isfinite(v) && v >= lo && v <= hi)
        return true;
    error = std::string("\"") + key + "\" is out of range";
    return false;
}

// A missing key leaves out at its default and counts as success. All four numbers are checked
// before out is written, so a failure never leaves half a colour. Values outside 0 to 1 pass here;
// emit clamps them.
bool readColor(const PlistDict& d, const char* key, Color4F& out, std::string& error) {
    auto it = d.find(key);
    if (it == d.end())
        return true;
    const PlistArray* a = it->second.asArray();
    if (!a || a->size() != 4 ||
        !std::all_of(a->begin(), a->end(), [](auto& v) { return v.isNumber(); })) {
        error = std::string("\"") + key + "\" must be an array of 4 numbers";
        return false;
    }
    for (const auto& v : *a) {
        if (!inRange(key, v.asNumber(), -kMaxMagnitude, kMaxMagnitude, error))
            return false;
    }
    out = {static_cast<float>((*a)[0].asNumber()), static_cast<float>((*a)[1].asNumber()),
           static_cast<float>((*a)[2].asNumber()), static_cast<float>((*a)[3].asNumber())};
    return true;
}

}  // namespace

// Keys that are absent keep the value the field already has, so defaults come from the struct. On
// failure the fields read so far stay changed, which is why create parses into a local config and
// applies it only on success.
bool ParticleConfig::fromPlist(const PlistValue& root, std::string& error) {
    const PlistDict* d = root.asDict();
    if (!d) {
        error = "the root must be a <dict>";
        return false;
    }
    // Reads one optional number into an int or float field. The range check must come before the
    // cast, since converting a double that does not fit an int is undefined. Fractions are cut off
    // for ints: 12.9 gives 12.
    auto num = [&](const char* key, auto& field) -> bool {
        auto it = d->find(key);
        if (it == d->end())
            return true;
        if (!it->second.isNumber()) {
            error = std::string("\"") + key + "\" must be a number";
            return false;
        }
        const double v = it->second.asNumber();
        using Field = std::remove_reference_t<decltype(field)>;
        double lo = -kMaxMagnitude, hi = kMaxMagnitude;
        if constexpr (std::is_integral_v<Field>)
            lo = 0;
        if (std::string_view(key) == "emissionRate") {
            lo = 0;
            hi = kMaxEmissionRate;
        }
        if (!inRange(key, v, lo, hi, error))
            return false;
        field = static_cast<Field>(v);
        return true;
    };
    auto str = [&](const char* key, std::string& field) -> bool {
        auto it = d->find(key);
        if (it == d->end())
            return true;
        if (!it->second.asString()) {
            error = std::string("\"") + key + "\" must be a string";
            return false;
        }
        field = *it->second.asString();
        return true;
    };
    std::string shape = "point", position = "free";
    // The chain stops at the first key that fails, so error names that key and no later one
    // overwrites it.
    bool ok =
        str("texture", texture) && num("maxParticles", maxParticles) &&
        num("burstCount", burstCount) && num("emissionRate", emissionRate) &&
        num("duration", duration) && num("life", life) && num("lifeVariance", lifeVariance) &&
        str("emitterShape", shape) && num("sourceVarianceX", sourceVariance.x) &&
        num("sourceVarianceY", sourceVariance.y) && num("angle", angle) &&
        num("angleVariance", angleVariance) && num("speed", speed) &&
        num("speedVariance", speedVariance) && num("gravityX", gravity.x) &&
        num("gravityY", gravity.y) && num("startSize", startSize) &&
        num("startSizeVariance", startSizeVariance) && num("endSize", endSize) &&
        num("endSizeVariance", endSizeVariance) && num("startSpin", startSpin) &&
        num("startSpinVariance", startSpinVariance) && num("endSpin", endSpin) &&
        num("endSpinVariance", endSpinVariance) && readColor(*d, "startColor", startColor, error) &&
        readColor(*d, "startColorVariance", startColorVariance, error) &&
        readColor(*d, "endColor", endColor, error) &&
        readColor(*d, "endColorVariance", endColorVariance, error) && str("positionType", position);
    if (!ok)
        return false;
    if (auto it = d->find("blendAdditive"); it != d->end()) {
        if (!std::holds_alternative<bool>(it->second.value)) {
            error = "\"blendAdditive\" must be <true/> or <false/>";
            return false;
        }
        additive = std::get<bool>(it->second.value);
    }
    if (shape != "point" && shape != "box") {
        error = "\"emitterShape\" must be \"point\" or \"box\"";
        return false;
    }
    boxShape = shape == "box";
    if (position == "free") {
        positionType = PositionType::Free;
    } else if (position == "relative") {
        positionType = PositionType::Relative;
    } else if (position == "grouped") {
        positionType = PositionType::Grouped;
    } else {
        error = "\"positionType\" must be \"free\", \"relative\" or \"grouped\"";
        return false;
    }
    // An absent key and an empty string both end here, as texture is empty by default.
    if (texture.empty()) {
        error = "\"texture\" is missing";
        return false;
    }
    // maxParticles goes first because it is the upper bound for burstCount, and std::clamp needs a
    // bound not below 0. With maxParticles 50, a burstCount of 80 becomes 50.
    maxParticles = std::clamp(maxParticles, 0, kMaxParticlesCap);
    burstCount = std::clamp(burstCount, 0, maxParticles);
    life = std::max(0.0f, life);
    emissionRate = std::max(0.0f, emissionRate);
    return true;
}

// The seed is taken once per object. resetSystem does not reseed, so a restarted effect goes on
// with the random sequence instead of repeating it.
ParticleSystem::ParticleSystem() : rng_(Director::getInstance()->nextRandomSeed()) {}

// Gives a node even when the file fails. It then keeps the default config, with no burst and no
// rate, so it emits nothing even after resetSystem.
ParticleSystem* ParticleSystem::create(const std::string& file) {
    auto* p = new ParticleSystem();
    p->autorelease();
    p->file_ = file;
    auto bytes = FileUtils::getInstance().readFile(file);
    if (!bytes) {
        warnOnce("particle:" + file, "particle file not found: \"" + file + "\"");
        return p;
    }
    std::string error;
    auto root = parsePlist(std::string(bytes->begin(), bytes->end()), error);
    ParticleConfig config;
    if (!root || !config.fromPlist(*root, error)) {
        warnOnce("particle:" + file, "particle file \"" + file + "\" is malformed: " + error);
        return p;
    }
    p->applyConfig(config);
    return p;
}

// The config is used as given, without the limits fromPlist applies, so the caller must keep its
// counts at zero or above.
ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* p = new ParticleSystem();
    p->autorelease();
    p->applyConfig(config);
    return p;
}

// config_ must be set before resetSystem, which reads the limits and the burst from it. Without a
// texture the particles are still simulated, but draw returns early.
void ParticleSystem::applyConfig(const ParticleConfig& config) {
    config_ = config;
    texture_ = Director::getInstance()->getTextureCache()->addImage(config.texture);
    particles_.reserve(static_cast<std::size_t>(config.maxParticles));
    resetSystem();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    burstPending_ = false;
}

// Only arms the burst; the particles appear with the next update. A picture change is reported
// only if there were particles to remove.
void ParticleSystem::resetSystem() {
    if (!particles_.empty())
        pictureChanged();
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    active_ = config_.maxParticles > 0;
    burstPending_ = active_ && config_.burstCount > 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Particles are kept, so an effect that leaves and enters again continues where it stopped.
void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Uniform around base: 90 with variance 10 gives 80 to 100. A zero variance draws no random
// number, so changing a variance from or to zero shifts every later value of the sequence.
float ParticleSystem::spread(float base, float variance) {
    if (variance == 0)
        return base;
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    return base + variance * d(rng_);
}

void ParticleSystem::emit() {
    if (particles_.size() >= static_cast<std::size_t>(config_.maxParticles))
        return;
    Particle p{};
    const Vec2 offset{spread(0, config_.sourceVariance.x), spread(0, config_.sourceVariance.y)};
    // Free adds the offset along the world's axes, so the node's rotation and scale do not affect
    // it. Relative stores the parent's coordinates, Grouped the node's own. Stored positions are
    // not converted if the type changes later.
    switch (config_.positionType) {
        case PositionType::Free:
            p.pos = convertToWorldSpace(Vec2{}) + offset;
            break;
        case PositionType::Relative:
            p.pos = position_ + offset;
            break;
        case PositionType::Grouped:
            p.pos = offset;
            break;
    }
    // The floor keeps the divisions by life below finite, for a life of 0 or a variance that takes
    // it under 0.
    p.life = std::max(0.001f, spread(config_.life, config_.lifeVariance));
    const float angle = spread(config_.angle, config_.angleVariance) * 3.14159265f / 180.0f;
    const float speed = spread(config_.speed, config_.speedVariance);
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.size = std::max(0.0f, spread(config_.startSize, config_.startSizeVariance));
    // A negative endSize means the size stays as it started. Otherwise the change is per second:
    // from 16 to 4 over a life of 2 gives -6.
    const float endSize = config_.endSize < 0
                              ? p.size
                              : std::max(0.0f, spread(config_.endSize, config_.endSizeVariance));
    p.deltaSize = (endSize - p.size) / p.life;
    p.spin = spread(config_.startSpin, config_.startSpinVariance);
    p.deltaSpin = (spread(config_.endSpin, config_.endSpinVariance) - p.spin) / p.life;
    // Both ends are clamped before the difference is taken, so the channel runs evenly between two
    // valid values over the whole life.
    auto channel = [&](float s, float sv, float e, float ev, float& out, float& delta) {
        out = std::clamp(spread(s, sv), 0.0f, 1.0f);
        delta = (std::clamp(spread(e, ev), 0.0f, 1.0f) - out) / p.life;
    };
    const auto& sc = config_.startColor;
    const auto& scv = config_.startColorVariance;
    const auto& ec = config_.endColor;
    const auto& ecv = config_.endColorVariance;
    channel(sc.r, scv.r, ec.r, ecv.r, p.color.r, p.deltaColor.r);
    channel(sc.g, scv.g, ec.g, ecv.g, p.color.g, p.deltaColor.g);
    channel(sc.b, scv.b, ec.b, ecv.b, p.color.b, p.deltaColor.b);
    channel(sc.a, scv.a, ec.a, ecv.a, p.color.a, p.deltaColor.a);
    particles_.push_back(p);
    pictureChanged();
}

void ParticleSystem::update(float dt) {
    // Live particles move, fade and die every step; an emitter with none
    // (stopped, or between emissions) shows nothing new.
    if (!particles_.empty())
        pictureChanged();
    // Emission comes before the ageing loop, so new particles are already aged and moved by this
    // same dt.
    if (burstPending_) {
        burstPending_ = false;
        for (int i = 0; i < config_.burstCount; ++i) emit();
    }
    if (active_ && config_.emissionRate > 0) {
        const float every = 1.0f / config_.emissionRate;
        emitCounter_ += dt;
        // The remainder carries over to the next step: at rate 20, every is 0.05, so a dt of 0.12
        // emits twice and leaves about 0.02. The counter also falls when emit finds the system
        // full, so skipped particles are not made up later.
        while (emitCounter_ >= every) {
            emit();
            emitCounter_ -= every;
        }
    }
    elapsed_ += dt;
    // Tested after emission, so a duration of 0 still gets its burst in the first step. A negative
    // duration never ends.
    if (active_ && config_.duration >= 0 && elapsed_ >= config_.duration)
        stopSystem();

    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes their
            // order. The index stays put because the one moved in has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity is updated before position, so gravity already acts on this step's movement.
        p.vel = p.vel + config_.gravity * dt;
        p.pos = p.pos + p.vel * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.spin += p.deltaSpin * dt;
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        ++i;
    }
}

// An index out of range throws, through at().
Vec2 ParticleSystem::particleWorldPosition(std::size_t i) const {
    const Vec2 p = particles_.at(i).pos;
    switch (config_.positionType) {
        case PositionType::Free:
            return p;
        case PositionType::Relative:
            return getParent() ? getParent()->convertToWorldSpace(p) : p;
        case PositionType::Grouped:
            return convertToWorldSpace(p);
    }
    return p;
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld,
                          std::uint8_t opacity) {
    if (!texture_ || particles_.empty() || opacity == 0)
        return;
    AffineTransform space;
    switch (config_.positionType) {
        case PositionType::Free:
            space = AffineTransform::identity();
            break;
        case PositionType::Relative:
            // nodeToWorld is the parent's transform times the node's own, so multiplying by the
            // inverse of the latter leaves the parent's.
            space = nodeToWorld * getNodeToParentTransform().inverse();
            break;
        case PositionType::Grouped:
            space = nodeToWorld;
            break;
    }
    // The buffer is a member so that its memory is reused from frame to frame.
    quads_.resize(particles_.size());
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float half = p.size * 0.5f;
        const float rad = -p.spin * 3.14159265f / 180.0f;
        // c and s already include half the side. For size 16 and spin 0 they are 8 and 0, which
        // puts the corners 8 units from the centre on each axis. Only the centre goes through
        // space, so the node's scale and rotation do not change the square itself.
        const float c = std::cos(rad) * half, s = std::sin(rad) * half;
        const Vec2 center = space.apply(p.pos);
        const float a = std::clamp(p.color.a, 0.0f, 1.0f) * static_cast<float>(opacity) / 255.0f;
        const auto to8 = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
        };
        const std::uint32_t rgba =
            packPremultiplied({to8(p.color.r), to8(p.color.g), to8(p.color.b)}, to8(a));
        // Corners of a square of side size, rotated by spin.
        const Vec2 bl = center + Vec2{-c + s, -s - c}, br = center + Vec2{c + s, s - c};
        const Vec2 tl = center + Vec2{-c - s, -s + c}, tr = center + Vec2{c - s, s + c};
        // Corners go bottom-left, bottom-right, top-left, top-right, and the second texture
        // coordinate is 1 at the bottom edge.
        quads_[i].v[0] = {bl.x, bl.y, 0, 1, rgba};
        quads_[i].v[1] = {br.x, br.y, 1, 1, rgba};
        quads_[i].v[2] = {tl.x, tl.y, 0, 0, rgba};
        quads_[i].v[3] = {tr.x, tr.y, 1, 0, rgba};
    }
    renderer.drawQuads(*texture_, config_.additive ? BlendMode::Additive : BlendMode::Premultiplied,
                       quads_.data(), quads_.size());
}

}  // namespace engine
