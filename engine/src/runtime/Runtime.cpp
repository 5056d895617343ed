#include "engine/Runtime.h"

#include <cmath>
#include <limits>
#include <new>
#include <thread>

#include "actions/ActionManager.h"
#include "core/Seconds.h"
#include "engine/NullBackends.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "runtime/FrameQueue.h"
#include "runtime/NoticeOverlay.h"
#include "runtime/SceneDirector.h"
#include "runtime/Scheduler.h"

namespace engine {

struct Runtime::Impl {
    SceneDirector director;
    FrameQueue queue;
    RenderQueue renderQueue;
    /// What the last drawn frame showed, and to which renderer; a frame that would show the
    /// same is not drawn.
    RenderQueue shown;
    Renderer* shownBy = nullptr;
    const Scene* shownScene = nullptr;
    /// The scene running when the last replacement settled.
    const Scene* settledScene = nullptr;
    NullAudio nullAudio;
    NullHost nullHost;
    NoticeOverlay notice;
};

Runtime::Runtime() : impl_(std::make_unique<Impl>()), dispatcher_(std::make_unique<EventDispatcher>()) {}

Runtime::~Runtime() = default;

Runtime& Runtime::instance() {
    // Never destroyed: scenes, caches and their nodes may still be released while the process
    // tears its other singletons down.
    alignas(Runtime) static unsigned char storage[sizeof(Runtime)];
    static Runtime* const runtime = ::new (storage) Runtime();
    return *runtime;
}

void Host::callFromPlatform(std::function<void()> fn) {
    std::thread(std::move(fn)).join();
}

AudioEngine& Runtime::audio() {
    return audio_ ? *audio_ : impl_->nullAudio;
}

Host& Runtime::host() {
    return host_ ? *host_ : impl_->nullHost;
}

void Runtime::setView(View* v) {
    if (view_.get() != v) view_.reset(v);
}

Size Runtime::getDesignSize() const {
    return view_ ? view_->getDesignResolution() : Size(750, 1134);
}

void Runtime::stepFrame(double dt) {
    if (!loopRunning_) return;
    if (!(dt > 0)) dt = 0;
    ++frames_;
    time_ += dt;

    for (const FrameQueue::InputEvent& e : impl_->queue.takeInput()) {
        if (inputObserver_) inputObserver_(QueuedInput{e.isKey, e.phase, e.id, e.location, e.key, e.pressed});
        // During a fade the dispatcher drops them.
        if (e.isKey)
            dispatcher_->dispatchKey(e.key, e.pressed);
        else
            dispatcher_->dispatchTouch(e.phase, e.id, e.location);
    }
    for (const std::function<void()>& fn : impl_->queue.takePosts())
        if (fn) fn();

    ActionManager::instance().update(dt);
    Scheduler::instance().update(dt);

    const bool wasFading = impl_->director.isFading();
    impl_->director.step(dt, time_);
    if (!wasFading && impl_->director.isFading()) dispatcher_->forgetTouches();
    impl_->notice.step(dt);

    if (renderer_ && drawEnabled_) draw(false);

    Ref::drainReleasePool();
    // A scene replaced (and now destroyed) leaves pictures no other scene shows: their decoded
    // pixels go, and come back when a scene asks for them again.
    const Scene* running = runningScene();
    if (running != impl_->settledScene && !isTransitioning()) {
        impl_->settledScene = running;
        if (TextureCache::instance().removeUnused() > 0) Ref::drainReleasePool();
    }
}

void Runtime::drawNow() {
    draw(true);
}

bool Runtime::draw(bool always) {
    lastFrameDrawn_ = false;
    if (!renderer_) return false;
    RenderQueue& queue = impl_->renderQueue;
    queue.clear();
    Scene* scene = impl_->director.shown();
    if (scene) scene->visit(queue, Transform::identity(), 255, false);
    const float fade = impl_->director.fadeAmount();
    if (fade > 0) {
        const Size s = getDesignSize();
        const Color4B black{0, 0, 0, static_cast<std::uint8_t>(std::lround(fade * 255.0f))};
        const Quad quad{{0, s.height, black, 0, 0},
                        {0, 0, black, 0, 1},
                        {s.width, s.height, black, 1, 0},
                        {s.width, 0, black, 1, 1}};
        // Over everything, whatever global z-orders the scene uses.
        queue.add(nullptr, BlendMode::Normal, quad, std::numeric_limits<float>::infinity());
    }
    impl_->notice.draw(queue, getDesignSize());
    // Nothing moved, faded, changed frame or text since the last drawn frame: the picture on
    // screen is already this one.
    if (!always && !redraw_ && impl_->shownBy == renderer_ && impl_->shownScene == scene &&
        queue.sameAs(impl_->shown)) {
        queue.clear();
        ++stillFrames_;
        renderer_->idleFrame();
        return false;
    }
    const bool anotherScene = impl_->shownBy == renderer_ && impl_->shownScene && impl_->shownScene != scene;
    // This frame's quads are kept (not copied) to compare the next frame's with.
    impl_->shown.swap(queue);
    queue.clear();
    impl_->shownBy = renderer_;
    impl_->shownScene = scene;
    redraw_ = false;
    renderer_->beginFrame(Color4B{0, 0, 0, 255});
    impl_->shown.submit(*renderer_);
    renderer_->endFrame();
    if (anotherScene) renderer_->shownSceneChanged();
    ++drawnFrames_;
    lastFrameDrawn_ = true;
    return true;
}

void Runtime::runWithScene(Scene* scene) {
    impl_->director.runWithScene(scene);
    announce(scene);
}

void Runtime::replaceScene(Scene* scene) {
    impl_->director.request(scene, 0, time_);
    announce(scene);
}

void Runtime::replaceSceneWithFade(Scene* scene, float duration) {
    impl_->director.request(scene, duration > 0 ? toSeconds(duration) : 0, time_);
    announce(scene);
}

// The incoming scene is built: what it would draw now is what its first frame needs, so the
// renderer may get its pictures ready while the fade (or the window's opening) goes on.
void Runtime::announce(Scene* scene) {
    if (!renderer_ || !drawEnabled_ || !scene) return;
    RenderQueue& queue = impl_->renderQueue;
    queue.clear();
    scene->visit(queue, Transform::identity(), 255, false);
    const std::vector<Texture*> textures = queue.textures();
    queue.clear();
    if (!textures.empty()) renderer_->willShow(textures);
}

Scene* Runtime::runningScene() const {
    return impl_->director.running();
}

bool Runtime::isTransitioning() const {
    return impl_->director.isTransitioning();
}

float Runtime::fadeAmount() const {
    return impl_->director.fadeAmount();
}

void Runtime::queueTouch(TouchPhase phase, int id, Vec2 designLocation) {
    impl_->queue.pushInput({false, phase, id, designLocation, Key::Unknown, false});
}

void Runtime::queueKey(Key key, bool pressed) {
    impl_->queue.pushInput({true, TouchPhase::Began, 0, {}, key, pressed});
}

void Runtime::post(std::function<void()> fn) {
    impl_->queue.post(std::move(fn));
}

void Runtime::showNotice(const std::string& title, const std::string& text, double seconds) {
    impl_->notice.show(title, text, noticeFont_, seconds);
}

bool Runtime::isNoticeShown() const {
    return impl_->notice.isShown();
}

void Runtime::reset() {
    impl_->notice.clear();
    impl_->director.reset();
    dispatcher_->removeAllListeners();
    dispatcher_->forgetTouches();
    ActionManager::instance().stopAll();
    Scheduler::instance().clear();
    impl_->queue.clear();
    impl_->renderQueue.clear();
    impl_->shown.clear();
    impl_->shownBy = nullptr;
    impl_->shownScene = nullptr;
    impl_->settledScene = nullptr;
    redraw_ = false;
    drawnFrames_ = stillFrames_ = 0;
    SpriteFrameCache::instance().removeAll();
    TextureCache::instance().removeAll();
    ParticleSystem::forgetParsedFiles();
    Ref::drainReleasePool();
    interval_ = 1.0 / 60.0;
    time_ = 0;
    frames_ = 0;
    drawEnabled_ = true;
    loopRunning_ = true;
}

}  // namespace engine
