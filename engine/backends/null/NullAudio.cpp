/*
 * Stands in for a sound device by writing requests down instead of playing them. Each audio method
 * goes through record(), and the music methods also move state_ between playing, paused and
 * stopped.
 */
#include "engine/NullBackends.h"

#include <utility>

#include "engine/RecentWindow.h"

namespace engine {

namespace {

AudioCall call(AudioCall::Kind kind, const std::string& path = {}) {
    // Value-initialised, so fields a request does not use keep their defaults.
    AudioCall c{};
    c.kind = kind;
    c.path = path;
    return c;
}

}  // namespace

void NullAudio::record(AudioCall call) {
    calls_.push_back(std::move(call));
    keepRecent(calls_, kKeptCalls);
}

void NullAudio::preloadEffect(const std::string& path) {
    record(call(AudioCall::Kind::PreloadEffect, path));
}

int NullAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    AudioCall c = call(AudioCall::Kind::PlayEffect, path);
    c.pitch = pitch;
    c.pan = pan;
    c.gain = gain;
    record(c);
    // Each play gets a new id, even for the same path, and the file is not looked for.
    return nextId_++;
}

void NullAudio::pauseAllEffects() {
    record(call(AudioCall::Kind::PauseAllEffects));
}

void NullAudio::resumeAllEffects() {
    record(call(AudioCall::Kind::ResumeAllEffects));
}

void NullAudio::stopAllEffects() {
    record(call(AudioCall::Kind::StopAllEffects));
}

void NullAudio::preloadMusic(const std::string& path) {
    record(call(AudioCall::Kind::PreloadMusic, path));
}

void NullAudio::playMusic(const std::string& path, bool loop) {
    AudioCall c = call(AudioCall::Kind::PlayMusic, path);
    c.loop = loop;
    record(c);
    state_ = MusicState::Playing;
}

void NullAudio::pauseMusic() {
    record(call(AudioCall::Kind::PauseMusic));
    // Only playing music can pause and only paused music can resume: after stopMusic, both calls
    // are recorded but the state stays Stopped.
    if (state_ == MusicState::Playing) state_ = MusicState::Paused;
}

void NullAudio::resumeMusic() {
    record(call(AudioCall::Kind::ResumeMusic));
    if (state_ == MusicState::Paused) state_ = MusicState::Playing;
}

void NullAudio::stopMusic() {
    record(call(AudioCall::Kind::StopMusic));
    state_ = MusicState::Stopped;
}

}  // namespace engine
