// Every built sound decoded the way the game decodes it (SDL_mixer, on the dummy audio driver,
// into mono floats at 44.1 kHz) and checked as a player would hear it: effects start at once,
// nothing reaches full scale or clips, nothing ends on a click, and the tune is long, bright
// enough to have air in it, and loops without a jump at its seam.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

double dbfs(double level) {
    return 20 * std::log10(std::max(level, 1e-12));
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    if (to <= from) return 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

/// The level above `hz` against the whole: four cascaded second-order Butterworth high-passes.
double levelAbove(const std::vector<float>& s, double hz) {
    const double w = 2 * 3.141592653589793 * hz / kRate, c = std::cos(w),
                 alpha = std::sin(w) / std::sqrt(2.0);
    const double a0 = 1 + alpha;
    const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = (1 + c) / 2 / a0;
    const double a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    std::vector<double> x(s.begin(), s.end());
    for (int stage = 0; stage < 4; ++stage) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double high = 0;
    for (double v : x) high += v * v;
    const double all = rms(s, 0, s.size());
    return dbfs(std::sqrt(high / static_cast<double>(x.size()))) - dbfs(all);
}

class GameSoundsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) driverBefore() = was;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_F32SYS, 1, 1024), 0) << Mix_GetError();
        int rate = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        ASSERT_EQ(rate, kRate);
        ASSERT_EQ(format, AUDIO_F32SYS);
        ASSERT_EQ(channels, 1);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The other suites in this binary choose their own driver, or none.
        if (driverBefore().empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", driverBefore().c_str(), 1);
    }
    static std::string& driverBefore() {
        static std::string was;
        return was;
    }

    static std::vector<float> decode(const std::string& name) {
        const std::string path = std::string(REDHOOD_ASSET_DIR) + "/sound/" + name;
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            ADD_FAILURE() << "cannot decode " << path << ": " << Mix_GetError();
            return {};
        }
        const auto* f = reinterpret_cast<const float*>(chunk->abuf);
        std::vector<float> samples(f, f + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
        return samples;
    }
};

struct Expect {
    const char* name;
    double minSeconds;
    double maxOnsetMs;
};

// Peaks stay a decibel under full scale; the first sound louder than -40 dBFS comes within the
// onset time; the last 10 ms are near silence and the very last sample is close to zero.
void checkLevelsAndEnds(const std::string& name, const std::vector<float>& s, double maxOnsetMs) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(s.empty());
    float peak = 0;
    std::size_t atPeak = 0, onset = s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float a = std::abs(s[i]);
        if (a > peak) peak = a;
        if (onset == s.size() && a > 0.01f) onset = i;
    }
    for (float v : s)
        if (std::abs(v) >= peak * 0.9999f) ++atPeak;
    EXPECT_LE(dbfs(peak), -1.0);
    EXPECT_LE(atPeak, 2u) << "a flat top: the peak is held over several samples";
    ASSERT_LT(onset, s.size()) << "silent";
    EXPECT_LT(1000.0 * static_cast<double>(onset) / kRate, maxOnsetMs);
    const std::size_t tail = kRate / 100;
    EXPECT_LT(dbfs(rms(s, s.size() - tail, s.size())), -50.0) << "still sounding at its end";
    EXPECT_LT(std::abs(s.back()), 0.003f);
}

}  // namespace

TEST_F(GameSoundsTest, EffectsStartAtOnceStayUnderFullScaleAndEndQuietly) {
    const Expect effects[] = {
        {"sound_hit.mp3", 0.3, 5},     {"sound_miss.mp3", 0.2, 5}, {"sound_behit.mp3", 0.2, 5},
        {"OneTwoThreeGo.mp3", 3.0, 5}, {"sound_win.mp3", 1.5, 5},  {"sound_gameover.mp3", 1.5, 5},
        {"sound_button.mp3", 0.05, 5},
    };
    for (const Expect& e : effects) {
        const std::vector<float> s = decode(e.name);
        checkLevelsAndEnds(e.name, s, e.maxOnsetMs);
        EXPECT_GE(static_cast<double>(s.size()) / kRate, e.minSeconds) << e.name;
    }
}

TEST_F(GameSoundsTest, TheHitChimeRingsOutInsteadOfStopping) {
    // Its level falls step by step over the last part: no cliff between two 20 ms windows.
    const std::vector<float> s = decode("sound_hit.mp3");
    ASSERT_GT(s.size(), static_cast<std::size_t>(kRate / 4));
    const std::size_t w = kRate / 50;
    double before = dbfs(rms(s, kRate / 10, kRate / 10 + w));
    for (std::size_t at = kRate / 10 + w; at + w <= s.size(); at += w) {
        const double now = dbfs(rms(s, at, at + w));
        if (before > -45) {
            EXPECT_GT(now, before - 12) << "the ring stops at " << at * 1000 / kRate << " ms";
        }
        before = now;
    }
}

TEST_F(GameSoundsTest, TheMissIsASoftToneNotABuzz) {
    // A square-ish buzz has a crest factor near 1.5 and most of its level in one steady drone.
    const std::vector<float> s = decode("sound_miss.mp3");
    ASSERT_FALSE(s.empty());
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    const double level = rms(s, 0, s.size());
    RecordProperty("crest_factor", std::to_string(peak / level));
    EXPECT_GT(peak / level, 3.0);
}

TEST_F(GameSoundsTest, TheTuneIsLongBrightAndLoopsWithoutAClick) {
    const std::vector<float> s = decode("sound_bg.mp3");
    checkLevelsAndEnds("sound_bg.mp3", s, 50);
    EXPECT_GE(static_cast<double>(s.size()) / kRate, 70.0);
    // Air: the part above 8 kHz is heard, not buried 60 dB down.
    const double air = levelAbove(s, 8000);
    RecordProperty("above_8khz_db", std::to_string(air));
    EXPECT_GT(air, -36.0);
    // The seam: played again from the start, the jump from the last sample to the first is
    // no bigger than the music's own sample-to-sample steps around there.
    ASSERT_GT(s.size(), 2u);
    EXPECT_LT(std::abs(s.front() - s.back()), 0.005f);
    EXPECT_LT(dbfs(rms(s, 0, kRate / 200)), -40.0) << "the loop comes back in with a jump";
}
