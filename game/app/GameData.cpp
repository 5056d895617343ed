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

namespace {

constexpr const char* kMusicKey = "TURN OFF MUSIC";
constexpr const char* kHeartKey = "HEART";
constexpr const char* kHighScoreKey = "HIGHSCORE";
constexpr int kMaxLife = 5;

// What every field holds when the game starts, before the saved values are read: the one place
// these values are written, for the definitions below, restoreStartUpValues() and a new game.
struct StartUpValues {
    std::int32_t Level = 1;
    std::int32_t Life = kMaxLife;
    std::int32_t Heart = 1;
    float timeLimit = 25.0f;
    float delayWave1 = 1.0f;
    float delayWave2 = 0.7f;
    std::int32_t Fever = 0;
    std::int32_t totalCombo = 0;
    std::int32_t totalScore = 0;
    std::int32_t bestScore = 0;
    bool isStartGame = false;
    bool isWin = false;
    bool turnOffMusic = false;
    std::int32_t Mode = 0;
    std::int32_t Perfect = 0;
    std::int32_t Good = 0;
    std::int32_t Miss = 0;
    bool ultimateEnable = false;
    bool isFirstTimeOpen = false;
    bool isCacheRewardVideo = false;
    bool didCompleteReward = false;
};
constexpr StartUpValues kStartUp;

// The store keeps 64-bit integers; a value written by something else may not fit a field.
std::int32_t toField(std::int64_t stored) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(stored, lo, hi));
}

}  // namespace

std::int32_t GameData::Level = kStartUp.Level;
std::int32_t GameData::Life = kStartUp.Life;
std::int32_t GameData::Heart = kStartUp.Heart;
float GameData::timeLimit = kStartUp.timeLimit;
float GameData::delayWave1 = kStartUp.delayWave1;
float GameData::delayWave2 = kStartUp.delayWave2;
std::int32_t GameData::Fever = kStartUp.Fever;
std::int32_t GameData::totalCombo = kStartUp.totalCombo;
std::int32_t GameData::totalScore = kStartUp.totalScore;
std::int32_t GameData::bestScore = kStartUp.bestScore;
bool GameData::isStartGame = kStartUp.isStartGame;
bool GameData::isWin = kStartUp.isWin;
bool GameData::turnOffMusic = kStartUp.turnOffMusic;
std::int32_t GameData::Mode = kStartUp.Mode;
std::int32_t GameData::Perfect = kStartUp.Perfect;
std::int32_t GameData::Good = kStartUp.Good;
std::int32_t GameData::Miss = kStartUp.Miss;
bool GameData::ultimateEnable = kStartUp.ultimateEnable;
bool GameData::isFirstTimeOpen = kStartUp.isFirstTimeOpen;
bool GameData::isCacheRewardVideo = kStartUp.isCacheRewardVideo;
bool GameData::didCompleteReward = kStartUp.didCompleteReward;
std::optional<GameData::Saved> GameData::saved_;

void GameData::reset() {
    submitScore();  // the counts of the game that is ending go out before they are cleared
    Level = kStartUp.Level;
    Life = kStartUp.Life;
    Fever = kStartUp.Fever;
    totalScore = kStartUp.totalScore;
    isStartGame = kStartUp.isStartGame;
    isWin = kStartUp.isWin;
    timeLimit = kStartUp.timeLimit;
    Perfect = kStartUp.Perfect;
    Good = kStartUp.Good;
    Miss = kStartUp.Miss;
    delayWave1 = kStartUp.delayWave1;
    delayWave2 = kStartUp.delayWave2;
    Wolf::speed = 300;
    Fox::speed = 300;
    Bat::speed = 500;
    Hunter::speed = 400;
}

void GameData::restoreStartUpValues() {
    Level = kStartUp.Level;
    Life = kStartUp.Life;
    Heart = kStartUp.Heart;
    timeLimit = kStartUp.timeLimit;
    delayWave1 = kStartUp.delayWave1;
    delayWave2 = kStartUp.delayWave2;
    Fever = kStartUp.Fever;
    totalCombo = kStartUp.totalCombo;
    totalScore = kStartUp.totalScore;
    bestScore = kStartUp.bestScore;
    isStartGame = kStartUp.isStartGame;
    isWin = kStartUp.isWin;
    turnOffMusic = kStartUp.turnOffMusic;
    Mode = kStartUp.Mode;
    Perfect = kStartUp.Perfect;
    Good = kStartUp.Good;
    Miss = kStartUp.Miss;
    ultimateEnable = kStartUp.ultimateEnable;
    isFirstTimeOpen = kStartUp.isFirstTimeOpen;
    isCacheRewardVideo = kStartUp.isCacheRewardVideo;
    didCompleteReward = kStartUp.didCompleteReward;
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
