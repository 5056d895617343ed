#pragma once
// Headless backends: a renderer that draws nothing (textures are size-only, read from the image
// header) and an audio engine that records its calls (the most recent ones: a run of hundreds
// of games would otherwise keep every sound it ever played).

#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Renderer.h"
#include "engine/Runtime.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    Texture* loadTexture(const std::string& path) override;
    Texture* createTexture(int width, int height, const std::uint8_t* rgba) override;
    Texture* renderText(const std::string& fontPath, float size, const std::string& text, TextAlign align,
                        float lineWidth) override;
    void beginFrame(Color4B) override;
    void drawQuads(Texture* texture, BlendMode blend, const Quad* quads, std::size_t count) override;
    void endFrame() override {}
    bool saveScreenshot(const std::string&) override { return false; }
    std::size_t drawCallsLastFrame() const override { return lastCalls_; }
    std::size_t quadsLastFrame() const { return lastQuads_; }

private:
    std::size_t calls_ = 0, quads_ = 0, lastCalls_ = 0, lastQuads_ = 0;
};

/// One recorded audio call.
struct AudioCall {
    enum class Kind {
        PreloadEffect,
        PlayEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        PreloadMusic,
        PlayMusic,
        PauseMusic,
        ResumeMusic,
        StopMusic
    };
    Kind kind;
    std::string path;
    float pitch = 1, pan = 0, gain = 1;
    bool loop = false;
};

class NullAudio : public AudioEngine {
public:
    void preloadEffect(const std::string& path) override;
    int playEffect(const std::string& path, float pitch, float pan, float gain) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    void preloadMusic(const std::string& path) override;
    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    MusicState musicState() const override { return state_; }
    /// The calls, oldest first: at least the last kKeptCalls of them, at most twice that.
    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    static constexpr std::size_t kKeptCalls = 4096;

private:
    void record(AudioCall call);
    std::vector<AudioCall> calls_;
    MusicState state_ = MusicState::Stopped;
    int nextId_ = 1;
};

/// A host that logs message boxes and links instead of showing them.
class NullHost : public Host {
public:
    void messageBox(const std::string& text, const std::string& title) override;
    bool openURL(const std::string& url) override;
    /// Links opened, oldest first (a recent window, as NullAudio keeps).
    std::vector<std::string> opened;
};

}  // namespace engine
