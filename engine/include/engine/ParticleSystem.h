#pragma once
// A particle emitter read from the common particle property-list format (gravity and radial
// modes, colours, sizes, life, blend functions, a texture file or embedded image data).
// Simulated in the engine (deterministic with the shared random generator); drawn as quads.
// Particles are born at the emitter's position (plus the source position variance): the
// sourcePosition keys of editor exports hold the editor's canvas spot and are not used.

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class PositionType {
        Free,      ///< live particles stay where they were born in the world
        Relative,  ///< live particles move with the emitter's parent
        Grouped,   ///< live particles move with the emitter
    };
    enum class Mode { Gravity, Radius };

    /// From a particle file resolved through the search folders. Each file is read and parsed
    /// once (again after the search folders change, forgetParsedFiles or Runtime::reset), and
    /// its picture found or decoded once: making an emitter for a tap asks nothing of the file
    /// system. A missing or damaged file or picture gives an emitter that emits nothing (or
    /// draws nothing), and one log line naming it however many emitters are made from it.
    /// Values that are not finite numbers read as absent, and at most 10000 particles live at
    /// once (a file asking for more is logged, and still emits at its own rate).
    static ParticleSystem* create(const std::string& file);
    bool initWithFile(const std::string& file);
    /// Forgets every file read so far: the next emitter made from one reads it again.
    static void forgetParsedFiles();

    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    /// Removes itself from its parent once it has finished and no particle is alive.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    /// Stops emitting; live particles finish their lives.
    void stopSystem();
    void resetSystem();
    bool isActive() const { return active_; }
    std::size_t particleCount() const { return particles_.size(); }
    std::size_t totalEmitted() const { return emitted_; }
    std::size_t maxParticles() const { return max_; }
    float emissionRate() const { return rate_; }

    void update(float dt) override;
    void onEnter() override;
    void draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) override;

protected:
    template <class T, class... Args>
    friend T* make(Args&&... args);
    ParticleSystem() = default;

public:
    /// One particle's state (public for tests).
    struct Particle {
        Vec2 pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    /// The emitter's settings as read from the file.
    struct Config {
        Mode mode = Mode::Gravity;
        std::size_t maxParticles = 0;
        float duration = -1, life = 0, lifeVar = 0, angle = 0, angleVar = 0;
        Vec2 sourcePosVar;
        float startSize = 0, startSizeVar = 0, endSize = -1, endSizeVar = 0;
        float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
        Color4F startColor, startColorVar, endColor, endColorVar;
        BlendMode blend = BlendMode::Normal;
        Vec2 gravity;
        float speed = 0, speedVar = 0, radialAccel = 0, radialAccelVar = 0, tangentialAccel = 0,
              tangentialAccelVar = 0;
        float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0, rotatePerSecond = 0,
              rotatePerSecondVar = 0;
    };
    const Config& config() const { return config_; }
    const std::vector<Particle>& particles() const { return particles_; }

private:
    /// Adds one particle born at origin (in the space of the position type).
    void emit(Vec2 origin);
    float firstDue() const;

    Config config_;
    Ptr<Texture> texture_;
    std::vector<Particle> particles_;
    PositionType positionType_ = PositionType::Free;
    bool autoRemove_ = false;
    bool active_ = true;
    float duration_ = -1;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    float rate_ = 0;
    std::size_t max_ = 0;
    std::size_t emitted_ = 0;
};

}  // namespace engine
