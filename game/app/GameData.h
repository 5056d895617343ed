#pragma once
// The game's shared state: progress of the current game, the running level's tuning values,
// the player's choices and the saved values, all static and read and written by name.
// Saving goes through engine::Settings ("TURN OFF MUSIC", "HEART", "HIGHSCORE"); the
// leaderboard and achievement entry points go through the game-services binding.

#include <cstdint>
#include <optional>

class GameData {
public:
    GameData() = delete;

    static std::int32_t Level;  ///< 1 to 5; anything else: the game is finished
    static std::int32_t Life;   ///< at most 5; a level is lost below 1
    static std::int32_t Heart;  ///< replays of a lost level; saved as "HEART"
    static float timeLimit;     ///< seconds of the running level's scroll
    static float delayWave1;    ///< seconds between spawns in the opening waves
    static float delayWave2;    ///< seconds between spawns after them
    static std::int32_t Fever;  ///< fever gauge; 50 starts the ultimate
    static std::int32_t totalCombo;
    static std::int32_t totalScore;
    static std::int32_t bestScore;  ///< saved as "HIGHSCORE"
    static bool isStartGame;
    static bool isWin;
    static bool turnOffMusic;  ///< true silences music and effects; saved as "TURN OFF MUSIC"
    static std::int32_t Mode;  ///< 0 easy, 1 medium, 2 hard
    static std::int32_t Perfect;
    static std::int32_t Good;
    static std::int32_t Miss;
    static bool ultimateEnable;  ///< while true the girl neither loses nor gains life
    static bool isFirstTimeOpen;
    static bool isCacheRewardVideo;
    static bool didCompleteReward;

    /// Submits the finished game's counts, then starts a new game from level 1 (keeps Heart,
    /// bestScore, turnOffMusic, Mode, totalCombo, ultimateEnable and Bird::speed).
    static void reset();
    /// Puts every field back to the value it has when the game starts, before the saved
    /// values are read (a new process, as tests and recorded runs begin).
    static void restoreStartUpValues();
    /// Takes amount of life (negative heals); nothing while the ultimate runs; at most 5.
    static void ruinLife(std::int32_t amount);
    /// Saves the three settings that changed since they were last loaded or saved; the best
    /// score is raised, never lowered, to the larger of the stored and the current one.
    static void saveData();
    /// Reads each saved setting that is present exactly as stored (absent keys keep the
    /// current value), then loads the game-services identifiers.
    static void loadData();
    /// Sends bestScore, Perfect, Good, Miss to leaderboards 0, 1, 2, 3 in that order.
    static void submitScore();
    static void unlockAchievement(std::int32_t index);
    static void showLeaderboard();
    static void showAchievementBoard();
    /// Asks the rewarded-video library to prepare a video.
    static void preloadVideos();
    /// Asks the rewarded-video library to show the prepared video.
    static void showRewardsVideo();

private:
    /// The saved fields as last loaded or saved, and from which opening of the store.
    struct Saved {
        bool turnOffMusic;
        std::int32_t Heart;
        std::int32_t bestScore;
        std::uint64_t opening;
    };
    static std::optional<Saved> saved_;
    static void rememberSaved();
};
