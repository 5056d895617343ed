// Asset files that are damaged in ways a parser accepts: particle files and frame lists whose
// numbers are absurd (not numbers, infinite, far out of range). The game must go on: an emitter
// stays within a sane particle count and draws finite quads, a sheet's frames give sprites with
// finite geometry, and the damage that matters is logged naming the file.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "FuzzSeeds.h"
#include "QuadCapture.h"
#include "engine/Engine.h"
#include "render/EmbeddedImage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One frame at 60 a second. The particle counts the tests expect follow from this step and the
// rate in the file.
constexpr double kFrame = 1.0 / 60.0;

// A PNG cut off after its IHDR chunk: 33 bytes that give a size but hold no pixels. The literals
// have zero bytes inside, so their lengths (16 and 9) are passed along; without them the string
// would end at the first zero.
std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the high byte first: 64 becomes 00 00 00 40.
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    // Eight bits a channel, RGBA, then zeros for the compression, filter and interlace methods.
    // The last four bytes fill the place of the chunk's CRC, which is not computed.
    s += std::string("\x08\x06\0\0\0\0\0\0\0", 9);
    return s;
}

// Only position and texture coordinates are checked; one infinity or NaN in any of the four fails
// the vertex.
bool finite(const Vertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

bool finite(const Quad& q) {
    return finite(q.tl) && finite(q.bl) && finite(q.tr) && finite(q.br);
}

// Counts log lines from index from onwards that contain name. A line counts once even if it has
// the name twice, and the match is on part of the text, so a longer file name ending the same way
// would count too.
std::size_t linesNaming(std::uint64_t from, const std::string& name) {
    std::size_t n = 0;
    for (const LogLine& line : Log::since(from))
        if (line.text.find(name) != std::string::npos) ++n;
    return n;
}

// Gives each test an asset folder of its own with two pictures and a running scene. The asset
// root, the search paths and the caches belong to singletons, so whatever SetUp or a test changes
// there has to be undone in TearDown.
class LoaderFaultTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The damage logged here is expected, so it stays off the terminal; the lines can still be
        // read with Log::since.
        Log::setEcho(false);
        // A fixed seed makes the particles the same on every run.
        Random::seed(3);
        // Test name and process id keep test processes that run side by side out of each other's
        // folders. A leftover folder of the same name is removed first.
        dir_ =
            fs::path(REDHOOD_TEST_TMP) /
            ("loader-fault-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // A copy of the whole object, taken before the root and search paths change; TearDown
        // assigns it back.
        files_ = Files::instance();
        Files::instance().setAssetRoot(dir_.string());
        Files::instance().setSearchPaths({});
        write("spark.png", pngHeader(16, 16));
        write("sheet.png", pngHeader(64, 64));
        scene_ = Scene::create();
        Runtime::instance().runWithScene(scene_);
        Runtime::instance().stepFrame(kFrame);
    }
    void TearDown() override {
        // Frames and textures cached from this folder would otherwise be found by the next test
        // under the same names, sheet.png for one.
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAll();
        Files::instance() = files_;
        fs::remove_all(dir_);
        Log::setEcho(true);
        EngineTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the loader then reads a complete file.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        engine::test::keepAsFuzzSeed(name, text);
    }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) Runtime::instance().stepFrame(kFrame);
    }

    fs::path dir_;
    Files files_;
    Scene* scene_ = nullptr;
};

// A working emitter with one key overridden by the damage.
std::string emitter(const std::string& damagedKey, const std::string& damagedValue) {
    std::string keys;
    const std::vector<std::pair<std::string, std::string>> normal = {
        {"maxParticles", "<integer>50</integer>"},
        {"particleLifespan", "<real>0.5</real>"},
        {"duration", "<real>-1</real>"},
        {"angle", "<integer>90</integer>"},
        {"angleVariance", "<integer>30</integer>"},
        {"speed", "<integer>120</integer>"},
        {"startParticleSize", "<integer>12</integer>"},
        {"finishParticleSize", "<integer>-1</integer>"},
        {"startColorAlpha", "<integer>1</integer>"},
        {"blendFuncDestination", "<integer>1</integer>"},
        {"textureFileName", "<string>spark.png</string>"}};
    // The damaged key's normal entry is left out and the damaged one goes at the end, so the key
    // occurs once and the parser has no duplicate to choose from. An empty damagedKey gives the
    // undamaged file.
    for (const auto& [key, value] : normal)
        if (key != damagedKey) keys += "<key>" + key + "</key>" + value + "\n";
    if (!damagedKey.empty()) keys += "<key>" + damagedKey + "</key>" + damagedValue + "\n";
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n" + keys + "</dict></plist>\n";
}

TEST_F(LoaderFaultTest, AbsurdNumbersInAParticleFileNeitherCrashNorExhaustMemory) {
    struct Case {
        const char* what;
        const char* key;
        const char* value;
        bool logged;  // the damage is worth a line naming the file
    };
    // The first three are inputs the fuzzer found: an allocation of 1e12 particles, and float
    // to integer conversions out of range.
    const Case cases[] = {
        {"a trillion particles", "maxParticles", "<real>1e12</real>", true},
        {"more particles than a float counts", "maxParticles", "<real>1e30</real>", true},
        {"blend factor out of range", "blendFuncDestination", "<real>1e20</real>", false},
        {"particle count not a number", "maxParticles", "<real>nan</real>", false},
        {"infinite lifespan", "particleLifespan", "<real>inf</real>", false},
        {"vanishing lifespan", "particleLifespan", "<real>1e-30</real>", false},
        {"negative lifespan", "particleLifespan", "<real>-4</real>", false},
        {"infinite speed", "speed", "<real>-inf</real>", false},
        {"speed beyond a float", "speed", "<real>1e300</real>", false},
        {"size not a number", "startParticleSize", "<string>nan</string>", false},
        {"angle beyond a float", "angle", "<integer>9223372036854775807</integer>", false},
        {"duration not a number", "duration", "<real>nan</real>", false},
    };
    // Every case rewrites the same effect.plist, so the parsed copy must be dropped before create,
    // or the second case would get the first one's emitter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("effect.plist", emitter(c.key, c.value));
        ParticleSystem::forgetParsedFiles();  // the same name, new contents
        // Taken just before create, so that only lines from this case's emitter are counted below.
        const std::uint64_t from = Log::nextIndex();
        ParticleSystem* system = ParticleSystem::create("effect.plist");
        scene_->addChild(system);
        system->setPosition({375, 300});
        // 10000 is the cap on live particles, whatever count the file asks for.
        EXPECT_LE(system->maxParticles(), 10000u);
        test::QuadCapture renderer;
        // 40 frames are about 0.67 s, longer than the normal lifespan of 0.5 s, so in the cases
        // that leave the lifespan alone particles also die and are replaced.
        for (int i = 0; i < 40; ++i) {
            frames(1);
            ASSERT_LE(system->particleCount(), system->maxParticles());
        }
        for (const auto& drawn : renderer.capture(*system)) ASSERT_TRUE(finite(drawn.quad));
        // The count is exact both ways: damage to the particle count that is capped gives one
        // line, and the other cases must add none.
        EXPECT_EQ(linesNaming(from, "effect.plist"), c.logged ? 1u : 0u);
        // Otherwise the emitters of earlier cases would go on running in the scene during the
        // later ones.
        system->removeFromParent();
    }
}

TEST_F(LoaderFaultTest, AParticleCapFromTheFileStillEmitsAtItsRate) {
    write("effect.plist", emitter("maxParticles", "<real>1e12</real>"));
    ParticleSystem* system = ParticleSystem::create("effect.plist");
    scene_->addChild(system);
    EXPECT_EQ(system->maxParticles(), 10000u);
    // By the file's count and lifespan this is 1e12 / 0.5 s, some 3e10 particles in a single
    // frame, so the cap has to hold from the first step.
    frames(1);
    EXPECT_GT(system->particleCount(), 0u);
    EXPECT_LE(system->particleCount(), 10000u);
}

// A file asking for 12800 particles of 1.6 s in a 0.05 s burst: capped at 10000 live ones, it
// still emits at its own 8000 a second (400 in the burst), not at the cap's 6250.
TEST_F(LoaderFaultTest, ACappedParticleFileEmitsAtItsOwnRate) {
    // emitter() can change one key only, so the lifespan and duration are swapped in its text. The
    // searched strings must match its normal entries to the letter: if find fails, replace throws
    // std::out_of_range.
    std::string text = emitter("maxParticles", "<integer>12800</integer>");
    const auto at = text.find("<key>particleLifespan</key><real>0.5</real>");
    text.replace(at, std::string("<key>particleLifespan</key><real>0.5</real>").size(),
                 "<key>particleLifespan</key><real>1.6</real>");
    const auto duration = text.find("<key>duration</key><real>-1</real>");
    text.replace(duration, std::string("<key>duration</key><real>-1</real>").size(),
                 "<key>duration</key><real>0.05</real>");
    write("burst.plist", text);
    const std::uint64_t from = Log::nextIndex();
    ParticleSystem* system = ParticleSystem::create("burst.plist");
    scene_->addChild(system);
    EXPECT_EQ(system->maxParticles(), 10000u);
    EXPECT_FLOAT_EQ(system->emissionRate(), 8000.0f);
    // Ten frames are 0.17 s: past the end of the 0.05 s burst, yet well short of the 1.6 s
    // lifespan, so the cap of 10000 is never reached.
    frames(10);
    // The burst lasts three frames of about 133 particles each. A tolerance of 8 takes up rounding
    // at its end, but not a whole frame too many or too few.
    EXPECT_NEAR(static_cast<double>(system->totalEmitted()), 400.0, 8.0);
    // The count is printed as the file has it.
    std::size_t asked = 0;
    for (const LogLine& line : Log::since(from))
        if (line.text.find("asks for 12800 particles; it gets 10000") != std::string::npos) ++asked;
    EXPECT_EQ(asked, 1u);
}

// Each tap makes an emitter: the file is read once, and later emitters come from what was
// parsed, even once the file and its picture are gone from the disk.
TEST_F(LoaderFaultTest, AParsedParticleFileIsReusedWithoutTheDisk) {
    write("spark.plist", emitter("maxParticles", "<integer>42</integer>"));
    // These emitters never join the scene, so a Ptr holds each one and the test steps it by hand.
    Ptr<ParticleSystem> first = ParticleSystem::create("spark.plist");
    ASSERT_EQ(first->maxParticles(), 42u);
    test::QuadCapture renderer;
    // 42 particles over 0.5 s are 84 a second, or 1.4 in this step: enough for one quad to draw.
    first->update(1.0f / 60);
    ASSERT_FALSE(renderer.capture(*first).empty());
    fs::remove(dir_ / "spark.plist");
    fs::remove(dir_ / "spark.png");
    const std::uint64_t from = Log::nextIndex();
    Ptr<ParticleSystem> later = ParticleSystem::create("spark.plist");
    EXPECT_EQ(later->maxParticles(), 42u);
    EXPECT_TRUE(later->isActive());
    later->update(1.0f / 60);
    EXPECT_FALSE(renderer.capture(*later).empty()) << "the picture was lost";
    // No line at all, whatever file it names: a failed attempt to read the disk would show up
    // here.
    EXPECT_EQ(Log::since(from).size(), 0u);
    // Asked to forget, the loader reads the disk again and finds the file gone.
    ParticleSystem::forgetParsedFiles();
    // A missing file still gives an emitter to call, but an inactive one.
    EXPECT_FALSE(ParticleSystem::create("spark.plist")->isActive());
}

// Renders nothing; counts the embedded pictures it is asked to decode.
class CountingRenderer : public NullRenderer {
public:
    // A null texture tells the loader that decoding failed, so the test can see whether it tries
    // again.
    Texture* loadTextureFromMemory(const std::uint8_t*, std::size_t, const std::string&) override {
        ++decodes;
        return nullptr;  // every embedded picture here is damaged
    }
    int decodes = 0;
};

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for an input of fewer than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // Three bytes make 24 bits, read as four groups of six from the top: three zero bytes give
        // AAAA.
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : {18, 12, 6, 0}) out += alphabet[(v >> shift) & 63];
    }
    // One byte left over fills two characters and two bytes left over fill three; = pads the group
    // to four. A single zero byte gives AA==, two give AAA=.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += std::string{alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63]} + "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += std::string{alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63]} + "=";
    }
    return out;
}

// zlib-compressed zeros: small text that inflates to bytes.
std::string compressedZeros(std::size_t bytes) {
    const std::vector<std::uint8_t> zeros(bytes, 0);
    // size goes in as the room available, here zlib's worst case, and comes back as the length
    // used, to which packed is then cut.
    uLongf size = compressBound(static_cast<uLong>(bytes));
    std::vector<std::uint8_t> packed(size);
    compress2(packed.data(), &size, zeros.data(), static_cast<uLong>(bytes), 9);
    packed.resize(size);
    return base64(packed);
}

// A picture problem is told as what it is, once per file, and a picture that failed to decode
// is not decoded again for the next tap.
TEST_F(LoaderFaultTest, PictureFaultsAreToldAsTheyAreAndMetOnce) {
    struct Case {
        const char* what;
        std::string picture;  // textureFileName, "" for none
        std::string data;     // textureImageData, absent when "-"
        const char* said;
        int decodes;  // embedded pictures handed to the renderer
    };
    // The limit is passed by a single byte. Twelve base64 characters hold nine bytes, so the cut
    // stream starts properly and then stops. The 64 zeros inflate well but are no picture, so this
    // is the one case that reaches the renderer; its empty said leaves the wording open.
    const Case cases[] = {
        {"no data and the file missing", "gone.png", "", "picture gone.png not found", 0},
        {"no data key and the file missing", "gone.png", "-", "picture gone.png not found", 0},
        {"data past the limit", "", compressedZeros(EmbeddedImage::kMaxBytes + 1),
         "textureImageData inflates past 32 MiB", 0},
        {"data that is not base64", "", "#not base64#", "damaged textureImageData", 0},
        {"data cut short", "gone.png", compressedZeros(4096).substr(0, 12), "damaged textureImageData", 0},
        {"data that is no picture", "", compressedZeros(64), "", 1},
        {"no picture at all", "", "-", "names no picture", 0},
    };
    CountingRenderer renderer;
    Runtime::instance().setRenderer(&renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = emitter("textureFileName", "<string>" + c.picture + "</string>");
        // The key goes in before the only closing dict tag. Empty data still writes the key with
        // an empty string, while "-" leaves the key out.
        if (c.data != "-")
            text.replace(text.find("</dict>"), 7,
                         "<key>textureImageData</key><string>" + c.data + "</string></dict>");
        write("effect.plist", text);
        ParticleSystem::forgetParsedFiles();
        renderer.decodes = 0;
        const std::uint64_t from = Log::nextIndex();
        // Twenty emitters from one parsed file: the decode count and the log must come out as for
        // one.
        for (int tap = 0; tap < 20; ++tap) scene_->addChild(ParticleSystem::create("effect.plist"));
        frames(2);
        EXPECT_EQ(renderer.decodes, c.decodes);
        std::size_t naming = 0, saying = 0;
        for (const LogLine& line : Log::since(from)) {
            if (line.text.find("effect.plist") == std::string::npos) continue;
            ++naming;
            if (*c.said && line.text.find(c.said) != std::string::npos) ++saying;
        }
        // With at most one line naming the file, and one that says the right thing, no second
        // complaint can hide behind the expected one.
        EXPECT_LE(naming, 1u);
        if (*c.said) {
            EXPECT_EQ(saying, 1u) << "expected \"" << c.said << "\"";
        }
        scene_->removeAllChildren();
    }
    // Runtime was given the address of a local, so it must let go before the test returns. An
    // ASSERT inside the loop would return early and skip this; the checks there use EXPECT.
    Runtime::instance().setRenderer(nullptr);
}

// The game makes an emitter for every tap: a bad file is one line, not one line a tap.
TEST_F(LoaderFaultTest, ABurstOfEmittersFromABadFileIsReportedOnce) {
    // 120 characters end inside the closing tag of the second key, so the XML itself is broken.
    // absent.plist in the list below is never written.
    write("cut.plist", emitter("", "").substr(0, 120));
    write("no-picture.plist", emitter("textureFileName", "<string>gone.png</string>"));
    write("greedy.plist", emitter("maxParticles", "<real>1e9</real>"));
    for (const std::string name : {"cut.plist", "no-picture.plist", "greedy.plist", "absent.plist"}) {
        SCOPED_TRACE(name);
        const std::uint64_t from = Log::nextIndex();
        // Parsed files are not forgotten between taps, so the single line must come from the first
        // and the other 29 stay quiet.
        for (int tap = 0; tap < 30; ++tap) {
            scene_->addChild(ParticleSystem::create(name));
            frames(1);
        }
        EXPECT_EQ(linesNaming(from, name), 1u);
    }
}

TEST_F(LoaderFaultTest, AbsurdGeometryInAFrameListGivesSpritesWithFiniteQuads) {
    // The entries use different sets of keys for a frame: strings in braces, separate numbers, and
    // textureRect with spriteSize. 1e39 is a finite double but beyond the largest float, about
    // 3.4e38, so it turns infinite if narrowed unchecked.
    const std::string list =
        "<key>nan.png</key><dict><key>frame</key><string>{{nan,nan},{nan,nan}}</string>"
        "<key>offset</key><string>{inf,-inf}</string><key>sourceSize</key><string>{nan,1}</string></dict>"
        "<key>huge.png</key><dict><key>frame</key><string>{{1e39,-1e39},{1e39,1e39}}</string>"
        "<key>rotated</key><true/><key>sourceSize</key><string>{1e39,1e39}</string></dict>"
        "<key>old.png</key><dict><key>x</key><real>inf</real><key>y</key><real>nan</real>"
        "<key>width</key><real>1e300</real><key>height</key><string>-inf</string>"
        "<key>originalWidth</key><real>nan</real></dict>"
        "<key>three.png</key><dict><key>textureRect</key><string>{{,},{,}}</string>"
        "<key>spriteSize</key><string>{9e99,}</string><key>aliases</key><array><integer>7</integer>"
        "<string></string></array></dict>";
    write("sheet.plist",
          "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + list +
              "</dict><key>metadata</key><dict><key>format</key><real>nan</real></dict></dict></plist>\n");
    SpriteFrameCache& cache = SpriteFrameCache::instance();
    // Damaged numbers must not make the sheet fail to load; without its frames the loop below
    // would have nothing to check.
    ASSERT_TRUE(cache.addSpriteFramesWithFile("sheet.plist", "sheet.png"));
    test::QuadCapture renderer;
    for (const std::string& name : cache.frameNames()) {
        SCOPED_TRACE(name);
        Sprite* sprite = Sprite::createWithSpriteFrameName(name);
        scene_->addChild(sprite);
        sprite->setPosition({100, 100});
        const Rect box = sprite->getBoundingBox();
        EXPECT_TRUE(std::isfinite(box.origin.x) && std::isfinite(box.origin.y) &&
                    std::isfinite(box.size.width) && std::isfinite(box.size.height));
        for (const auto& drawn : renderer.capture(*sprite)) EXPECT_TRUE(finite(drawn.quad));
    }
    // The sprites are all still in the scene, so whole frames are also run with them there.
    frames(2);
}

}  // namespace
