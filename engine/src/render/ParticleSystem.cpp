#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "EmbeddedImage.h"
#include "ParticleFiles.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Plist.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Runtime.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "particles";
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

// GL blend factors as particle files give them.
constexpr float kOne = 1;

// A file may ask for any number of particles; beyond this it buys no effect, only a stall and
// exhausted memory.
constexpr float kMostParticles = 10000;

float spread() {
    return Random::real(-1.0f, 1.0f);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Color4F readColor(const PlistValue& d, const std::string& prefix) {
    return {d[prefix + "Red"].asFloat(), d[prefix + "Green"].asFloat(), d[prefix + "Blue"].asFloat(),
            d[prefix + "Alpha"].asFloat()};
}

Color4F drawColor(const Color4F& base, const Color4F& var) {
    return {clamp01(base.r + var.r * spread()), clamp01(base.g + var.g * spread()),
            clamp01(base.b + var.b * spread()), clamp01(base.a + var.a * spread())};
}

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255));
}

// A burst makes one emitter per tap from the same file: each distinct problem with a file is
// one log line, the first time.
std::unordered_set<std::string>& reportedProblems() {
    static std::unordered_set<std::string> reported;
    return reported;
}

void reportOnce(LogPriority priority, const std::string& text) {
    if (reportedProblems().insert(text).second) Log::write(priority, kTag, text);
}

/// A particle file as last read: its text, its root dictionary and, once looked up, the full
/// path of its picture file.
struct ParsedEmitterFile {
    std::string text;
    PlistValue root;
    std::string picture;
};

std::unordered_map<std::string, ParsedEmitterFile>& parsedEmitterFiles() {
    static std::unordered_map<std::string, ParsedEmitterFile> parsed;
    return parsed;
}

// The file, parsed once and again only when its bytes change; null (and one line) when it is
// missing, unreadable, damaged or not a dictionary.
ParsedEmitterFile* readEmitterFile(const std::string& file) {
    using Parsed = ParsedEmitterFile;
    auto& parsed = parsedEmitterFiles();
    const Files& files = Files::instance();
    const std::string path = files.fullPath(file);
    if (path.empty()) {
        reportOnce(LogPriority::Warn, "particle file " + file + " not found");
        return nullptr;
    }
    std::optional<std::string> text = files.readText(path);
    if (!text) {
        reportOnce(LogPriority::Warn, "particle file " + path + " cannot be read");
        return nullptr;
    }
    auto it = parsed.find(path);
    if (it == parsed.end() || it->second.text != *text) {
        PlistValue root = parsePlist(*text, path);  // a damaged file is named by the reader
        if (!root.isNull() && root.type() != PlistValue::Type::Dict) {
            Log::error(kTag, "particle file %s is not a dictionary", file.c_str());
            root = PlistValue();
        }
        it = parsed.insert_or_assign(path, Parsed{std::move(*text), std::move(root), {}}).first;
    }
    return it->second.root.isNull() ? nullptr : &it->second;
}

}  // namespace

void forgetParticleFiles() {
    parsedEmitterFiles().clear();
    reportedProblems().clear();
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    ParticleSystem* system = make<ParticleSystem>();
    system->init();
    system->initWithFile(file);
    return system;
}

bool ParticleSystem::initWithFile(const std::string& file) {
    config_ = Config{};
    particles_.clear();
    texture_.reset();
    max_ = 0;
    rate_ = 0;
    active_ = false;  // an emitter that could not be read emits nothing and may be removed

    ParsedEmitterFile* parsed = readEmitterFile(file);
    if (!parsed) return false;
    const PlistValue& d = parsed->root;
    // A value that is not a finite number (nan, inf, or out of a float's range) reads as absent.
    auto num = [&](const char* key, float fallback = 0) {
        const float v = d.has(key) ? d[key].asFloat() : fallback;
        return std::isfinite(v) ? v : fallback;
    };

    Config c;
    c.mode = num("emitterType") == 1 ? Mode::Radius : Mode::Gravity;
    const float wanted = num("maxParticles");
    if (wanted > kMostParticles)
        reportOnce(LogPriority::Warn, "particle file " + file + " asks for " + std::to_string(wanted) +
                                          " particles; it gets " +
                                          std::to_string(static_cast<int>(kMostParticles)));
    c.maxParticles = static_cast<std::size_t>(std::clamp(wanted, 0.0f, kMostParticles));
    c.duration = num("duration", -1);
    c.life = std::max(0.0f, num("particleLifespan"));
    c.lifeVar = num("particleLifespanVariance");
    c.angle = num("angle");
    c.angleVar = num("angleVariance");
    c.sourcePosVar = {num("sourcePositionVariancex"), num("sourcePositionVariancey")};
    c.startSize = num("startParticleSize");
    c.startSizeVar = num("startParticleSizeVariance");
    c.endSize = num("finishParticleSize", -1);
    c.endSizeVar = num("finishParticleSizeVariance");
    c.startSpin = num("rotationStart");
    c.startSpinVar = num("rotationStartVariance");
    c.endSpin = num("rotationEnd");
    c.endSpinVar = num("rotationEndVariance");
    c.startColor = readColor(d, "startColor");
    c.startColorVar = readColor(d, "startColorVariance");
    c.endColor = readColor(d, "finishColor");
    c.endColorVar = readColor(d, "finishColorVariance");
    // Only two blend modes exist: adding onto what is below (any "one" destination) or
    // covering it.
    c.blend = num("blendFuncDestination", 771) == kOne ? BlendMode::Additive : BlendMode::Normal;
    c.gravity = {num("gravityx"), num("gravityy")};
    c.speed = num("speed");
    c.speedVar = num("speedVariance");
    c.radialAccel = num("radialAcceleration");
    c.radialAccelVar = num("radialAccelVariance");
    c.tangentialAccel = num("tangentialAcceleration");
    c.tangentialAccelVar = num("tangentialAccelVariance");
    c.startRadius = num("maxRadius");
    c.startRadiusVar = num("maxRadiusVariance");
    c.endRadius = num("minRadius");
    c.endRadiusVar = num("minRadiusVariance");
    c.rotatePerSecond = num("rotatePerSecond");
    c.rotatePerSecondVar = num("rotatePerSecondVariance");
    config_ = c;

    max_ = c.maxParticles;
    rate_ = c.life > 0 ? static_cast<float>(c.maxParticles) / c.life : 0.0f;
    duration_ = c.duration;
    elapsed_ = 0;
    emitCounter_ = firstDue();
    emitted_ = 0;
    active_ = true;
    particles_.reserve(max_);

    // The picture: the named file (as given, or beside the particle file), else the embedded one.
    const std::string name = d["textureFileName"].asString();
    const std::size_t slash = file.find_last_of('/');
    const std::string besideFile = slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
    // Found once, the picture is only checked to be there: looking it up by name searches every
    // folder before the one beside the file, on every tap.
    Files& files = Files::instance();
    if (!name.empty() && (parsed->picture.empty() || !files.exists(parsed->picture))) {
        parsed->picture = files.fullPath(name);
        if (parsed->picture.empty()) parsed->picture = files.fullPath(besideFile);
    }
    if (!name.empty() && !parsed->picture.empty())
        texture_ = TextureCache::instance().addImage(parsed->picture);
    if (!texture_ && d.has("textureImageData")) {
        const auto bytes = EmbeddedImage::decode(d["textureImageData"].asString());
        Renderer* renderer = Runtime::instance().renderer();
        if (!bytes)
            reportOnce(LogPriority::Error, "particle file " + file + ": damaged textureImageData");
        else if (renderer)
            texture_ = renderer->loadTextureFromMemory(bytes->data(), bytes->size(), file);
    } else if (!texture_) {
        if (name.empty())
            reportOnce(LogPriority::Error, "particle file " + file + " names no picture");
        else
            reportOnce(LogPriority::Error, "particle file " + file + ": picture " + name + " not found");
    }
    return true;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// The first particle is due at once: a burst shows on the frame it starts, however low its
// rate, and later ones follow at the rate.
float ParticleSystem::firstDue() const {
    return rate_ > 0 ? 1 / rate_ : 0;
}

void ParticleSystem::resetSystem() {
    active_ = max_ > 0;
    elapsed_ = 0;
    emitCounter_ = firstDue();
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    // Live particles first, so one born this frame starts exactly where it is born.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (config_.mode == Mode::Gravity) {
            const float len = p.pos.length();
            const Vec2 radial = len > 0 ? p.pos * (1 / len) : Vec2();
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius = std::max(0.0f, p.radius + p.deltaRadius * dt);
            p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    if (active_ && rate_ > 0) {
        const float every = 1 / rate_;
        if (particles_.size() < max_) emitCounter_ += dt;
        if (particles_.size() < max_ && emitCounter_ >= every) {
            // Where this frame's particles are born, in the space they will live in.
            Vec2 origin;
            if (positionType_ == PositionType::Free)
                origin = getNodeToWorldTransform().apply(Vec2());
            else if (positionType_ == PositionType::Relative)
                origin = getPosition();
            while (particles_.size() < max_ && emitCounter_ >= every) {
                emit(origin);
                emitCounter_ -= every;
            }
        }
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ >= duration_) stopSystem();
    }

    if (!active_ && particles_.empty() && autoRemove_ && getParent()) removeFromParent();
}

void ParticleSystem::emit(Vec2 origin) {
    const Config& c = config_;
    Particle p;
    const float life = std::max(0.0f, c.life + c.lifeVar * spread());
    p.timeToLive = life;
    const float perSecond = life > 0 ? 1 / life : 0;
    p.startPos = origin;
    p.pos = {c.sourcePosVar.x * spread(), c.sourcePosVar.y * spread()};

    p.color = drawColor(c.startColor, c.startColorVar);
    const Color4F end = drawColor(c.endColor, c.endColorVar);
    p.deltaColor = {(end.r - p.color.r) * perSecond, (end.g - p.color.g) * perSecond,
                    (end.b - p.color.b) * perSecond, (end.a - p.color.a) * perSecond};

    p.size = std::max(0.0f, c.startSize + c.startSizeVar * spread());
    const float endSize = c.endSize == -1 ? p.size : std::max(0.0f, c.endSize + c.endSizeVar * spread());
    p.deltaSize = (endSize - p.size) * perSecond;

    p.rotation = c.startSpin + c.startSpinVar * spread();
    const float endSpin = c.endSpin + c.endSpinVar * spread();
    p.deltaRotation = (endSpin - p.rotation) * perSecond;

    const float direction = (c.angle + c.angleVar * spread()) * kRadians;
    if (c.mode == Mode::Gravity) {
        const float speed = c.speed + c.speedVar * spread();
        p.dir = Vec2(std::cos(direction), std::sin(direction)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * spread();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * spread();
    } else {
        // Radial: start on a circle of the start radius in the emission direction, then move
        // to the end radius while turning.
        p.radius = std::max(0.0f, c.startRadius + c.startRadiusVar * spread());
        const float endRadius = std::max(0.0f, c.endRadius + c.endRadiusVar * spread());
        p.deltaRadius = (endRadius - p.radius) * perSecond;
        p.angle = direction;
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVar * spread()) * kRadians;
        p.pos = {std::cos(p.angle) * p.radius, std::sin(p.angle) * p.radius};
    }
    particles_.push_back(p);
    ++emitted_;
}

void ParticleSystem::draw(RenderQueue& queue, const Transform& world, std::uint8_t opacity) {
    if (!texture_ || particles_.empty()) return;
    // The space the particles live in: the world (free), the parent's (relative) or ours.
    Transform frame;
    if (positionType_ == PositionType::Relative)
        frame = world * getNodeToParentTransform().inverse();
    else if (positionType_ == PositionType::Grouped)
        frame = world;
    const float alpha = static_cast<float>(opacity) / 255;
    const BlendMode blend = config_.blend;
    for (const Particle& p : particles_) {
        const Vec2 c = p.startPos + p.pos;
        const float half = p.size / 2;
        // Clockwise spin, as node rotations.
        const float cs = std::cos(p.rotation * kRadians) * half, sn = std::sin(p.rotation * kRadians) * half;
        const Color4B color{byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a * alpha)};
        auto corner = [&](float x, float y, float u, float v) {
            const Vec2 at = frame.apply(Vec2(c.x + x * cs + y * sn, c.y - x * sn + y * cs));
            return Vertex{at.x, at.y, color, u, v};
        };
        queue.add(texture_.get(), blend,
                  Quad{corner(-1, 1, 0, 0), corner(-1, -1, 0, 1), corner(1, 1, 1, 0), corner(1, -1, 1, 1)},
                  getGlobalZOrder());
    }
}

}  // namespace engine
