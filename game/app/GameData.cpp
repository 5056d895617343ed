#include "app/GameData.h"

#include <algorithm>
#include <limits>

#include <engine/Settings.h>

#include "app/SavedDataNotice.h"
#include "characters/Bat.h"
#include "characters/Fox.h"
#include "characters/Hunter.h"
#include "characters/Wolf.h"
#include "platform/Platform.h"

std::int32_t GameData::Level = 1;
std::int32_t GameData::Life = 5;
std::int32_t GameData::Heart = 1;
float GameData::timeLimit = 25.0f;
float GameData::delayWave1 = 1.0f;
float GameData::delayWave2 = 0.7f;
std::int32_t GameData::Fever = 0;
std::int32_t GameData::totalCombo = 0;
std::int32_t GameData::totalScore = 0;
std::int32_t GameData::bestScore = 0;
bool GameData::isStartGame = false;
bool GameData::isWin = false;
bool GameData::turnOffMusic = false;
std::int32_t GameData::Mode = 0;
std::int32_t GameData::Perfect = 0;
std::int32_t GameData::Good = 0;
std::int32_t GameData::Miss = 0;
bool GameData::ultimateEnable = false;
bool GameData::isFirstTimeOpen = false;
bool GameData::isCacheRewardVideo = false;
bool GameData::didCompleteReward = false;
std::optional<GameData::Saved> GameData::saved_;

namespace {

constexpr const char* kMusicKey = "TURN OFF MUSIC";
constexpr const char* kHeartKey = "HEART";
constexpr const char* kHighScoreKey = "HIGHSCORE";
constexpr int kMaxLife = 5;

// The store keeps 64-bit integers; a value written by something else may not fit a field.
std::int32_t toField(std::int64_t stored) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(stored, lo, hi));
}

}  // namespace

void GameData::reset() {
    submitScore();  // the counts of the game that is ending go out before they are cleared
    Level = 1;
    Life = kMaxLife;
    Fever = 0;
    totalScore = 0;
    isStartGame = false;
    isWin = false;
    timeLimit = 25.0f;
    Perfect = 0;
    Good = 0;
    Miss = 0;
    delayWave1 = 1.0f;
    delayWave2 = 0.7f;
    Wolf::speed = 300;
    Fox::speed = 300;
    Bat::speed = 500;
    Hunter::speed = 400;
}

void GameData::ruinLife(std::int32_t amount) {
    if (ultimateEnable) return;
    Life -= amount;
    if (Life > kMaxLife) Life = kMaxLife;
}

void GameData::saveData() {
    auto& store = engine::Settings::instance();
    // Only what changed since the last load or save is written (another copy of the game may
    // have saved since), and the best score never goes down: the larger of the stored one and
    // ours is kept, and becomes ours.
    const bool known = saved_ && saved_->opening == store.openings();
    if (!known || turnOffMusic != saved_->turnOffMusic) store.setBool(kMusicKey, turnOffMusic);
    if (!known || Heart != saved_->Heart) store.setInt(kHeartKey, Heart);
    if (!known || bestScore != saved_->bestScore) store.raiseInt(kHighScoreKey, bestScore);
    bestScore = std::max(bestScore, toField(store.getInt(kHighScoreKey, bestScore)));
    rememberSaved();
    SavedDataNotice::check();  // a save that could not reach the disk is told once
}

// A key that is present is taken exactly as stored, so a saved 0 hearts stays 0; an absent
// key (a first run) keeps the value the field already has.
void GameData::loadData() {
    const auto& store = engine::Settings::instance();
    if (store.hasKey(kMusicKey)) turnOffMusic = store.getBool(kMusicKey);
    if (store.hasKey(kHighScoreKey)) bestScore = toField(store.getInt(kHighScoreKey));
    if (store.hasKey(kHeartKey)) Heart = toField(store.getInt(kHeartKey));
    rememberSaved();
    Platform::gameServices().loadIdentifiers("android_ids.plist");
}

void GameData::rememberSaved() {
    saved_ = Saved{turnOffMusic, Heart, bestScore, engine::Settings::instance().openings()};
}

void GameData::submitScore() {
    auto& services = Platform::gameServices();
    services.submitScore(0, bestScore);
    services.submitScore(1, Perfect);
    services.submitScore(2, Good);
    services.submitScore(3, Miss);
}

void GameData::unlockAchievement(std::int32_t index) {
    Platform::gameServices().unlockAchievement(index);
}

void GameData::showLeaderboard() {
    Platform::gameServices().showLeaderboards();
}

void GameData::showAchievementBoard() {
    Platform::gameServices().showAchievements();
}

void GameData::preloadVideos() {
    Platform::rewardedVideo().preload();
}

void GameData::showRewardsVideo() {
    Platform::rewardedVideo().show();
}
