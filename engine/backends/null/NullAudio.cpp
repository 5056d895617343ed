#include "engine/NullBackends.h"

namespace engine {

namespace {

AudioCall call(AudioCall::Kind kind, const std::string& path = {}) {
    AudioCall c{};
    c.kind = kind;
    c.path = path;
    return c;
}

}  // namespace

void NullAudio::preloadEffect(const std::string& path) {
    calls_.push_back(call(AudioCall::Kind::PreloadEffect, path));
}

int NullAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    AudioCall c = call(AudioCall::Kind::PlayEffect, path);
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    calls_.push_back(c);
    return nextId_++;
}

void NullAudio::pauseAllEffects() {
    calls_.push_back(call(AudioCall::Kind::PauseAllEffects));
}

void NullAudio::resumeAllEffects() {
    calls_.push_back(call(AudioCall::Kind::ResumeAllEffects));
}

void NullAudio::stopAllEffects() {
    calls_.push_back(call(AudioCall::Kind::StopAllEffects));
}

void NullAudio::preloadMusic(const std::string& path) {
    calls_.push_back(call(AudioCall::Kind::PreloadMusic, path));
}

void NullAudio::playMusic(const std::string& path, bool loop) {
    AudioCall c = call(AudioCall::Kind::PlayMusic, path);
    c.loop = loop;
    calls_.push_back(c);
    state_ = MusicState::Playing;
}

void NullAudio::pauseMusic() {
    calls_.push_back(call(AudioCall::Kind::PauseMusic));
    if (state_ == MusicState::Playing) state_ = MusicState::Paused;
}

void NullAudio::resumeMusic() {
    calls_.push_back(call(AudioCall::Kind::ResumeMusic));
    if (state_ == MusicState::Paused) state_ = MusicState::Playing;
}

void NullAudio::stopMusic() {
    calls_.push_back(call(AudioCall::Kind::StopMusic));
    state_ = MusicState::Stopped;
}

}  // namespace engine
