#pragma once
// The runtime: the frame loop, the running scene and its transitions, input, backends.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace engine {

class Scene;
class Host;

/// One input event as it was queued (a touch or a key), for recording a run.
struct QueuedInput {
    bool isKey = false;
    TouchPhase phase = TouchPhase::Began;
    int id = 0;
    Vec2 location;
    Key key = Key::Unknown;
    bool pressed = false;
};

/// GL context attributes a game asks for before the view exists.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

/// The game view: its name (the window title), its design resolution, stretched exactly over
/// the window (no borders, no crop).
class View {
public:
    /// Makes a view and installs it as the runtime's view (the runtime owns it).
    static View* create(const std::string& name);
    const std::string& name() const { return name_; }
    void setDesignResolution(float width, float height) { design_ = {width, height}; }
    /// W x H in design units.
    Size getDesignResolution() const { return design_; }
    Size getVisibleSize() const { return design_; }
    /// The window's size in pixels (what the host reports; the design size when headless).
    void setFrameSize(Size pixels) { frame_ = pixels; }
    Size getFrameSize() const { return frame_; }
    /// Window pixel (origin top left, y down) to design units (origin bottom left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;
    /// Off (the default): the design area is stretched exactly over the whole frame. On (a
    /// desktop window of any shape): it keeps its aspect, as large as fits, centred, with bars
    /// outside it; a frame within a pixel of the design aspect is still filled exactly.
    void setKeepAspect(bool on) { keepAspect_ = on; }
    bool keepsAspect() const { return keepAspect_; }
    /// Where the design area lies in a frame of that size (pixels, origin top left, y down):
    /// x, y of its top-left corner and its width and height, in whole pixels.
    Rect designArea(Size frame) const;
    static void setContextAttributes(const ContextAttributes& a);
    static ContextAttributes contextAttributes();

private:
    explicit View(std::string name) : name_(std::move(name)) {}
    std::string name_;
    Size design_{750, 1134};
    Size frame_{750, 1134};
    bool keepAspect_ = false;
};

/// The single runtime. Frame order: queued input and posted call-backs; actions; per-node
/// updates (in the order they were switched on) and timers; scene transitions; drawing;
/// deferred releases.
class Runtime {
public:
    static Runtime& instance();

    // --- backends ---------------------------------------------------------------------------
    /// Not owned; null renderer: nothing is drawn, textures are size-only.
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* renderer() const { return renderer_; }
    void setAudio(AudioEngine* a) { audio_ = a; }
    /// Never null: a null audio engine stands in when none was set.
    AudioEngine& audio();
    void setHost(Host* h) { host_ = h; }
    /// Never null: a host that only logs stands in when none was set.
    Host& host();
    /// Takes ownership of the view (View::create already installs it).
    void setView(View* v);
    View* view() const { return view_.get(); }
    /// The design resolution (750 x 1134 unless the view says otherwise).
    Size getDesignSize() const;

    // --- frame loop --------------------------------------------------------------------------
    void setFrameInterval(double seconds) { interval_ = seconds; }
    double frameInterval() const { return interval_; }
    /// Runs one frame of dt seconds (the fixed 1/60 s step in the game).
    void stepFrame(double dt);
    /// Runs one fixed frame of frameInterval().
    void stepFrame() { stepFrame(interval_); }
    /// Whether frames draw (headless runs draw only when a screenshot is asked for).
    void setDrawEnabled(bool on) { drawEnabled_ = on; }
    bool isDrawEnabled() const { return drawEnabled_; }
    /// Draws the running scene now, whatever it shows (used for screenshots of a non-drawing
    /// run).
    void drawNow();
    /// A drawing frame draws only when the picture would differ from the last one drawn (a
    /// node moved, faded, changed frame, text or colour; a particle lived; a fade ran): a still
    /// frame is neither drawn nor presented. The host asks for the next frame to be drawn all
    /// the same when the window's picture may be gone (shown again, resized).
    void requestRedraw() { redraw_ = true; }
    /// Whether the last frame drew; and the frames drawn and left still since reset().
    bool lastFrameDrawn() const { return lastFrameDrawn_; }
    std::uint64_t drawnFrames() const { return drawnFrames_; }
    std::uint64_t stillFrames() const { return stillFrames_; }
    /// The app went to the background: frames do nothing until startLoop().
    void stopLoop() { loopRunning_ = false; }
    void startLoop() { loopRunning_ = true; }
    bool isLoopRunning() const { return loopRunning_; }
    std::uint64_t frameCount() const { return frames_; }
    /// Simulated seconds since start (sum of stepped frame times while the loop ran).
    double totalTime() const { return time_; }

    // --- scenes ---------------------------------------------------------------------------
    /// Shows the first scene at once (it enters the running scene now); with a scene already
    /// running, the same as replaceScene.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at this frame's transitions step.
    void replaceScene(Scene* scene);
    /// Replaces through a fade through black: the outgoing scene fades out for half the
    /// time, the incoming one in for the rest; the outgoing scene is destroyed when it ends.
    /// Build the incoming scene before: it enters (onEnter) at the middle of the fade, when
    /// it is first shown. The outgoing scene keeps running until the end, then leaves
    /// (onExit) and is destroyed at the end of that frame. A request made while another
    /// waits replaces it; a request during a fade waits for it to end.
    void replaceSceneWithFade(Scene* scene, float duration = 0.5f);
    /// The running scene; during a fade, the one being left until the fade ends.
    Scene* runningScene() const;
    bool isTransitioning() const;
    /// 0..1 black over the picture during a fade (0 when none).
    float fadeAmount() const;

    // --- input and threads ----------------------------------------------------------------
    EventDispatcher& events() { return *dispatcher_; }
    /// Queues a touch event for the start of the next frame. Thread-safe.
    void queueTouch(TouchPhase phase, int id, Vec2 designLocation);
    /// Queues a key event for the start of the next frame. Thread-safe.
    void queueKey(Key key, bool pressed);
    /// Called on the engine's thread with each queued input event at the start of the frame
    /// that delivers it, before it is dispatched (frameCount() is that frame's number). Events
    /// dispatched directly through events() do not pass here. An empty function removes it.
    void setInputObserver(std::function<void(const QueuedInput&)> observer) {
        inputObserver_ = std::move(observer);
    }
    /// Runs fn on the engine's thread at the start of the next frame, in posting order.
    /// Thread-safe: the host's other threads use this.
    void post(std::function<void()> fn);

    // --- notices ------------------------------------------------------------------------------
    /// Shows a notice over the running scene for `seconds` of frame time (a newer one replaces
    /// it): a panel with the title and the text, drawn over everything. Play goes on under it;
    /// nothing waits for the player. The desktop host's message boxes are shown this way.
    void showNotice(const std::string& title, const std::string& text, double seconds = 12.0);
    bool isNoticeShown() const;
    /// The TrueType file notices are written in (the game's own font).
    void setNoticeFont(const std::string& fontFile) { noticeFont_ = fontFile; }

    /// Tears everything down (scenes, listeners, caches, pending releases) so that a test can
    /// start clean. Backends stay set.
    void reset();

private:
    Runtime();
    ~Runtime();
    /// Builds the frame's picture and draws it unless (always false) it is the one on screen.
    bool draw(bool always);
    /// Tells the renderer which textures a scene about to be shown draws.
    void announce(Scene* scene);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    Renderer* renderer_ = nullptr;
    AudioEngine* audio_ = nullptr;
    Host* host_ = nullptr;
    std::unique_ptr<View> view_;
    double interval_ = 1.0 / 60.0;
    double time_ = 0;
    std::uint64_t frames_ = 0;
    bool drawEnabled_ = true;
    bool loopRunning_ = true;
    bool redraw_ = false;
    bool lastFrameDrawn_ = false;
    std::uint64_t drawnFrames_ = 0, stillFrames_ = 0;
    std::function<void(const QueuedInput&)> inputObserver_;
    std::string noticeFont_;
};

/// What the host offers the game beyond the frame loop.
class Host {
public:
    virtual ~Host() = default;
    /// A message for the player that nothing waits on (the desktop shows it over the game for a
    /// while; headless only logs).
    virtual void messageBox(const std::string& text, const std::string& title) = 0;
    /// Opens a web link in the system's browser (headless only logs). False on failure.
    virtual bool openURL(const std::string& url) = 0;
    /// Calls fn the way a platform library answers: outside the engine's frame, before the next
    /// one starts (here on a thread of its own, joined at once; a browser page has no threads
    /// and answers from a timer). fn reaches the engine through Runtime::post.
    virtual void callFromPlatform(std::function<void()> fn);
};

/// The application object a game derives from; the host calls its hooks.
class Application {
public:
    virtual ~Application();
    /// Called before the view exists.
    virtual void initContextAttributes() {}
    /// Start-up; return false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    /// The one application object (set by its constructor).
    static Application* instance();

protected:
    Application();
};

}  // namespace engine
