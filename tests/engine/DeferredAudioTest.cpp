// Sound opened late: the engine behind the deferred one is opened at start() or at the first
// sound wanted, once; preloads asked for before are made then, in order; and an engine that
// cannot be opened leaves the game silent, asked once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "audio/DeferredAudio.h"
#include "engine/NullBackends.h"

using namespace engine;

namespace {

using Kind = AudioCall::Kind;

class DeferredAudioTest : public EngineTest {
protected:
    // An opener that makes a recording engine (or nothing, when `fails`) and counts its calls.
    DeferredAudio::Opener opener(bool fails = false) {
        return [this, fails]() -> std::unique_ptr<AudioEngine> {
            ++opens;
            if (fails) return nullptr;
            auto made = std::make_unique<NullAudio>();
            behind = made.get();
            return made;
        };
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const AudioCall& c : behind->calls()) out.push_back(c.kind);
        return out;
    }

    int opens = 0;
    NullAudio* behind = nullptr;
};

TEST_F(DeferredAudioTest, NothingIsOpenedBeforeStartAndPreloadsAreMadeThenInOrder) {
    DeferredAudio audio(opener());
    audio.preloadEffect("sound/a.mp3");
    audio.preloadMusic("sound/track.mp3");
    audio.preloadEffect("sound/b.mp3");
    // Nothing has played, so there is nothing to pause, resume or stop, and no reason to open.
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.stopAllEffects();
    audio.pauseMusic();
    audio.resumeMusic();
    audio.stopMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    EXPECT_EQ(opens, 0);
    EXPECT_FALSE(audio.started());
    EXPECT_EQ(audio.opened(), nullptr);

    audio.start();
    audio.start();
    EXPECT_EQ(opens, 1);
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(audio.opened(), behind);
    ASSERT_EQ(kinds(), (std::vector<Kind>{Kind::PreloadEffect, Kind::PreloadMusic, Kind::PreloadEffect}));
    EXPECT_EQ(behind->calls()[0].path, "sound/a.mp3");
    EXPECT_EQ(behind->calls()[1].path, "sound/track.mp3");
    EXPECT_EQ(behind->calls()[2].path, "sound/b.mp3");

    // From then on every call goes straight through.
    audio.preloadEffect("sound/c.mp3");
    EXPECT_GT(audio.playEffect("sound/c.mp3", 1.0f, -0.5f, 0.25f), 0);
    audio.playMusic("sound/track.mp3", true);
    EXPECT_EQ(audio.musicState(), MusicState::Playing);
    audio.pauseMusic();
    EXPECT_EQ(audio.musicState(), MusicState::Paused);
    audio.pauseAllEffects();
    EXPECT_EQ(kinds().size(), 8u);
    EXPECT_EQ(behind->calls()[4].pan, -0.5f);
    EXPECT_EQ(behind->calls()[4].gain, 0.25f);
}

// A sound wanted before start() cannot wait: the engine opens then, its preloads made first.
TEST_F(DeferredAudioTest, ASoundWantedBeforeStartOpensAtOnce) {
    struct Case {
        const char* name;
        void (*play)(DeferredAudio&);
        Kind kind;
    };
    const Case cases[] = {
        {"effect", [](DeferredAudio& a) { a.playEffect("sound/hit.mp3"); }, Kind::PlayEffect},
        {"music", [](DeferredAudio& a) { a.playMusic("sound/track.mp3"); }, Kind::PlayMusic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opens = 0;
        behind = nullptr;
        DeferredAudio audio(opener());
        audio.preloadEffect("sound/hit.mp3");
        c.play(audio);
        EXPECT_EQ(opens, 1);
        EXPECT_TRUE(audio.started());
        ASSERT_NE(behind, nullptr);
        EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::PreloadEffect, c.kind}));
        audio.start();  // the host's own start later changes nothing
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(kinds().size(), 2u);
    }
}

TEST_F(DeferredAudioTest, AnEngineThatCannotOpenLeavesTheGameSilentAndIsAskedOnce) {
    DeferredAudio audio(opener(true));
    audio.preloadEffect("sound/hit.mp3");
    audio.start();
    EXPECT_TRUE(audio.started());
    EXPECT_EQ(audio.opened(), nullptr);
    EXPECT_EQ(audio.playEffect("sound/hit.mp3"), 0);
    audio.playMusic("sound/track.mp3");
    EXPECT_EQ(audio.musicState(), MusicState::Stopped);
    audio.preloadMusic("sound/track.mp3");
    audio.pauseAllEffects();
    audio.stopMusic();
    audio.start();
    EXPECT_EQ(opens, 1);

    DeferredAudio none(nullptr);  // no opener at all: silent from the start
    EXPECT_EQ(none.playEffect("sound/hit.mp3"), 0);
    EXPECT_EQ(none.opened(), nullptr);
}

}  // namespace
