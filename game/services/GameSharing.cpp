/*
 * Forwards game-service requests to the host activity's methods, found by name and JNI signature.
 * The submit, show and unlock operations first ask whether the services are available. A score
 * request comes in two halves: the first raises a flag and may keep a callback, and the host's
 * later answer stores the score, lowers the flag and runs the callback.
 */
#include "services/GameSharing.h"

#include <engine/Log.h>
#include <engine/Runtime.h>

#include "platform/HostActivity.h"

std::function<void()> GameSharing::errorHandler;
std::function<void()> GameSharing::requestCallback;
bool GameSharing::requestIsBeingProcessed = false;
// Stays -1 until the first answer, which tells a score not yet fetched from the 0 stored when
// collectScore yields no value.
int GameSharing::localPlayerScore = -1;

namespace {

constexpr const char* kTag = "GameSharing";

HostActivity& host() {
    return HostActivity::instance();
}

}  // namespace

void GameSharing::reportError(const char* operation) {
    if (errorHandler) {
        errorHandler();
        return;
    }
    engine::Log::warn(kTag, "%s: Google Play Games is not available", operation);
}

bool GameSharing::IsGPGAvailable() {
    const auto supported = host().call("isGPGSupported", "()Z");
    return supported.value_or(0) != 0;
}

void GameSharing::SubmitScore(int score, int leaderboard) {
    if (!IsGPGAvailable()) return;
    // submitScoreToLeaderboard is passed only the score, so the call before it has to name the
    // board.
    host().call("openLeaderboard", "(I)V", leaderboard);
    host().call("submitScoreToLeaderboard", "(I)V", score);
}

void GameSharing::ShowLeaderboards(int leaderboard) {
    if (!IsGPGAvailable()) {
        reportError("ShowLeaderboards");
        return;
    }
    host().call("openLeaderboard", "(I)V", leaderboard);
    host().call("openLeaderboardUI", "()V");
}

void GameSharing::UnlockAchivement(int achievement) {
    if (!IsGPGAvailable()) {
        reportError("UnlockAchivement");
        return;
    }
    // As with scores, the index goes in the first call and the update that follows carries none,
    // so the two must stay in this order.
    host().call("openAchievement", "(I)V", achievement);
    host().call("updateAchievement", "(I)V", 100);
}

void GameSharing::ShowAchievementsUI() {
    if (!IsGPGAvailable()) {
        reportError("ShowAchievementsUI");
        return;
    }
    host().call("showAchievements", "()V");
}

void GameSharing::ExitGame() {
    host().call("exitGame", "()V");
}

void GameSharing::SetErrorHandler(const std::function<void()>& handler) {
    errorHandler = handler;
}

void GameSharing::ActivateStdErrorHandler() {
    errorHandler = [] {
        engine::Runtime::instance().host().messageBox("A problem with Google Play Games was encountered.",
                                                      "Error");
    };
}

void GameSharing::RequestCurrentScoreFromLeaderboard(int, const std::function<void()>& callback) {
    host().call("requestScoreFromLeaderboard", "()V");
    requestIsBeingProcessed = true;
    // An empty callback leaves the one kept earlier in place, and the next answer runs that one.
    if (callback) requestCallback = callback;
}

void GameSharing::callCppCallback() {
    localPlayerScore = host().call("collectScore", "()I").value_or(0);
    // The score and the flag are settled before the callback runs, so it reads the new score and
    // sees no request pending.
    requestIsBeingProcessed = false;
    if (requestCallback) requestCallback();
}
