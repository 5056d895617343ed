#include "platform/LocalRewardedVideo.h"

#include <functional>

#include <engine/Log.h>
#include <engine/Runtime.h>
#include <engine/Scene.h>

#include "platform/AdEventListener.h"
#include "platform/NativeCallbacks.h"
#include "platform/SponsorCard.h"

namespace {

constexpr const char* kTag = "ads";

// The ad bridge answers from outside the frame, as the host's platform calls come (a thread
// joined at once on the desktop, a timer in a browser), so the answer is queued for the
// engine's next frame before that frame starts, whatever the machine's speed.
void fromBridgeThread(std::function<void()> answer) {
    engine::Runtime::instance().host().callFromPlatform(std::move(answer));
}

}  // namespace

struct LocalRewardedVideo::State {
    LocalRewardedVideo* owner = nullptr;
    bool enabled = true;
    bool preparing = false;
    bool ready = false;
    bool showing = false;
    double readyAt = 0;
};

LocalRewardedVideo::LocalRewardedVideo(bool enabled) : state_(std::make_shared<State>()) {
    state_->owner = this;
    state_->enabled = enabled;
    if (!enabled) engine::Log::debug(kTag, "rewarded video: the simulation is off, no video will be ready");
}

LocalRewardedVideo::~LocalRewardedVideo() {
    state_->owner = nullptr;
}

bool LocalRewardedVideo::isEnabled() const {
    return state_->enabled;
}
bool LocalRewardedVideo::isPreparing() const {
    return state_->preparing;
}
bool LocalRewardedVideo::isReady() const {
    return state_->ready;
}
bool LocalRewardedVideo::isShowing() const {
    return state_->showing;
}

void LocalRewardedVideo::preload() {
    State& s = *state_;
    if (!s.enabled) {
        engine::Log::debug(kTag, "rewarded video: preload ignored, the simulation is off");
        return;
    }
    if (s.ready || s.preparing) return;
    engine::Log::debug(kTag, "rewarded video: preparing");
    s.preparing = true;
    s.readyAt = engine::Runtime::instance().totalTime() + kPrepareSeconds;
    waitForPreparation(state_);
}

// Looks once a frame whether the preparation time has passed; the posted check holds the state
// weakly, so a stand-in dropped meanwhile is simply forgotten.
void LocalRewardedVideo::waitForPreparation(const std::shared_ptr<State>& state) {
    engine::Runtime::instance().post([weak = std::weak_ptr<State>(state)] {
        const auto s = weak.lock();
        if (!s || !s->preparing) return;
        if (engine::Runtime::instance().totalTime() + 1e-9 < s->readyAt) {
            waitForPreparation(s);
            return;
        }
        s->preparing = false;
        s->ready = true;
        engine::Log::debug(kTag, "rewarded video: ready");
        fromBridgeThread([] { NativeCallbacks::didCacheRewardVideo(true); });
    });
}

void LocalRewardedVideo::show() {
    State& s = *state_;
    if (!s.ready) {
        engine::Log::debug(kTag, s.enabled ? "rewarded video: nothing ready to show"
                                           : "rewarded video: nothing to show, the simulation is off");
        return;
    }
    s.ready = false;
    engine::Scene* scene = engine::Runtime::instance().runningScene();
    const auto ended = [weak = std::weak_ptr<State>(state_)](bool watched) {
        if (const auto alive = weak.lock()) alive->showing = false;
        engine::Log::debug(kTag,
                           watched ? "rewarded video: watched to the end" : "rewarded video: closed early");
        fromBridgeThread([watched] {
            if (watched) NativeCallbacks::rewardVideowasViewedChartboost(true);
            NativeCallbacks::didDismissRewardVideo(true);
        });
    };
    if (!SponsorCard::create(scene, kVideoSeconds, ended)) {
        engine::Log::warn(kTag, "rewarded video: no scene to show it over; closed");
        ended(false);
        return;
    }
    s.showing = true;
    engine::Log::debug(kTag, "rewarded video: showing");
}

// The listener hears that the location is cached at the next frame, as a library answers later.
void LocalRewardedVideo::cacheLocation(const std::string& location) {
    engine::Log::debug(kTag, "caching an ad for \"%s\"", location.c_str());
    engine::Runtime::instance().post([weak = std::weak_ptr<State>(state_), location] {
        const auto s = weak.lock();
        if (!s || !s->owner) return;
        if (AdEventListener* listener = s->owner->listener()) listener->didCacheAd(location);
    });
}
