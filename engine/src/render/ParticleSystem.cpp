#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "EmbeddedImage.h"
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

// A count as the file gives it: whole numbers without a fraction.
std::string count(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", static_cast<double>(v));
    return text;
}

/// A particle file as read and parsed the first time it is asked for: its settings, where its
/// picture is, and what is known to be wrong with its pictures (so a fault is met once).
struct EmitterDefinition {
    bool usable = false;
    ParticleSystem::Config config;
    float rate = 0;
    std::string pictureName;
    std::string picture;  ///< full path of the picture file, "" when not found
    bool pictureFailed = false;
    /// The picture once loaded: kept with the definition, so a burst never waits for it again.
    Ptr<Texture> texture;
    std::string embedded;  ///< the textureImageData text
    bool hasEmbedded = false;
    bool embeddedFailed = false;
};

/// Every emitter file met so far, by the name it was asked for. Looked up again only when the
/// search folders change or forgetParsedFiles is called: a tap makes an emitter without asking
/// anything of the file system.
struct EmitterFiles {
    std::unordered_map<std::string, EmitterDefinition> byName;
    std::string root;
    std::vector<std::string> folders;
    /// Problems told so far: a burst makes one emitter per tap from the same file, and each
    /// distinct problem with a file is one log line, the first time.
    std::unordered_set<std::string> reported;

    static EmitterFiles& instance() {
        // Never destroyed: the runtime forgets the files when it is reset, and that may happen
        // while the process tears its other statics down.
        alignas(EmitterFiles) static unsigned char storage[sizeof(EmitterFiles)];
        static EmitterFiles* files = ::new (storage) EmitterFiles();
        return *files;
    }
};

void reportOnce(LogPriority priority, const std::string& text) {
    if (EmitterFiles::instance().reported.insert(text).second) Log::write(priority, kTag, text);
}

EmitterDefinition readDefinition(const std::string& file) {
    EmitterDefinition def;
    const Files& files = Files::instance();
    const std::string path = files.fullPath(file);
    if (path.empty()) {
        reportOnce(LogPriority::Warn, "particle file " + file + " not found");
        return def;
    }
    std::optional<std::string> text = files.readText(path);
    if (!text) {
        reportOnce(LogPriority::Warn, "particle file " + path + " cannot be read");
        return def;
    }
    const PlistValue d = parsePlist(*text, path);  // a damaged file is named by the reader
    if (d.isNull()) return def;
    if (d.type() != PlistValue::Type::Dict) {
        Log::error(kTag, "particle file %s is not a dictionary", file.c_str());
        return def;
    }
    // A value that is not a finite number (nan, inf, or out of a float's range) reads as absent.
    auto num = [&](const char* key, float fallback = 0) {
        const float v = d.has(key) ? d[key].asFloat() : fallback;
        return std::isfinite(v) ? v : fallback;
    };

    ParticleSystem::Config c;
    c.mode = num("emitterType") == 1 ? ParticleSystem::Mode::Radius : ParticleSystem::Mode::Gravity;
    const float wanted = std::max(0.0f, num("maxParticles"));
    if (wanted > kMostParticles)
        reportOnce(LogPriority::Warn, "particle file " + file + " asks for " + count(wanted) +
                                          " particles; it gets " + count(kMostParticles));
    c.maxParticles = static_cast<std::size_t>(std::min(wanted, kMostParticles));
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
    def.config = c;
    // The rate is the file's own (its count over its lifespan) even when the count is capped:
    // a burst still comes out as fast as its author made it, only fewer live at once.
    def.rate = c.life > 0 ? wanted / c.life : 0.0f;
    if (!std::isfinite(def.rate)) def.rate = 0;

    // The picture: the named file (as given, or beside the particle file), else the embedded one.
    def.pictureName = d["textureFileName"].asString();
    if (!def.pictureName.empty()) {
        const std::size_t slash = file.find_last_of('/');
        const std::string beside =
            slash == std::string::npos ? def.pictureName : file.substr(0, slash + 1) + def.pictureName;
        def.picture = files.fullPath(def.pictureName);
        if (def.picture.empty()) def.picture = files.fullPath(beside);
    }
    def.hasEmbedded = d.has("textureImageData");
    if (def.hasEmbedded) def.embedded = d["textureImageData"].asString();
    def.usable = true;
    return def;
}

// The texture of an emitter made from the definition: found or decoded the first time, from
// the texture cache after that; a picture that failed once is not tried again.
Ptr<Texture> loadPicture(const std::string& file, EmitterDefinition& def) {
    TextureCache& cache = TextureCache::instance();
    if (!def.picture.empty() && !def.pictureFailed) {
        if (Texture* t = cache.loaded(def.picture)) return Ptr<Texture>(t);
        if (Texture* t = cache.addImage(def.picture)) return Ptr<Texture>(t);
        def.pictureFailed = true;  // the cache has named the picture
    }
    const std::string key = file + "#textureImageData";
    if (def.hasEmbedded && !def.embeddedFailed) {
        if (Texture* t = cache.loaded(key)) return Ptr<Texture>(t);
        Renderer* renderer = Runtime::instance().renderer();
        if (!renderer) return {};
        EmbeddedImage::Failure why = EmbeddedImage::Failure::None;
        const auto bytes = EmbeddedImage::decode(def.embedded, &why);
        Texture* t = bytes ? renderer->loadTextureFromMemory(bytes->data(), bytes->size(), file) : nullptr;
        if (t) {
            cache.add(key, t);
            return Ptr<Texture>(t);
        }
        def.embeddedFailed = true;
        const std::string missing = def.pictureName.empty() || !def.picture.empty()
                                        ? ""
                                        : "picture " + def.pictureName + " not found; ";
        if (why == EmbeddedImage::Failure::Empty)
            reportOnce(LogPriority::Error, "particle file " + file + ": " +
                                               (missing.empty() ? "empty textureImageData"
                                                                : missing.substr(0, missing.size() - 2)));
        else if (why == EmbeddedImage::Failure::TooLarge)
            reportOnce(LogPriority::Error, "particle file " + file + ": " + missing +
                                               "textureImageData inflates past " +
                                               std::to_string(EmbeddedImage::kMaxBytes >> 20) + " MiB");
        else if (why != EmbeddedImage::Failure::None)
            reportOnce(LogPriority::Error,
                       "particle file " + file + ": " + missing + "damaged textureImageData");
        // A picture that inflated but does not decode is named by the renderer.
        return {};
    }
    if (def.hasEmbedded) return {};
    if (def.pictureName.empty())
        reportOnce(LogPriority::Error, "particle file " + file + " names no picture");
    else if (def.picture.empty())
        reportOnce(LogPriority::Error,
                   "particle file " + file + ": picture " + def.pictureName + " not found");
    return {};
}

// The picture once loaded stays with the definition: a burst never looks for it again, even
// after a scene change lets the cache's pictures go.
Ptr<Texture> pictureFor(const std::string& file, EmitterDefinition& def) {
    if (!def.texture) def.texture = loadPicture(file, def);
    return def.texture;
}

// The definition for a file, read the first time it is asked for.
EmitterDefinition& definitionFor(const std::string& file) {
    EmitterFiles& known = EmitterFiles::instance();
    const Files& files = Files::instance();
    if (known.root != files.assetRoot() || known.folders != files.searchPaths()) {
        known.byName.clear();
        known.root = files.assetRoot();
        known.folders = files.searchPaths();
    }
    auto it = known.byName.find(file);
    if (it == known.byName.end()) it = known.byName.emplace(file, readDefinition(file)).first;
    return it->second;
}

}  // namespace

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

    EmitterDefinition& def = definitionFor(file);
    if (!def.usable) return false;
    config_ = def.config;
    max_ = config_.maxParticles;
    rate_ = def.rate;
    duration_ = config_.duration;
    elapsed_ = 0;
    emitCounter_ = firstDue();
    emitted_ = 0;
    active_ = true;
    particles_.reserve(max_);
    texture_ = pictureFor(file, def);
    return true;
}

void ParticleSystem::forgetParsedFiles() {
    EmitterFiles::instance().byName.clear();
    EmitterFiles::instance().reported.clear();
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
