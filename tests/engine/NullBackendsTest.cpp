// Headless backends: size-only textures from the PNG header, recorded audio calls.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

// Checks the backends that stand in for a display and a sound device: what they accept, report and
// record. Texture tests write small files into a directory named after the running test and load
// them through the renderer, which needs just the start of a PNG. Draw calls are counted between
// the beginning and end of a frame, and audio calls go into a list that the tests read back. That
// list and the host's list of opened links are bounded, so long runs do not grow them without
// limit.
std::filesystem::path scratch() {
    const auto dir = std::filesystem::path(REDHOOD_TEST_TMP) / "core-null-backends" /
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// Binary mode keeps the carriage returns and zeros intact, and the temporary stream closes at the
// end of the statement, so the file is complete before anyone loads it.
void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The signature and an IHDR chunk for w x h; the pixel data is never read.
std::string pngHeader(unsigned w, unsigned h) {
    // The explicit lengths matter: these literals contain zero bytes, and a plain conversion from
    // a C string would stop at the first one.
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores sizes with the highest byte first, so 300 is written as 00 00 01 2c.
    for (unsigned v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

TEST(NullBackendsTest, TexturesTakeTheirSizeFromThePngHeader) {
    const auto dir = scratch();
    writeBytes(dir / "wolf.png", pngHeader(300, 120));
    // Twenty bytes hold the signature (8), the chunk length (4), its name (4) and the width (4),
    // so the height is cut off.
    writeBytes(dir / "short.png", pngHeader(300, 120).substr(0, 20));
    writeBytes(dir / "text.png", "not a picture at all, just some text");
    NullRenderer r;
    Ptr<Texture> t = r.loadTexture((dir / "wolf.png").string());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 300);
    EXPECT_EQ(t->height(), 120);
    EXPECT_EQ(t->handle(), nullptr);
    EXPECT_EQ(r.loadTexture((dir / "short.png").string()), nullptr);
    EXPECT_EQ(r.loadTexture((dir / "text.png").string()), nullptr);
    EXPECT_EQ(r.loadTexture((dir / "missing.png").string()), nullptr);
    // No frame loop runs in this test, so the release pool is emptied by hand.
    Ref::drainReleasePool();
}

TEST(NullBackendsTest, DrawCallsAndQuadsAreCountedPerFrame) {
    NullRenderer r;
    Quad quads[3]{};
    r.beginFrame({});
    r.drawQuads(nullptr, BlendMode::Normal, quads, 3);
    r.drawQuads(nullptr, BlendMode::Additive, quads, 1);
    r.endFrame();
    // Two calls carrying 3 + 1 quads; the empty frame that follows must replace these figures
    // rather than add to them.
    EXPECT_EQ(r.drawCallsLastFrame(), 2u);
    EXPECT_EQ(r.quadsLastFrame(), 4u);
    r.beginFrame({});
    r.endFrame();
    EXPECT_EQ(r.drawCallsLastFrame(), 0u);
}

TEST(NullBackendsTest, AudioRecordsEveryCallAndTracksTheMusic) {
    NullAudio a;
    a.preloadEffect("sound/hit.mp3");
    EXPECT_GT(a.playEffect("sound/hit.mp3", 1.0f, 0.0f, 0.5f), 0);
    EXPECT_EQ(a.musicState(), MusicState::Stopped);
    // The call has no effect on the state but is still recorded, which puts playMusic at index 3
    // below and makes seven calls in all.
    a.resumeMusic();  // nothing paused: nothing changes
    EXPECT_EQ(a.musicState(), MusicState::Stopped);
    a.playMusic("sound/bgm.mp3", false);
    a.pauseMusic();
    EXPECT_EQ(a.musicState(), MusicState::Paused);
    a.resumeMusic();
    EXPECT_EQ(a.musicState(), MusicState::Playing);
    a.stopMusic();
    EXPECT_EQ(a.musicState(), MusicState::Stopped);
    ASSERT_EQ(a.calls().size(), 7u);
    EXPECT_EQ(a.calls()[1].kind, AudioCall::Kind::PlayEffect);
    EXPECT_EQ(a.calls()[1].gain, 0.5f);
    EXPECT_EQ(a.calls()[3].path, "sound/bgm.mp3");
    EXPECT_FALSE(a.calls()[3].loop);
}

// A run of hundreds of games keeps only the latest calls and links, newest last, instead of
// every one it ever made.
TEST(NullBackendsTest, RecordsKeepARecentWindowNotEverything) {
    NullAudio a;
    NullHost h;
    constexpr std::size_t kMany = NullAudio::kKeptCalls * 5 + 3;
    // The longest length either list reaches is tracked after each step, since a look at the end
    // alone could miss a peak.
    std::size_t most = 0;
    for (std::size_t i = 0; i < kMany; ++i) {
        a.playEffect("sound/" + std::to_string(i) + ".mp3", 1, 0, 1);
        h.openURL("https://example.org/" + std::to_string(i));
        most = std::max({most, a.calls().size(), h.opened.size()});
    }
    // The bound is twice the kept count, which leaves room to trim in batches, while at least the
    // kept count must remain at the end.
    EXPECT_LE(most, 2 * NullAudio::kKeptCalls);
    ASSERT_GE(a.calls().size(), NullAudio::kKeptCalls);
    EXPECT_EQ(a.calls().back().path, "sound/" + std::to_string(kMany - 1) + ".mp3");
    EXPECT_EQ(a.calls()[a.calls().size() - 2].path, "sound/" + std::to_string(kMany - 2) + ".mp3");
    ASSERT_GE(h.opened.size(), NullAudio::kKeptCalls);
    EXPECT_EQ(h.opened.back(), "https://example.org/" + std::to_string(kMany - 1));
}

}  // namespace
