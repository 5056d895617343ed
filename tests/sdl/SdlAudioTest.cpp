// SDL_mixer audio on SDL's disk driver (it writes the mix to a file as fast as it can, so no
// sound card is needed and a short track ends in a moment): effects played once, paused and
// resumed; one music track played once, paused, resumed, stopped, and stopped by itself;
// MP3 files; missing files; and no device at all.

#include <gtest/gtest.h>

#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "MixerLibrary.h"
#include "Pictures.h"
#include "SdlAudio.h"
#include "SdlTest.h"
#include "engine/Engine.h"
#include "engine/NullBackends.h"
#include "engine/sdl/DesktopHost.h"

using namespace engine;
using engine::sdl::SdlAudio;

namespace {

// tone(), the WAV header and the MP3 encoder share this rate, so a clip's sample count divided by
// it is its length in seconds.
constexpr int kRate = 44100;

// Makes a mono 440 Hz sine with a peak of 8000, well inside the 16-bit range. The length is cut to
// whole samples: 0.05 seconds gives 2205 of them.
std::vector<std::int16_t> tone(double seconds) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / kRate));
    return pcm;
}

// Writes a 44-byte header and then the samples. The u32 and u16 helpers copy numbers in the
// machine's own byte order, which is the order WAV wants on a little-endian processor.
void writeWav(const std::string& path, const std::vector<std::int16_t>& pcm) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36. With 2205 samples, bytes is 4410 and the size 4446.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes long: plain PCM, one channel, the rate, bytes per second, bytes
    // per sample frame and bits per sample. The byte rate and frame size must change along with
    // the channel count or sample width.
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
}

void writeMp3(const std::string& path, std::vector<std::int16_t> pcm) {
    lame_global_flags* lame = lame_init();
    lame_set_in_samplerate(lame, kRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    ASSERT_GE(lame_init_params(lame), 0);
    // LAME's documented worst case for the output: one and a quarter bytes a sample plus 7200. The
    // 0.3 second track has 13230 samples, so the buffer gets 16537 + 7200 = 23737 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                               static_cast<int>(mp3.size()));
    ASSERT_GE(n, 0);
    // The encoder holds back samples until it has whole frames. The flush writes what is left
    // after the first n bytes; without it the end of the track would be lost.
    const int tail = lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
    lame_close(lame);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), n + tail);
}

// The mixer runs on its own thread: give it a few seconds of real time to get somewhere.
bool eventually(const std::function<bool()>& done) {
    // The steady clock keeps the limit right if the system time is changed. The condition is asked
    // before the deadline is looked at, so one that already holds succeeds at once, and false
    // means it stayed unmet until the ten seconds were over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// Gives each test its own folder of sounds and the disk driver's settings, but leaves opening the
// audio to the test, so that one can choose another driver first.
class SdlAudioTest : public SdlTest {
protected:
    void SetUp() override {
        SdlTest::SetUp();
        dir = test::scratchDir("audio");
        // SDL reads these variables when the audio device is opened, so they have to be set before
        // open(). A delay of 0 takes out the wait between buffers.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "mix.raw").c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        // Names such as "sound/short.wav" are then found in the scratch folder, with no search
        // folders left over from elsewhere.
        Files::instance().setAssetRoot(dir.string());
        Files::instance().setSearchPaths({});
        std::filesystem::create_directories(dir / "sound");
        writeWav((dir / "sound/short.wav").string(), tone(0.05));
        // Thirty seconds leaves the effects running while a test pauses, resumes and counts them;
        // the other two clips are short because tests wait for them to end.
        writeWav((dir / "sound/long.wav").string(), tone(30));
        writeMp3((dir / "sound/track.mp3").string(), tone(0.3));
    }
    void TearDown() override {
        // The engine goes first, because the disk driver writes mix.raw into the folder while the
        // device is open.
        audio.reset();
        std::filesystem::remove_all(dir);
        SdlTest::TearDown();
    }
    void open() {
        audio = SdlAudio::open();
        ASSERT_NE(audio, nullptr) << "the disk audio driver would not open";
    }

    std::filesystem::path dir;
    std::unique_ptr<SdlAudio> audio;
};

TEST_F(SdlAudioTest, EffectsPlayOnceThroughTheSearchFolders) {
    open();
    audio->preloadEffect("sound/short.wav");
    const int id = audio->playEffect("sound/short.wav");
    EXPECT_GT(id, 0);
    EXPECT_EQ(audio->playingEffects(), 1);
    EXPECT_TRUE(eventually([&] { return audio->playingEffects() == 0; }));  // not looped
    // The first effect has ended by now, yet its id must not come back: the new one has to be
    // larger.
    const int again = audio->playEffect("sound/short.wav", 1.0f, -1.0f, 0.5f);
    EXPECT_GT(again, id);
}

TEST_F(SdlAudioTest, AllEffectsPauseResumeAndStop) {
    open();
    audio->playEffect("sound/long.wav");
    audio->playEffect("sound/long.wav", 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(audio->playingEffects(), 2);
    audio->pauseAllEffects();
    // With -1, SDL_mixer returns how many channels are paused, so this asks the mixer itself and
    // not the engine's own count.
    EXPECT_EQ(Mix_Paused(-1), 2);
    audio->resumeAllEffects();
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(audio->playingEffects(), 2);
    audio->stopAllEffects();
    EXPECT_EQ(audio->playingEffects(), 0);
}

TEST_F(SdlAudioTest, MusicPlaysOncePausesResumesAndEndsByItself) {
    open();
    EXPECT_EQ(audio->musicState(), MusicState::Stopped);
    audio->preloadMusic("sound/track.mp3");
    audio->playMusic("sound/track.mp3");
    EXPECT_EQ(audio->musicState(), MusicState::Playing);
    audio->pauseMusic();
    EXPECT_EQ(audio->musicState(), MusicState::Paused);
    audio->resumeMusic();
    EXPECT_EQ(audio->musicState(), MusicState::Playing);
    // The MP3 track plays to its end once and is not started again.
    EXPECT_TRUE(eventually([&] { return audio->musicState() == MusicState::Stopped; }));
    // Checked with the mixer too, so a Stopped state cannot hide a track that was started again.
    EXPECT_FALSE(Mix_PlayingMusic());
    audio->resumeMusic();  // nothing to resume once it has ended
    EXPECT_EQ(audio->musicState(), MusicState::Stopped);

    audio->playMusic("sound/track.mp3");
    audio->stopMusic();
    EXPECT_EQ(audio->musicState(), MusicState::Stopped);
    audio->pauseMusic();  // nothing to pause
    EXPECT_EQ(audio->musicState(), MusicState::Stopped);
}

// The same MP3 that serves as music elsewhere is played here through the effects path.
TEST_F(SdlAudioTest, Mp3EffectsPlay) {
    open();
    EXPECT_GT(audio->playEffect("sound/track.mp3"), 0);
    EXPECT_EQ(audio->playingEffects(), 1);
}

TEST_F(SdlAudioTest, MissingFilesPlayNothingAndAreLoggedOnce) {
    open();
    // Taken first, so that only lines logged by the calls below are counted.
    const std::uint64_t from = Log::nextIndex();
    EXPECT_EQ(audio->playEffect("sound/absent.mp3"), 0);
    EXPECT_EQ(audio->playEffect("sound/absent.mp3"), 0);
    audio->playMusic("sound/absent-track.mp3");
    audio->playMusic("sound/absent-track.mp3");
    EXPECT_EQ(audio->musicState(), MusicState::Stopped);
    // Four failed calls on two names give two lines: one for each missing file, whether effect or
    // music.
    EXPECT_EQ(Log::since(from).size(), 2u);
}

TEST_F(SdlAudioTest, NoDeviceMeansNoAudioEngineAndOneLogLine) {
    // Replaces the disk driver chosen in SetUp(), which sets it again for the next test.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::uint64_t from = Log::nextIndex();
    EXPECT_EQ(SdlAudio::open(), nullptr);
    EXPECT_EQ(Log::since(from).size(), 1u);
}

// The mixer is looked up at run time: a missing file or one that is not SDL_mixer is named
// and gives no table (the caller plays silent); the real one gives every function.
TEST_F(SdlAudioTest, TheMixerLibraryIsFoundOrNamedAsMissing) {
    struct Case {
        std::string file;
        bool found;
        const char* problem;
    };
    // The second file is a real library that loads but lacks the mixer's functions, so it fails at
    // a later step than the first, which cannot be loaded at all.
    const Case cases[] = {
        {"libredhood-no-such-mixer.so.0", false, "libredhood-no-such-mixer.so.0"},
        {"libSDL2-2.0.so.0", false, "is not SDL_mixer 2 (it has no Mix_Linked_Version)"},
        {sdl::MixerLibrary::defaultFile(), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string problem;
        const sdl::MixerLibrary* mix = sdl::MixerLibrary::openFile(c.file, problem);
        EXPECT_EQ(mix != nullptr, c.found);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        if (!mix) continue;
        // The loaded library must have the same major version as the headers this test was
        // compiled with.
        EXPECT_EQ(mix->linkedVersion()->major, SDL_MIXER_MAJOR_VERSION);
        EXPECT_NE(mix->playingMusic, nullptr);
        EXPECT_EQ(sdl::MixerLibrary::openFile(c.file, problem), mix);  // opened once
    }
}

TEST_F(SdlAudioTest, HeadlessHostsRecordAudioInTheNullEngine) {
    Runtime::instance().reset();
    const std::uint64_t from = Log::nextIndex();
    {
        // The host lives in an inner block, so it is gone before the log is counted and the
        // runtime is reset.
        sdl::DesktopHost host;
        sdl::DesktopOptions options;
        options.headless = true;
        ASSERT_TRUE(host.init(options));
        auto* null = dynamic_cast<NullAudio*>(host.audio());
        ASSERT_NE(null, nullptr);
        EXPECT_EQ(&Runtime::instance().audio(), host.audio());
        Runtime::instance().audio().playEffect("sound/short.wav");
        ASSERT_EQ(null->calls().size(), 1u);
        EXPECT_EQ(null->calls()[0].kind, AudioCall::Kind::PlayEffect);
        // Recording calls must not start SDL's audio subsystem.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
    // Counts lines from before the host was made until after it was destroyed, and exactly one may
    // mention audio.
    std::size_t audioLines = 0;
    for (const LogLine& line : Log::since(from))
        if (line.text.find("audio") != std::string::npos) ++audioLines;
    EXPECT_EQ(audioLines, 1u);
    Runtime::instance().reset();
}

}  // namespace
