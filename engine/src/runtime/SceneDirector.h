#pragma once
// The running scene and its replacement: at once, or through a fade through black.
//
// A fade of d seconds counts from the moment it was asked for (a request from inside a frame
// starts at that frame's time; one made between frames counts the next frame's time). The
// outgoing scene stays the running one and keeps running until the fade ends; the incoming
// scene enters (onEnter) at d/2, when it becomes the one shown; at d the outgoing scene
// leaves (onExit, clean-up) and is released, so it is destroyed at the end of that frame.
// A request made while another is waiting replaces it; requests wait for a fade to end.

#include <optional>

#include "engine/Ref.h"
#include "engine/Scene.h"

namespace engine {

class SceneDirector {
public:
    /// Shows the first scene at once (or replaces the running one at the next step).
    void runWithScene(Scene* scene);
    /// Asks for a replacement at the next transitions step; fade <= 0: at once. now: the
    /// runtime's time when asked.
    void request(Scene* scene, double fade, double now);
    /// The transitions step of one frame of dt seconds that ends at now.
    void step(double dt, double now);

    Scene* running() const { return running_.get(); }
    /// The scene to draw: the incoming one from the middle of a fade on.
    Scene* shown() const { return fading_ && incomingShown_ ? incoming_.get() : running_.get(); }
    bool isFading() const { return fading_; }
    bool isTransitioning() const { return fading_ || (pending_ && pending_->fade > 0); }
    float fadeAmount() const;
    /// Every scene leaves; nothing is waiting afterwards.
    void reset();

private:
    struct Request {
        Ptr<Scene> scene;
        double fade;
        double askedAt;
    };
    static void leave(Scene* scene);

    Ptr<Scene> running_;
    Ptr<Scene> incoming_;
    std::optional<Request> pending_;
    double elapsed_ = 0;
    double duration_ = 0;
    bool fading_ = false;
    bool incomingShown_ = false;
};

}  // namespace engine
