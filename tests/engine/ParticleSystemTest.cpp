// Particle emitters read from particle property lists, on simulated time with a fixed seed:
// emission rate and cap, lifetimes, duration and removal, gravity and radial motion, position
// types, blend functions, and files that are missing or damaged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "EngineTest.h"
#include "QuadCapture.h"
#include "engine/Engine.h"
#include "render/EmbeddedImage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Writes particle settings to property list files, loads them as emitters and steps simulated time
// to check what is emitted, how it moves and how it is drawn. Most tests take a common set of
// settings, change a few keys, write the file and add the emitter to a running scene; particles
// are then read from the emitter or captured as quads. The shared random generator is seeded
// before each test, so varied values repeat from run to run. Expected figures follow from the
// rate, which is the particle cap divided by the lifespan, and from the fixed frame length.
constexpr double kFrame = 1.0 / 60.0;

using Keys = std::map<std::string, double>;

// A plain upward fountain: 60 particles of 1 s each, endless, gravity mode.
Keys fountain() {
    // Returned by value, so each test edits its own copy. The rate is 60 / 1 = 60 particles a
    // second, one a frame. No variances are set here, so a test that wants spread adds them
    // itself.
    return {{"emitterType", 0},
            {"maxParticles", 60},
            {"duration", -1},
            {"particleLifespan", 1},
            {"angle", 90},
            {"speed", 100},
            {"startParticleSize", 8},
            {"finishParticleSize", -1},
            {"startColorRed", 1},
            {"startColorGreen", 1},
            {"startColorBlue", 1},
            {"startColorAlpha", 1},
            {"finishColorRed", 1},
            {"finishColorGreen", 1},
            {"finishColorBlue", 1},
            {"finishColorAlpha", 0},
            {"blendFuncSource", 770},
            {"blendFuncDestination", 1}};
}

class ParticleSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Seeded after the base setup, so any random numbers drawn there cannot shift the sequence
        // the test sees.
        Random::seed(42);
        // The test name and process id keep tests that run side by side from writing over or
        // deleting each other's files.
        dir = fs::path(REDHOOD_TEST_TMP) /
              ("particles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(getpid()));
        fs::create_directories(dir);
        scene = Scene::create();
        Runtime::instance().runWithScene(scene);
        // This frame passes before an emitter exists, so the frames a test counts are all frames
        // of its own emitters.
        Runtime::instance().stepFrame(kFrame);  // the scene is running from here on
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    // Writes a particle file; integers and reals mixed as real tools write them.
    std::string write(const std::string& name, const Keys& keys, const std::string& extra = "") {
        // The extra text goes in raw just before the dictionary closes, which is how tests add
        // keys that are not numbers, such as a picture name. The stream closes when the function
        // returns, so the caller gets the path of a finished file.
        std::ofstream out(dir / name);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [k, v] : keys) {
            // A value without a fraction is written as an integer, anything else as a real: 60
            // becomes an integer and 0.3 a real. The reader has to accept both for the same key.
            if (v == std::floor(v))
                out << "<key>" << k << "</key><integer>" << static_cast<long>(v) << "</integer>\n";
            else
                out << "<key>" << k << "</key><real>" << v << "</real>\n";
        }
        out << extra << "</dict></plist>\n";
        return (dir / name).string();
    }
    // A particle picture beside the files (only its size is read headless).
    void writePicture(const std::string& name) {
        // A 1 x 1 PNG.
        static const unsigned char png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xff, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0xa7, 0x35,
            0x81, 0x84, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }
    // The emitter joins a scene that already runs, so it starts with the next frame stepped;
    // emitters made without this helper must be added to the tree by the test.
    ParticleSystem* add(const std::string& file) {
        ParticleSystem* p = ParticleSystem::create(file);
        scene->addChild(p);
        return p;
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().stepFrame(kFrame);
    }

    fs::path dir;
    Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, ReadsTheEmitterSettings) {
    Keys k = fountain();
    k["angleVariance"] = 15.5;
    k["gravityy"] = -50;
    k["particleLifespan"] = 2;
    ParticleSystem* p = add(write("f.plist", k));
    EXPECT_EQ(p->maxParticles(), 60u);
    // 60 particles over a lifespan of 2 s.
    EXPECT_FLOAT_EQ(p->emissionRate(), 30);  // maxParticles / particleLifespan
    EXPECT_FLOAT_EQ(p->getDuration(), -1);
    EXPECT_EQ(p->config().mode, ParticleSystem::Mode::Gravity);
    EXPECT_FLOAT_EQ(p->config().angleVar, 15.5f);
    EXPECT_FLOAT_EQ(p->config().gravity.y, -50);
    EXPECT_EQ(p->config().blend, BlendMode::Additive);
    EXPECT_TRUE(p->isActive());
}

TEST_F(ParticleSystemTest, EmitsAtItsRateUpToTheCap) {
    Keys k = fountain();
    k["maxParticles"] = 50;
    k["particleLifespan"] = 2;  // 25 a second, one every 0.04 s
    ParticleSystem* p = add(write("f.plist", k));
    frames(45);  // 0.75 s: the first at once, then 18 more
    // 0.75 s at 25 a second is 18.75, so 18 intervals have passed, plus the particle born at the
    // start. None is older than 2 s yet, so the live count equals the total.
    EXPECT_EQ(p->totalEmitted(), 19u);
    EXPECT_EQ(p->particleCount(), 19u);
    // Endless: after many lifetimes the count holds at the cap and never exceeds it.
    std::size_t most = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        // Sampled after each frame, so a brief overshoot of the cap would be caught too.
        most = std::max(most, p->particleCount());
    }
    EXPECT_EQ(most, 50u);
    // Ten more seconds at 25 a second would give about 250 further births. The bound asks for 250
    // in total, which leaves room for births held back while the cap is reached.
    EXPECT_GE(p->totalEmitted(), 50u + 200u);
}

TEST_F(ParticleSystemTest, ParticlesLiveTheirLifespanWithinTheVariance) {
    Keys k = fountain();
    k["maxParticles"] = 200;
    k["particleLifespan"] = 0.5;  // 400 a second: a burst of about 41 in six frames
    k["particleLifespanVariance"] = 0.25;
    // The end falls between the fifth frame (0.083 s) and the sixth (0.1 s), so the emitter has
    // stopped after the six frames below.
    k["duration"] = 0.09;
    ParticleSystem* p = add(write("f.plist", k));
    frames(6);
    EXPECT_FALSE(p->isActive());
    const std::size_t burst = p->totalEmitted();
    // 0.1 s at 400 a second is 40, plus the one at the start; one either way allows for rounding
    // at the cut-off.
    EXPECT_NEAR(static_cast<double>(burst), 41, 1);
    for (const auto& particle : p->particles()) {
        // The shortest life is 0.5 - 0.25 = 0.25 s, and up to 0.1 s of it may already be used. The
        // last term is slack for float rounding.
        EXPECT_GE(particle.timeToLive, 0.25f - 0.1f - 1e-4f);
        EXPECT_LE(particle.timeToLive, 0.75f);
    }
    // Lives run from 0.25 s to 0.75 s; births were in frames 1 to 6.
    frames(8);  // the first-born have lived 13 frames (0.22 s): all alive
    EXPECT_EQ(p->particleCount(), burst);
    frames(20);  // 0.55 s for the first-born, 0.47 s for the last: some gone, some not
    EXPECT_LT(p->particleCount(), burst);
    EXPECT_GT(p->particleCount(), 0u);
    frames(18);  // the last-born have lived 46 frames, past 0.75 s
    EXPECT_EQ(p->particleCount(), 0u);
    // Particles dying must not start the emitter again, so the total stays that of the burst.
    EXPECT_EQ(p->totalEmitted(), burst);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    Keys k = fountain();
    k["angleVariance"] = 40;
    k["speedVariance"] = 30;
    k["startParticleSizeVariance"] = 4;
    k["startColorVarianceRed"] = 0.5;
    k["rotationEndVariance"] = 90;
    const std::string file = write("f.plist", k);
    auto run = [&](std::uint64_t seed) {
        // Seeding comes before the emitter is created, so numbers drawn at any stage of its life
        // belong to the sequence. The particles are copied out before the emitter is removed, and
        // the removal keeps it from drawing on the shared generator during the next run.
        Random::seed(seed);
        ParticleSystem* p = add(file);
        frames(30);
        std::vector<ParticleSystem::Particle> out = p->particles();
        p->removeFromParent();
        return out;
    };
    const auto a = run(7), b = run(7), c = run(8);
    // An assertion that ends the test, because the loop below indexes b by the length of a.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact equality is intended: the same seed and the same steps must give the same bits,
        // with no tolerance.
        EXPECT_EQ(a[i].pos, b[i].pos);
        EXPECT_EQ(a[i].color, b[i].color);
        EXPECT_EQ(a[i].size, b[i].size);
        // Another seed may leave a different number of particles, hence the check on the index.
        // One differing position is enough.
        if (i < c.size() && !(a[i].pos == c[i].pos)) differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST_F(ParticleSystemTest, FinishesAndRemovesItselfWhenAskedTo) {
    Keys k = fountain();
    k["particleLifespan"] = 0.3;
    k["duration"] = 0.2;
    ParticleSystem* kept = add(write("f.plist", k));
    ParticleSystem* removed = add(write("f.plist", k));
    removed->setAutoRemoveOnFinish(true);
    // 13 frames are 0.217 s, just past the 0.2 s duration, so emission is over while the last
    // particles are still alive.
    frames(13);
    EXPECT_FALSE(removed->isActive());
    // Both emitters are still in the scene: removal waits for the particles, not just for emission
    // to end.
    EXPECT_EQ(scene->getChildrenCount(), 2u);
    frames(20);  // the last particles die 0.3 s after the emitter stopped
    // At 33 frames (0.55 s) the last particles, gone by about 0.5 s, have died. The emitter
    // without the flag stays in the tree, empty, and can be started again.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(scene->getChildren()[0], kept);
    EXPECT_EQ(kept->particleCount(), 0u);
    kept->resetSystem();
    frames(3);
    EXPECT_TRUE(kept->isActive());
    EXPECT_GT(kept->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, StoppingLetsLiveParticlesFinish) {
    ParticleSystem* p = add(write("f.plist", fountain()));
    frames(30);
    // After half a second no particle has reached its life of 1 s, so the live count is also the
    // number emitted. That is why it can be compared with the total below.
    const std::size_t alive = p->particleCount();
    p->stopSystem();
    frames(1);
    EXPECT_EQ(p->totalEmitted(), alive);
    EXPECT_GT(p->particleCount(), 0u);
    // With the frame before it that makes 63 frames since stopping, longer than the 60 frames the
    // youngest particle had to live.
    frames(62);
    EXPECT_EQ(p->particleCount(), 0u);
}

TEST_F(ParticleSystemTest, GravityModeMovesBySpeedAndGravity) {
    Keys k = fountain();
    k["maxParticles"] = 1;
    k["particleLifespan"] = 1;  // one particle, born at the first update
    k["gravityy"] = -100;
    ParticleSystem* p = add(write("f.plist", k));
    frames(1);
    ASSERT_EQ(p->particleCount(), 1u);
    frames(30);  // half a second: up 100 * 0.5 - 100 * 0.5^2 / 2 = 37.5
    const auto& particle = p->particles()[0];
    // An angle of 90 points straight up, so nothing should move the particle sideways.
    EXPECT_NEAR(particle.pos.x, 0, 1e-3);
    // The margin covers stepping in whole frames, which only approximates the formula, and the
    // exact moment of birth.
    EXPECT_NEAR(particle.pos.y, 37.5, 1.0);
    EXPECT_NEAR(particle.color.a, 0.5, 0.02);  // alpha fades from 1 to 0 over its life
}

TEST_F(ParticleSystemTest, RadialAndTangentialAccelerationPushFromTheBirthPoint) {
    Keys k = fountain();
    k["maxParticles"] = 1;
    k["speed"] = 0;
    k["sourcePositionVariancex"] = 10;  // born off the centre, so "outwards" has a direction
    k["radialAcceleration"] = 100;
    ParticleSystem* p = add(write("f.plist", k));
    frames(1);
    // Copied rather than referenced, because the emitter goes on changing this particle during the
    // next frames.
    const Vec2 born = p->particles()[0].pos;
    frames(30);
    const Vec2 now = p->particles()[0].pos;
    // From rest, 100 units/s^2 over half a second covers about 100 * 0.25 / 2 = 12.5 units.
    // Absolute values are used because the particle may be born on either side of the centre.
    EXPECT_GT(std::abs(now.x), std::abs(born.x) + 5);  // pushed outwards along x
    // Birth is spread along x alone and the speed is zero, so an outward push has no y part.
    EXPECT_NEAR(now.y, 0, 1e-3);
}

TEST_F(ParticleSystemTest, RadialModeTurnsFromTheStartToTheEndRadius) {
    Keys k = fountain();
    k["emitterType"] = 1;
    k["maxParticles"] = 1;
    k["particleLifespan"] = 1;
    k["angle"] = 0;
    k["maxRadius"] = 100;
    k["minRadius"] = 0;
    k["rotatePerSecond"] = 90;
    ParticleSystem* p = add(write("f.plist", k));
    frames(1);
    ASSERT_EQ(p->particleCount(), 1u);
    // The particle is born at the start radius of 100, and angle 0 puts it on the positive x axis.
    EXPECT_NEAR(p->particles()[0].pos.x, 100, 1e-3);
    frames(30);
    const Vec2 pos = p->particles()[0].pos;
    // Halfway through its life the radius has gone halfway from 100 to 0, and 90 degrees a second
    // for half a second has turned it by 45.
    EXPECT_NEAR(pos.length(), 50, 1.0);
    EXPECT_NEAR(std::atan2(pos.y, pos.x) * 180 / 3.14159265, 45, 1.0);
}

TEST_F(ParticleSystemTest, LiveParticlesFollowTheParentOnlyWhenRelative) {
    writePicture("dot.png");
    Keys k = fountain();
    k["maxParticles"] = 1;
    // With no speed of its own, the particle can shift only through its parent or its emitter.
    k["speed"] = 0;
    const std::string file = write("f.plist", k, "<key>textureFileName</key><string>dot.png</string>\n");
    auto centreAfterParentMoves = [&](ParticleSystem::PositionType type) {
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        scene->addChild(parent);
        ParticleSystem* p = ParticleSystem::create(file);
        // Set before the first frame, so the particle is born under the type being tested.
        p->setPositionType(type);
        p->setPosition(10, 0);
        parent->addChild(p);
        frames(1);
        // No frame is stepped after this move, so any change in the drawn place comes from the
        // transform at drawing time and not from an update.
        parent->setPosition(300, 100);
        test::QuadCapture capture;
        const auto drawn = capture.capture(*p, p->getNodeToWorldTransform());
        parent->removeFromParent();
        EXPECT_EQ(drawn.size(), 1u);
        // An assertion that returns at once cannot be used in a lambda that returns a value, so an
        // empty capture is reported above and leaves here with a dummy point.
        if (drawn.empty()) return Vec2();
        const Quad& q = drawn[0].quad;
        // The midpoint of two opposite corners is the centre of the quad.
        return Vec2((q.tl.x + q.br.x) / 2, (q.tl.y + q.br.y) / 2);
    };
    const Vec2 freeCentre = centreAfterParentMoves(ParticleSystem::PositionType::Free);
    // Born at 100 + 10 = 110 in the world; the relative case below ends at 300 + 10 = 310.
    EXPECT_NEAR(freeCentre.x, 110, 1e-3);  // stays where it was born in the world
    EXPECT_NEAR(freeCentre.y, 100, 1e-3);
    const Vec2 relativeCentre = centreAfterParentMoves(ParticleSystem::PositionType::Relative);
    EXPECT_NEAR(relativeCentre.x, 310, 1e-3);  // moved along with the parent
    EXPECT_NEAR(relativeCentre.y, 100, 1e-3);
}

TEST_F(ParticleSystemTest, DrawsEachParticleAsAQuadOfItsSizeAndColour) {
    writePicture("dot.png");
    Keys k = fountain();
    k["maxParticles"] = 1;
    k["speed"] = 0;
    k["startParticleSize"] = 20;
    // Start and finish colours are made equal, so the drawn colour does not depend on how old the
    // particle is.
    k["finishColorAlpha"] = 1;
    k["startColorGreen"] = 0.5;
    k["finishColorGreen"] = 0.5;
    ParticleSystem* p = add(write("f.plist", k, "<key>textureFileName</key><string>dot.png</string>\n"));
    p->setPosition(50, 60);
    frames(1);
    test::QuadCapture capture;
    const auto drawn = capture.capture(*p, p->getNodeToWorldTransform(), 255);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].blend, BlendMode::Additive);
    ASSERT_NE(drawn[0].texture, nullptr);
    const Quad& q = drawn[0].quad;
    // A size of 20 centred on (50, 60) spans 40 to 60 across and 50 to 70 upwards; y grows
    // upwards, so the top edge is at 70.
    EXPECT_NEAR(q.tl.x, 40, 1e-3);
    EXPECT_NEAR(q.tl.y, 70, 1e-3);
    EXPECT_NEAR(q.br.x, 60, 1e-3);
    EXPECT_NEAR(q.br.y, 50, 1e-3);
    // Green at 0.5 is 127.5 of 255 and rounds up to 128.
    EXPECT_EQ(q.tl.color, (Color4B{255, 128, 255, 255}));
}

TEST_F(ParticleSystemTest, BlendFunctionsMapToTheTwoBlendModes) {
    const struct {
        // The last pair matches neither of the others' patterns and shows that unfamiliar
        // functions fall back to normal blending.
        int source, destination;
        BlendMode mode;
    } cases[] = {{770, 1, BlendMode::Additive},
                 {1, 1, BlendMode::Additive},
                 {770, 771, BlendMode::Normal},
                 {1, 771, BlendMode::Normal},
                 {774, 0, BlendMode::Normal}};
    for (const auto& c : cases) {
        Keys k = fountain();
        k["blendFuncSource"] = c.source;
        k["blendFuncDestination"] = c.destination;
        // Parsed files are remembered, and each case writes to the same path, so without this the
        // first case's settings would come back for the later ones.
        ParticleSystem::forgetParsedFiles();  // the same file, rewritten
        ParticleSystem* p = ParticleSystem::create(write("b.plist", k));
        EXPECT_EQ(p->config().blend, c.mode) << c.source << "," << c.destination;
    }
}

TEST_F(ParticleSystemTest, MissingOrDamagedFilesEmitNothingAndLogOnce) {
    // The first file breaks off in the middle of a value; the second is complete, but its root is
    // an array where the emitter's files have a dictionary.
    std::ofstream(dir / "broken.plist") << "<plist><dict><key>maxParticles</key><integer>5";
    std::ofstream(dir / "array.plist")
        << "<plist version=\"1.0\"><array><integer>1</integer></array></plist>";
    for (const std::string name : {"absent.plist", "broken.plist", "array.plist"}) {
        // Taken before the emitter is made, so lines logged for earlier files are not counted.
        const std::uint64_t from = Log::nextIndex();
        ParticleSystem* p = add((dir / name).string());
        // Running on for 30 frames would expose a warning repeated with each update.
        frames(30);
        EXPECT_EQ(p->totalEmitted(), 0u) << name;
        EXPECT_FALSE(p->isActive()) << name;
        std::size_t naming = 0;
        for (const LogLine& line : Log::since(from))
            if (line.text.find(name) != std::string::npos) ++naming;
        // One line naming the file: silence would hide the problem from whoever made the file, and
        // repeats would flood the log.
        EXPECT_EQ(naming, 1u) << name;
    }
}

TEST_F(ParticleSystemTest, EmbeddedPicturesDecodeFromBase64OfGzipOrZlib) {
    const std::string expected = [] {
        std::string s;
        for (int i = 0; i < 8; ++i) s += "redhood particle picture ";
        return s;
    }();
    const char* gzip = "H4sIAAAAAAACAytKTcnIz09RKEgsKslMzklVKMhMLiktSlUoGloSAC/jDhvIAAAA";
    const char* zlib = "eJwrSk3JyM9PUShILCrJTM5JVSjITC4pLUpVKBpaEgAvrkyp";
    for (const char* text : {gzip, zlib}) {
        // The decoder receives just the text, with no hint of the format, so it must tell gzip
        // from zlib by the decoded content. Both have to yield the same 200 bytes.
        const auto bytes = EmbeddedImage::decode(text);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected);
    }
    // Plain bytes (a PNG, say) pass through; line breaks inside the text are fine.
    const auto plain = EmbeddedImage::decode("iVBO\nRw0K");
    ASSERT_TRUE(plain.has_value());
    // Without the line break there are 8 base64 characters, and each 4 carry 3 bytes, which makes
    // 6.
    EXPECT_EQ(plain->size(), 6u);
    // The first byte of the PNG signature, which shows that the bytes came through without an
    // attempt to unpack them.
    EXPECT_EQ((*plain)[0], 0x89);
    // Damaged input gives nothing rather than garbage.
    EXPECT_FALSE(EmbeddedImage::decode("H4sIAAAAAAACAytKTcnIz09RKEgsKslM").has_value());  // cut short
    // The spaces are tolerable as breaks at best, but the exclamation mark is outside the base64
    // alphabet, so the text is refused as a whole.
    EXPECT_FALSE(EmbeddedImage::decode("not base64!").has_value());
    EXPECT_FALSE(EmbeddedImage::decode("").has_value());
}

}  // namespace
