/*
 * Queues preloads until the opener has run, then forwards calls to the engine it gave. Playing
 * goes through ready(), which forces the opening; pausing, resuming, stopping and reading the
 * state use inner_ as it stands and never open anything.
 */
#include "audio/DeferredAudio.h"

namespace engine {

void DeferredAudio::start() {
    if (started_) return;
    // Set before the opener runs, so a nested start() returns at once and an opener that gives
    // nothing is not tried again.
    started_ = true;
    if (open_) inner_ = open_();
    // Lets go of whatever the opener captured; it is not called twice.
    open_ = nullptr;
    // Emptied even when no engine came, since nothing would play the list later.
    const std::vector<Preload> kept = std::exchange(preloads_, {});
    if (!inner_) return;
    for (const Preload& p : kept) {
        if (p.music)
            inner_->preloadMusic(p.path);
        else
            inner_->preloadEffect(p.path);
    }
}

AudioEngine* DeferredAudio::ready() {
    start();
    return inner_.get();
}

void DeferredAudio::preloadEffect(const std::string& path) {
    if (!started_) {
        preloads_.push_back({false, path});
        return;
    }
    if (inner_) inner_->preloadEffect(path);
}

void DeferredAudio::preloadMusic(const std::string& path) {
    if (!started_) {
        preloads_.push_back({true, path});
        return;
    }
    if (inner_) inner_->preloadMusic(path);
}

int DeferredAudio::playEffect(const std::string& path, float pitch, float pan, float gain) {
    AudioEngine* audio = ready();
    // Without an engine the effect id is 0.
    return audio ? audio->playEffect(path, pitch, pan, gain) : 0;
}

void DeferredAudio::playMusic(const std::string& path, bool loop) {
    if (AudioEngine* audio = ready()) audio->playMusic(path, loop);
}

// Before the opening nothing has played: there is nothing to pause, resume or stop.
void DeferredAudio::pauseAllEffects() {
    if (inner_) inner_->pauseAllEffects();
}
void DeferredAudio::resumeAllEffects() {
    if (inner_) inner_->resumeAllEffects();
}
void DeferredAudio::stopAllEffects() {
    if (inner_) inner_->stopAllEffects();
}
void DeferredAudio::pauseMusic() {
    if (inner_) inner_->pauseMusic();
}
void DeferredAudio::resumeMusic() {
    if (inner_) inner_->resumeMusic();
}
void DeferredAudio::stopMusic() {
    if (inner_) inner_->stopMusic();
}

MusicState DeferredAudio::musicState() const {
    return inner_ ? inner_->musicState() : MusicState::Stopped;
}

}  // namespace engine
