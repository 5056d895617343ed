/*
 * Passes the game's sounds to the audio engine and records which effects were played. The effect
 * methods share one path, playEffect, which checks the sound setting, plays the file and notes its
 * name for takePlayedEffects. The music is a small state machine held in two flags that no method
 * here sets together: play leads to playing from stopped or paused, pause and resume switch
 * between playing and paused, and stop clears both.
 */
#include "services/LanterraAudioPlayer.h"

#include <utility>

#include <engine/Audio.h>
#include <engine/RecentWindow.h>
#include <engine/Runtime.h>

#include "app/GameData.h"

namespace {

constexpr const char* kHit = "sound/sound_hit.mp3";
constexpr const char* kMiss = "sound/sound_miss.mp3";
constexpr const char* kBeingHit = "sound/sound_behit.mp3";
constexpr const char* kCountdown = "sound/OneTwoThreeGo.mp3";
constexpr const char* kWin = "sound/sound_win.mp3";
constexpr const char* kGameOver = "sound/sound_gameover.mp3";
constexpr const char* kButton = "sound/sound_button.mp3";
constexpr const char* kMusic = "sound/sound_bg.mp3";

engine::AudioEngine& audio() {
    return engine::Runtime::instance().audio();
}

}  // namespace

LanterraAudioPlayer* LanterraAudioPlayer::getInstance() {
    // Kept by one reference that is never dropped: the player lives as long as the process.
    static LanterraAudioPlayer* instance = [] {
        auto* player = engine::make<LanterraAudioPlayer>();
        player->retain();
        return player;
    }();
    return instance;
}

void LanterraAudioPlayer::preLoadAudio() {
    // Loading does not look at the sound setting, so the sounds are ready if it is turned on
    // later.
    audio().preloadEffect(kCountdown);
    audio().preloadEffect(kBeingHit);
    audio().preloadMusic(kMusic);
    audio().preloadEffect(kGameOver);
    audio().preloadEffect(kHit);
    audio().preloadEffect(kMiss);
    audio().preloadEffect(kWin);
    audio().preloadEffect(kButton);
}

void LanterraAudioPlayer::playEffect(const char* file) {
    // With the sound off the effect is not recorded either, so the list holds only what was sent
    // to the engine.
    if (GameData::turnOffMusic) return;
    audio().playEffect(file, 1.0f, 0.0f, 1.0f);
    playedEffects_.emplace_back(file);
    engine::keepRecent(playedEffects_, kKeptEffects);  // a run without dumps keeps the latest
}

void LanterraAudioPlayer::playHit() {
    playEffect(kHit);
}
void LanterraAudioPlayer::playMiss() {
    playEffect(kMiss);
}
void LanterraAudioPlayer::playBeingHit() {
    playEffect(kBeingHit);
}
void LanterraAudioPlayer::playCountdown() {
    playEffect(kCountdown);
}
void LanterraAudioPlayer::playWin() {
    playEffect(kWin);
}
void LanterraAudioPlayer::playGameOver() {
    playEffect(kGameOver);
}
void LanterraAudioPlayer::playButton() {
    playEffect(kButton);
}

// The track is played once; when it ends the state stays Playing, so a later call in the same
// level does not start it again.
void LanterraAudioPlayer::playBackgroundMusic() {
    // A paused track passes this check, since isMusicPlaying is false then: it is started through
    // playMusic again, not resumed.
    if (GameData::turnOffMusic || isMusicPlaying) return;
    isMusicPlaying = true;
    isMusicPaused = false;
    audio().playMusic(kMusic, false);
}

void LanterraAudioPlayer::pauseBackgroundMusic() {
    // A second pause in a row returns here and leaves the paused state as it is. With the sound
    // off, play, pause and resume all leave both flags untouched, so a track that was playing
    // still counts as playing until stopBackgroundMusic.
    if (GameData::turnOffMusic || !isMusicPlaying) return;
    isMusicPlaying = false;
    isMusicPaused = true;
    audio().pauseMusic();
}

void LanterraAudioPlayer::resumeBackgroundMusic() {
    // Only a track paused by pauseBackgroundMusic is resumed. After a stop both flags are false,
    // so this does nothing and playBackgroundMusic is needed.
    if (GameData::turnOffMusic || !isMusicPaused) return;
    isMusicPlaying = true;
    isMusicPaused = false;
    audio().resumeMusic();
}

void LanterraAudioPlayer::stopBackgroundMusic() {
    // There is no check of the sound setting, so a track already running can still be stopped
    // after the sound has been turned off.
    isMusicPlaying = false;
    isMusicPaused = false;
    audio().stopMusic();
}

void LanterraAudioPlayer::pauseAllEffect() {
    audio().pauseAllEffects();
}
void LanterraAudioPlayer::resumeAllEffect() {
    audio().resumeAllEffects();
}

std::string LanterraAudioPlayer::musicStateName() const {
    if (isMusicPlaying) return "playing";
    if (isMusicPaused) return "paused";
    return "stopped";
}

std::vector<std::string> LanterraAudioPlayer::takePlayedEffects() {
    // The exchange hands the list over and leaves an empty one behind, so an effect is reported by
    // one call at most.
    return std::exchange(playedEffects_, {});
}
