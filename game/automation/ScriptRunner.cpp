/*
 * Plays a script's commands into the running game. beforeStep() is asked before each frame: true
 * lets the frame run, false means the run is over and exitCode_ is set. One call carries out
 * command after command until one needs frames to pass, the source has nothing yet, or the run
 * ends. framesLeft_ and pendingUp_ carry an unfinished wait or tap over to later calls.
 */
#include "automation/ScriptRunner.h"

#include <engine/Random.h>
#include <engine/Runtime.h>

#include "platform/NativeCallbacks.h"

ScriptRunner::ScriptRunner(ScriptSource& source, std::string sourceName, Hooks hooks, std::ostream& out,
                           std::ostream& err, bool realClock)
    : source_(source),
      sourceName_(std::move(sourceName)),
      hooks_(std::move(hooks)),
      out_(out),
      err_(err),
      realClock_(realClock) {}

// Belongs before the first beforeStep(). Whatever is read and is not a seed, even an end or an
// error, stays in lookahead_ for that call to deal with, so nothing is lost.
std::optional<std::uint64_t> ScriptRunner::takeLeadingSeed() {
    lookahead_ = source_.next(true);
    if (lookahead_->status != ScriptSource::Status::Command ||
        lookahead_->command.kind != ScriptCommand::Kind::Seed)
        return std::nullopt;
    const std::uint64_t seed = lookahead_->command.count;
    lookahead_.reset();
    return seed;
}

// Returns false so that beforeStep() can pass it on as its own answer; once over_ is set, later
// calls read nothing more from the source.
bool ScriptRunner::stop(int code) {
    exitCode_ = code;
    over_ = true;
    return false;
}

bool ScriptRunner::beforeStep() {
    if (over_) return false;
    if (framesLeft_ > 0) {
        --framesLeft_;
        return true;
    }
    // Releases the last tap before any further command, so a tap that follows starts with the
    // touch lifted.
    if (pendingUp_) {
        engine::Runtime::instance().queueTouch(engine::TouchPhase::Ended, pendingUp_->id,
                                               {pendingUp_->x, pendingUp_->y});
        pendingUp_.reset();
    }
    for (;;) {
        // The source may block for a command only when the game is not on the real clock. A
        // moved-from optional still counts as full, hence the reset after it.
        ScriptSource::Next next = lookahead_ ? std::move(*lookahead_) : source_.next(!realClock_);
        lookahead_.reset();
        switch (next.status) {
            case ScriptSource::Status::Pending:
                return true;
            case ScriptSource::Status::End:
                return stop(0);
            case ScriptSource::Status::Error:
                err_ << next.error << std::endl;
                return stop(2);
            case ScriptSource::Status::Command:
                break;
        }
        // False means either that this frame should run first or that stop() was called; over_
        // tells which.
        if (!execute(next.command)) return !over_;
        if (over_) return false;
    }
}

// Returns true to go on with the next command at once, false when frames must pass first
// (or the run is over).
bool ScriptRunner::execute(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    auto& runtime = engine::Runtime::instance();
    switch (c.kind) {
        case K::Seed:
            // Reached by a seed that takeLeadingSeed() did not take, such as one pushed into a
            // ScriptQueue during the run: each line there has its own parser and so passes the
            // first-command check.
            engine::Random::seed(c.count);
            return true;
        case K::Wait:
        case K::Frames:
            if (c.count == 0) return true;
            // For "frames 3" this stores 2: the current frame runs, the next two calls count down
            // to 0, and the fourth call reads the next command. A count of 0 has returned above,
            // since the unsigned subtraction would wrap.
            framesLeft_ = c.count - 1;  // this call lets the first of them run
            return false;
        case K::Down:
            runtime.queueTouch(engine::TouchPhase::Began, c.id, {c.x, c.y});
            return true;
        case K::Move:
            runtime.queueTouch(engine::TouchPhase::Moved, c.id, {c.x, c.y});
            return true;
        case K::Up:
            runtime.queueTouch(engine::TouchPhase::Ended, c.id, {c.x, c.y});
            return true;
        case K::Tap:
        case K::TapTarget: {
            ScriptCommand at = c;
            // For tap-target the id is the target's index, not a touch; press and release must
            // both carry touch 0.
            at.id = 0;
            if (c.kind == K::TapTarget) {
                std::string why = "no HUD";
                const auto centre = hooks_.targetCentre ? hooks_.targetCentre(c.id, why) : std::nullopt;
                if (!centre) {
                    err_ << sourceName_ << ":" << c.line << ": tap-target: " << why << std::endl;
                    stop(1);
                    return false;
                }
                at.x = centre->x;
                at.y = centre->y;
            }
            runtime.queueTouch(engine::TouchPhase::Began, 0, {at.x, at.y});
            // Returning false gives the game one frame with the touch down; the next beforeStep()
            // queues the release at the same place, even if the target has moved.
            pendingUp_ = at;
            return false;
        }
        case K::Key:
            if (hooks_.hostKey) hooks_.hostKey(c.key);
            // Press and release are queued together, so a key uses up no frame and the next
            // command follows at once.
            runtime.queueKey(c.key, true);
            runtime.queueKey(c.key, false);
            return true;
        case K::Dump:
            out_ << (hooks_.dump ? hooks_.dump() : std::string("{}")) << std::endl;
            return true;
        case K::Screenshot:
            if (!hooks_.screenshot || !hooks_.screenshot(c.text)) {
                err_ << sourceName_ << ":" << c.line << ": screenshot: cannot write " << c.text << std::endl;
                stop(1);
                return false;
            }
            return true;
        case K::Background:
            if (hooks_.enterBackground) hooks_.enterBackground();
            return true;
        case K::Foreground:
            if (hooks_.enterForeground) hooks_.enterForeground();
            return true;
        case K::Host:
            enterCallback(c);
            return true;
        case K::Quit:
            stop(0);
            return false;
        case K::Start:
            if (hooks_.startLevel) hooks_.startLevel(static_cast<int>(c.count), c.id);
            return true;
        case K::Replay:
            NativeCallbacks::setScriptOnly(true);
            return true;
    }
    return true;
}

void ScriptRunner::enterCallback(const ScriptCommand& c) {
    // Captures the call-back by value, so the lambda does not depend on c wherever it is run.
    const auto enter = [callback = c.callback] {
        switch (callback) {
            case ScriptCommand::Callback::AdReady:
                NativeCallbacks::fromScript(NativeCallbacks::Callback::AdReady);
                break;
            case ScriptCommand::Callback::AdViewed:
                NativeCallbacks::fromScript(NativeCallbacks::Callback::AdViewed);
                break;
            case ScriptCommand::Callback::AdDismissed:
                NativeCallbacks::fromScript(NativeCallbacks::Callback::AdDismissed);
                break;
            case ScriptCommand::Callback::ScoreReady:
                NativeCallbacks::fromScript(NativeCallbacks::Callback::ScoreReady);
                break;
        }
    };
    if (!c.fromThread) {
        enter();
        return;
    }
    // From outside the frame as the platform calls (a thread joined at once on the desktop),
    // so the call-back has been entered before the next frame, as it would be without the
    // thread: the run stays the same run.
    engine::Runtime::instance().host().callFromPlatform(enter);
}
