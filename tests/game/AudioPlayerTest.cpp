// The sound player: what it preloads, the sound setting over every effect, and the music's
// three states with the engine calls each operation makes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <engine/Engine.h>
#include <engine/NullBackends.h>

#include "GameTest.h"
#include "app/GameApplication.h"
#include "app/GameData.h"
#include "services/LanterraAudioPlayer.h"

namespace {

using Kind = engine::AudioCall::Kind;

// Drives the one shared LanterraAudioPlayer against a recording audio back end and compares the
// calls it logged with literal expectations. The player and the static GameData::turnOffMusic
// outlive each test, so SetUp puts both back to a known start: stopped, sound on, no effects
// noted. A test sets the setting, calls player methods, then reads audio_.calls(),
// takePlayedEffects() or the state name. The call record belongs to the fixture and starts empty
// for each test, but not for each case inside a loop, so looping tests clear it themselves.
class AudioPlayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Runtime::instance().setAudio(&audio_);
        player_ = LanterraAudioPlayer::getInstance();
        // The flags are written directly because stopping music that an earlier test left playing
        // would put a StopMusic call into this test's fresh record.
        player_->isMusicPlaying = false;
        player_->isMusicPaused = false;
        // Called only to empty the list of names left by an earlier test; the result is dropped.
        player_->takePlayedEffects();
        GameData::turnOffMusic = false;
    }
    void TearDown() override {
        // audio_ is destroyed with the fixture, so the runtime must give up its pointer to it
        // here.
        engine::Runtime::instance().setAudio(nullptr);
        GameData::turnOffMusic = false;
        GameTest::TearDown();
    }

    // The logged calls that start, pause, resume or stop music, in order. Effect calls and
    // PreloadMusic are left out, so a test can compare the music sequence alone.
    std::vector<Kind> musicCalls() const {
        std::vector<Kind> out;
        for (const auto& c : audio_.calls())
            if (c.kind == Kind::PlayMusic || c.kind == Kind::PauseMusic || c.kind == Kind::ResumeMusic ||
                c.kind == Kind::StopMusic)
                out.push_back(c.kind);
        return out;
    }

    engine::NullAudio audio_;
    LanterraAudioPlayer* player_ = nullptr;
};

TEST_F(AudioPlayerTest, PreloadsEverySoundInOrderWhateverTheSetting) {
    GameData::turnOffMusic = true;
    player_->preLoadAudio();
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::PreloadEffect, "sound/OneTwoThreeGo.mp3"}, {Kind::PreloadEffect, "sound/sound_behit.mp3"},
        {Kind::PreloadMusic, "sound/sound_bg.mp3"},       {Kind::PreloadEffect, "sound/sound_gameover.mp3"},
        {Kind::PreloadEffect, "sound/sound_hit.mp3"},     {Kind::PreloadEffect, "sound/sound_miss.mp3"},
        {Kind::PreloadEffect, "sound/sound_win.mp3"},     {Kind::PreloadEffect, "sound/sound_button.mp3"},
    };
    // Fatal on a mismatch, since the loop below indexes the record by the length of the expected
    // list.
    ASSERT_EQ(audio_.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(audio_.calls()[i].kind, expected[i].first) << i;
        EXPECT_EQ(audio_.calls()[i].path, expected[i].second) << i;
    }
}

TEST_F(AudioPlayerTest, EachEffectPlaysItsFileOnceUnlessTheSoundIsOff) {
    const std::vector<std::pair<void (LanterraAudioPlayer::*)(), std::string>> effects = {
        {&LanterraAudioPlayer::playHit, "sound/sound_hit.mp3"},
        {&LanterraAudioPlayer::playMiss, "sound/sound_miss.mp3"},
        {&LanterraAudioPlayer::playBeingHit, "sound/sound_behit.mp3"},
        {&LanterraAudioPlayer::playCountdown, "sound/OneTwoThreeGo.mp3"},
        {&LanterraAudioPlayer::playWin, "sound/sound_win.mp3"},
        {&LanterraAudioPlayer::playGameOver, "sound/sound_gameover.mp3"},
        {&LanterraAudioPlayer::playButton, "sound/sound_button.mp3"},
    };
    for (const auto& [play, file] : effects) {
        audio_.clearCalls();
        // The silent run comes first and must leave both the record and the noted names empty, so
        // whatever is found after the second run came from that run alone.
        GameData::turnOffMusic = true;
        (player_->*play)();
        EXPECT_TRUE(audio_.calls().empty()) << file;
        EXPECT_TRUE(player_->takePlayedEffects().empty()) << file;

        GameData::turnOffMusic = false;
        (player_->*play)();
        ASSERT_EQ(audio_.calls().size(), 1u) << file;
        const auto& call = audio_.calls()[0];
        EXPECT_EQ(call.kind, Kind::PlayEffect);
        EXPECT_EQ(call.path, file);
        EXPECT_FLOAT_EQ(call.pitch, 1.0f);
        EXPECT_FLOAT_EQ(call.pan, 0.0f);
        EXPECT_FLOAT_EQ(call.gain, 1.0f);
        // Taking the names also empties the list, which is why each pass sees one name and not
        // those of the effects before it.
        EXPECT_EQ(player_->takePlayedEffects(), std::vector<std::string>{file});
    }
}

TEST_F(AudioPlayerTest, MusicFollowsItsStateTable) {
    using P = LanterraAudioPlayer;
    // One operation and the setting in force when it is called, so a case can switch the sound
    // between two operations.
    struct Step {
        void (P::*op)();
        bool soundOff;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Kind> calls;
        const char* state;
    };
    // Each case starts from stopped. In the third, five operations leave three calls: the second
    // pause finds the music already paused and the second resume finds it already playing. Stop is
    // the one operation that must still reach the engine with the sound off, as the last case
    // shows.
    const Case cases[] = {
        {"play twice starts once",
         {{&P::playBackgroundMusic, false}, {&P::playBackgroundMusic, false}},
         {Kind::PlayMusic},
         "playing"},
        {"pause and resume while stopped do nothing",
         {{&P::pauseBackgroundMusic, false}, {&P::resumeBackgroundMusic, false}},
         {},
         "stopped"},
        {"paused twice resumes once",
         {{&P::playBackgroundMusic, false},
          {&P::pauseBackgroundMusic, false},
          {&P::pauseBackgroundMusic, false},
          {&P::resumeBackgroundMusic, false},
          {&P::resumeBackgroundMusic, false}},
         {Kind::PlayMusic, Kind::PauseMusic, Kind::ResumeMusic},
         "playing"},
        {"after a stop resume does nothing and play starts again",
         {{&P::playBackgroundMusic, false},
          {&P::stopBackgroundMusic, false},
          {&P::resumeBackgroundMusic, false},
          {&P::playBackgroundMusic, false}},
         {Kind::PlayMusic, Kind::StopMusic, Kind::PlayMusic},
         "playing"},
        {"stop from paused",
         {{&P::playBackgroundMusic, false},
          {&P::pauseBackgroundMusic, false},
          {&P::stopBackgroundMusic, false}},
         {Kind::PlayMusic, Kind::PauseMusic, Kind::StopMusic},
         "stopped"},
        {"sound off: no start; switched on, the next start plays",
         {{&P::playBackgroundMusic, true}, {&P::playBackgroundMusic, false}},
         {Kind::PlayMusic},
         "playing"},
        {"sound off while playing: pause and resume do nothing",
         {{&P::playBackgroundMusic, false},
          {&P::pauseBackgroundMusic, true},
          {&P::resumeBackgroundMusic, true}},
         {Kind::PlayMusic},
         "playing"},
        {"sound off while paused: resume does nothing, stop still stops",
         {{&P::playBackgroundMusic, false},
          {&P::pauseBackgroundMusic, false},
          {&P::resumeBackgroundMusic, true},
          {&P::stopBackgroundMusic, true}},
         {Kind::PlayMusic, Kind::PauseMusic, Kind::StopMusic},
         "stopped"},
    };
    for (const Case& c : cases) {
        // Back to stopped: the first case ends playing, and without this the second case's pause
        // would log a call.
        SetUp();
        // SetUp leaves the record alone, so the previous case's calls must go here.
        audio_.clearCalls();
        for (const Step& s : c.steps) {
            GameData::turnOffMusic = s.soundOff;
            (player_->*s.op)();
        }
        EXPECT_EQ(musicCalls(), c.calls) << c.name;
        EXPECT_EQ(player_->musicStateName(), c.state) << c.name;
        // Two flags encode three states; both set at once would be a fourth that has no meaning.
        EXPECT_FALSE(player_->isMusicPlaying && player_->isMusicPaused) << c.name;
    }
}

TEST_F(AudioPlayerTest, MusicIsOneTrackPlayedOnceNotLooped) {
    player_->playBackgroundMusic();
    ASSERT_EQ(audio_.calls().size(), 1u);
    EXPECT_EQ(audio_.calls()[0].path, "sound/sound_bg.mp3");
    EXPECT_FALSE(audio_.calls()[0].loop);
}

TEST_F(AudioPlayerTest, AllEffectsPauseAndResumeWhateverTheSetting) {
    GameData::turnOffMusic = true;
    player_->pauseAllEffect();
    player_->resumeAllEffect();
    ASSERT_EQ(audio_.calls().size(), 2u);
    EXPECT_EQ(audio_.calls()[0].kind, Kind::PauseAllEffects);
    EXPECT_EQ(audio_.calls()[1].kind, Kind::ResumeAllEffects);
}

TEST_F(AudioPlayerTest, BackgroundFreezesTheLoopAndForegroundResumesOnlyMusicThatWasPlaying) {
    GameApplication app;
    auto& runtime = engine::Runtime::instance();
    for (const bool playing : {true, false}) {
        // The first pass ends with music playing, so the second needs the reset to begin from
        // stopped.
        SetUp();
        audio_.clearCalls();
        if (playing) player_->playBackgroundMusic();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(runtime.isLoopRunning());
        app.applicationWillEnterForeground();
        EXPECT_TRUE(runtime.isLoopRunning());
        // With nothing playing, the round trip must log no music call at all; a resume here would
        // start music the player never asked for.
        const std::vector<Kind> expected =
            playing ? std::vector<Kind>{Kind::PlayMusic, Kind::PauseMusic, Kind::ResumeMusic}
                    : std::vector<Kind>{};
        EXPECT_EQ(musicCalls(), expected) << "playing " << playing;
        EXPECT_EQ(player_->musicStateName(), playing ? "playing" : "stopped");
    }
}

TEST_F(AudioPlayerTest, WithTheSoundOffBackgroundAndForegroundMakeNoMusic) {
    GameApplication app;
    player_->playBackgroundMusic();
    // Drops the PlayMusic logged while the sound was still on, so only the background and
    // foreground steps are judged.
    audio_.clearCalls();
    GameData::turnOffMusic = true;
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(musicCalls().empty());
}

// Effects played with no dump to take them (a headless soak) keep a recent window, as the
// null audio's record does.
TEST_F(AudioPlayerTest, EffectsNobodyTakesKeepARecentWindow) {
    // Four windows plus one, enough to overrun even the doubled limit checked below: a window of W
    // names gets 4W + 1 plays.
    constexpr std::size_t kMany = LanterraAudioPlayer::kKeptEffects * 4 + 1;
    for (std::size_t i = 0; i < kMany; ++i) player_->playHit();
    // The limit is twice the window, which leaves room for trimming in batches instead of on every
    // call.
    EXPECT_LE(audio_.calls().size(), 2 * engine::NullAudio::kKeptCalls);
    const std::vector<std::string> played = player_->takePlayedEffects();
    EXPECT_LE(played.size(), 2 * LanterraAudioPlayer::kKeptEffects);
    // The lower bound matters as much as the upper: a player that threw everything away would pass
    // the check above.
    EXPECT_GE(played.size(), LanterraAudioPlayer::kKeptEffects);
}

}  // namespace
