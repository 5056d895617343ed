#pragma once
// What an audio backend implements.

#include <string>

namespace engine {

enum class MusicState { Stopped, Playing, Paused };

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    /// Every path is a file name as the game gives it ("sound/sound_hit.mp3"), resolved
    /// through the search folders by the backend.
    virtual void preloadEffect(const std::string& path) = 0;
    /// Plays an effect once; returns an id (0 when it could not play).
    virtual int playEffect(const std::string& path, float pitch = 1.0f, float pan = 0.0f,
                           float gain = 1.0f) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadMusic(const std::string& path) = 0;
    /// One music track; loop false plays it once.
    virtual void playMusic(const std::string& path, bool loop = false) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual MusicState musicState() const = 0;
};

}  // namespace engine
