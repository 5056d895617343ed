#pragma once
// An audio engine in front of one that is opened later: at start(), which the host calls once
// its first frame is on the screen, or at the first sound wanted before that. Opening a real
// engine (loading its library, opening the device, decoding the preloaded sounds) then costs
// nothing before the first frame. Preloads asked for before are kept, in order, and made at
// the opening. Until then nothing can be sounding, so pausing, resuming and stopping do nothing
// and the music reads Stopped. An opener that gives nothing leaves this engine silent.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class DeferredAudio : public AudioEngine {
public:
    using Opener = std::function<std::unique_ptr<AudioEngine>()>;
    explicit DeferredAudio(Opener open) : open_(std::move(open)) {}

    /// Opens the engine behind now, if not yet tried, and makes the preloads kept so far.
    void start();
    bool started() const { return started_; }
    /// The engine behind: null before start() and when it could not be opened.
    AudioEngine* opened() const { return inner_.get(); }

    void preloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop = false) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    MusicState musicState() const override;

private:
    struct Preload {
        bool music;
        std::string path;
    };
    /// The engine behind once started (starting it now if it was not), or null.
    AudioEngine* ready();

    Opener open_;
    std::unique_ptr<AudioEngine> inner_;
    bool started_ = false;
    std::vector<Preload> preloads_;
};

}  // namespace engine
