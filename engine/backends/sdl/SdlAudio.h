#pragma once
// The engine's audio on SDL_mixer: effects preloaded and played once on free channels, one
// music track. Files are named as the game names them and found through the search folders.
// The mixer itself is loaded when the first SdlAudio opens (MixerLibrary).

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "MixerLibrary.h"
#include "engine/Audio.h"

namespace engine::sdl {

class SdlAudio : public AudioEngine {
    struct Opened {};

public:
    /// Only open() makes one (the mixer is loaded and the device open by then).
    SdlAudio(Opened, const MixerLibrary& mix) : mix_(mix) {}
    /// Loads the mixer and opens the default audio device; null (and one log line) when the
    /// mixer cannot be loaded or there is no device.
    static std::unique_ptr<SdlAudio> open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void preloadEffect(const std::string& path) override;
    /// SDL_mixer cannot change pitch: effects always play at their own pitch. Pan maps to the
    /// channel's left/right balance, gain to its volume.
    int playEffect(const std::string& path, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop = false) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    /// A track that ended by itself reads Stopped.
    MusicState musicState() const override;

    /// How many effect channels are sounding (for tests).
    int playingEffects() const;

private:
    struct ChunkDeleter {
        const MixerLibrary* mix;
        void operator()(Mix_Chunk* c) const { mix->freeChunk(c); }
    };
    struct MusicDeleter {
        const MixerLibrary* mix;
        void operator()(Mix_Music* m) const { mix->freeMusic(m); }
    };
    Mix_Chunk* chunk(const std::string& path);
    Mix_Music* music(const std::string& path);
    /// Logs a file that cannot be loaded once, not at every play.
    void reportOnce(const std::string& path, const char* what);

    const MixerLibrary& mix_;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> chunks_;
    std::unordered_map<std::string, std::unique_ptr<Mix_Music, MusicDeleter>> tracks_;
    std::unordered_set<std::string> reported_;
    int nextId_ = 1;
    MusicState state_ = MusicState::Stopped;
};

}  // namespace engine::sdl
