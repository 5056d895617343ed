/*
 * Holds the running scene and carries out replacements, at once or through a fade. A request only
 * waits in pending_ until step takes it up, so the switch does not happen inside the caller.
 * During a fade the old scene stays in running_ and the new one in incoming_; the new one is
 * entered halfway, and the old one leaves at the end.
 */
#include "runtime/SceneDirector.h"

#include <algorithm>

#include "core/Seconds.h"

namespace engine {

void SceneDirector::leave(Scene* scene) {
    if (!scene) return;
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void SceneDirector::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!running_ && !fading_) {
        running_ = scene;
        scene->onEnter();
        return;
    }
    // With no fade, step switches at once and never reads the request's time, so 0 will do.
    request(scene, 0, 0);
}

void SceneDirector::request(Scene* scene, double fade, double now) {
    if (!scene) return;
    if (scene == running_.get() || scene == incoming_.get()) return;
    // A newer request replaces one still waiting.
    pending_ = Request{Ptr<Scene>(scene), fade, now};
}

void SceneDirector::step(double dt, double now) {
    if (fading_) {
        elapsed_ += dt;
        if (!incomingShown_ && reached(elapsed_, duration_ / 2)) {
            incomingShown_ = true;
            incoming_->onEnter();
        }
        if (reached(elapsed_, duration_)) {
            fading_ = false;
            leave(running_.get());
            running_ = std::move(incoming_);
            incoming_.reset();
        }
    }
    if (fading_ || !pending_) return;
    Request next = std::move(*pending_);
    pending_.reset();
    if (!running_ || next.fade <= 0) {
        leave(running_.get());
        running_ = std::move(next.scene);
        running_->onEnter();
        return;
    }
    incoming_ = next.scene;
    duration_ = next.fade;
    // A fade asked for during a fade starts when that one ends.
    elapsed_ = std::clamp(now - next.askedAt, 0.0, dt);
    fading_ = true;
    incomingShown_ = false;
}

float SceneDirector::fadeAmount() const {
    if (!fading_ || duration_ <= 0) return 0;
    const double half = duration_ / 2;
    // Rises to 1 at the midpoint, then falls: with a duration of 2, elapsed 0.5 gives 0.5, 1 gives
    // 1 and 1.5 gives 0.5.
    const double amount = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    return static_cast<float>(std::clamp(amount, 0.0, 1.0));
}

void SceneDirector::reset() {
    pending_.reset();
    // Moved into locals first, so onExit and cleanup run with both scene members already empty
    // while the scenes are still held.
    Ptr<Scene> incoming = std::move(incoming_);
    Ptr<Scene> running = std::move(running_);
    incoming_.reset();
    running_.reset();
    fading_ = false;
    incomingShown_ = false;
    elapsed_ = duration_ = 0;
    leave(incoming.get());
    leave(running.get());
}

}  // namespace engine
