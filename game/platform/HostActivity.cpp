/*
 * Keeps a table of callable methods and fills it with ones that mostly forward to
 * Platform::gameServices(). A method takes at most one int, so work that needs an index and a
 * value is split over two calls: the first stores the index, the next uses it. Score requests are
 * split too: one call asks, a native callback says the answer is ready, and collectScore fetches
 * it.
 */
#include "platform/HostActivity.h"

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "platform/ConnectedGameServices.h"
#include "platform/LocalGameServices.h"
#include "platform/NativeCallbacks.h"
#include "platform/Platform.h"

HostActivity& HostActivity::instance() {
    static HostActivity host;
    return host;
}

void HostActivity::define(const std::string& name, const std::string& signature, Method method) {
    methods_[{name, signature}] = std::move(method);
}

void HostActivity::clear() {
    methods_.clear();
}

const HostActivity::Method* HostActivity::find(const std::string& name, const std::string& signature) const {
    auto it = methods_.find({name, signature});
    // An entry holding an empty function counts as missing, so call never invokes one, which would
    // throw.
    return it == methods_.end() || !it->second ? nullptr : &it->second;
}

std::optional<std::int32_t> HostActivity::call(const std::string& name, const std::string& signature,
                                               std::int32_t argument) const {
    const Method* method = find(name, signature);
    if (!method) {
        engine::Log::warn("host", "host method %s %s not found", name.c_str(), signature.c_str());
        return std::nullopt;
    }
    return (*method)(argument);
}

void HostActivity::defineDesktopMethods() {
    define("isGPGSupported", "()Z", [](std::int32_t) { return 1; });
    define("openLeaderboard", "(I)V", [this](std::int32_t index) {
        // The index stays until the next pick: after picking 2, later scores go to board 2. With
        // no pick yet it is board 0.
        leaderboard_ = index;
        return 0;
    });
    define("submitScoreToLeaderboard", "(I)V", [this](std::int32_t score) {
        Platform::gameServices().submitScore(leaderboard_, score);
        return 0;
    });
    define("openLeaderboardUI", "()V", [](std::int32_t) {
        Platform::gameServices().showLeaderboards();
        return 0;
    });
    define("openAchievement", "(I)V", [this](std::int32_t index) {
        achievement_ = index;
        return 0;
    });
    define("updateAchievement", "(I)V", [this](std::int32_t percent) {
        // Progress below 100 is dropped, not stored: 99 does nothing, 100 unlocks.
        if (percent >= 100) Platform::gameServices().unlockAchievement(achievement_);
        return 0;
    });
    define("showAchievements", "()V", [](std::int32_t) {
        Platform::gameServices().showAchievements();
        return 0;
    });
    define("exitGame", "()V", [this](std::int32_t) {
        engine::Log::debug("host", "exitGame");
        // Read when the call comes, so the handler may be set after the table is filled.
        if (exitHandler) exitHandler();
        return 0;
    });
    // The scores are at hand, so the answer comes back as the platform's calls do, ready by
    // the next frame.
    define("requestScoreFromLeaderboard", "()V", [](std::int32_t) {
        // With a services server the answer comes once the server has given the player's own
        // values (or has not answered: then the local records answer).
        if (auto* connected = dynamic_cast<ConnectedGameServices*>(&Platform::gameServices())) {
            connected->requestPlayerScores([] { NativeCallbacks::callCppCallback(); });
            return 0;
        }
        engine::Runtime::instance().host().callFromPlatform([] { NativeCallbacks::callCppCallback(); });
        return 0;
    });
    define("collectScore", "()I", [this](std::int32_t) {
        // The server's value wins when there is one, then the local highest. A board with no score
        // gives 0, which the caller cannot tell from a real score of 0.
        if (auto* connected = dynamic_cast<ConnectedGameServices*>(&Platform::gameServices()))
            if (const auto score = connected->playerScore(leaderboard_)) return *score;
        auto* local = dynamic_cast<LocalGameServices*>(&Platform::gameServices());
        return local ? local->bestScore(leaderboard_).value_or(0) : 0;
    });
}
