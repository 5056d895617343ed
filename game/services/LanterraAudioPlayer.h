#pragma once
// The one gateway from the game to the audio engine: preloads the sounds, plays each effect
// under its own name and keeps the single music track in step with pause and resume.
// Every call but preLoadAudio, stopBackgroundMusic and the all-effects pair honours
// GameData::turnOffMusic, which silences effects too.

#include <string>
#include <vector>

#include <engine/Action.h>
#include <engine/Node.h>

class LanterraAudioPlayer : public engine::Node {
public:
    /// The instance, created on first use and never destroyed.
    static LanterraAudioPlayer* getInstance();

    void preLoadAudio();
    void playHit();
    void playMiss();
    void playBeingHit();
    void playCountdown();
    void playWin();
    void playGameOver();
    void playButton();

    void playBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    /// Always stops, whatever the sound setting; the track stays loaded.
    void stopBackgroundMusic();
    void pauseAllEffect();
    void resumeAllEffect();

    /// "stopped", "playing" or "paused", as the two flags say.
    std::string musicStateName() const;
    /// Effect files played since the last call, oldest first (for the state dump).
    /// A run that never dumps keeps only the latest few thousand.
    std::vector<std::string> takePlayedEffects();
    static constexpr std::size_t kKeptEffects = 4096;

    bool isMusicPaused = false;
    bool isMusicPlaying = false;

private:
    friend LanterraAudioPlayer* engine::make<LanterraAudioPlayer>();
    LanterraAudioPlayer() = default;
    void playEffect(const char* file);

    std::vector<std::string> playedEffects_;
};
