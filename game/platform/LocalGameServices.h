#pragma once
// The desktop's game services: submissions and unlocks are kept in a local store (an
// engine::Settings database, "services.db" in the data dir), so they survive the run and can
// be listed later. Each submission is kept with its time, the newest kKeptSubmissions of them,
// numbered by the store as it writes them (copies of the game may share it); each board's
// highest and lowest score ever are kept beside them. An achievement is unlocked once and
// keeps the time of its first unlock. The two views open a panel over the running scene
// (ServicesPanel) with the boards' best values and the achievements. Beside the store, what the
// game asked for since the last takeActivity() is kept in memory for the state dump.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/Settings.h>

#include "platform/GameServices.h"
#include "platform/ServicesPanel.h"

class LocalGameServices : public GameServices {
public:
    /// Seconds since the Unix epoch (UTC); replaceable so tests can fix the time.
    using Clock = std::function<std::int64_t()>;

    struct Submission {
        int leaderboard = 0;
        int score = 0;
        std::int64_t time = 0;
        std::string identifier;  ///< "" when the identifiers file had none for the index
    };
    struct Unlock {
        int achievement = 0;
        std::int64_t time = 0;
        std::string identifier;
    };
    /// What the game asked for, oldest first: [leaderboard, score] pairs, achievement
    /// indices (every request, also repeats), and the views opened ("leaderboards",
    /// "achievements").
    struct Activity {
        std::vector<std::pair<int, int>> submitted;
        std::vector<int> unlocked;
        std::vector<std::string> opened;
    };

    /// Opens (or creates) the store at databasePath.
    explicit LocalGameServices(const std::string& databasePath, Clock clock = {});

    void loadIdentifiers(const std::string& file) override;
    void submitScore(int leaderboard, int score) override;
    void unlockAchievement(int achievement) override;
    void showLeaderboards() override;
    void showAchievements() override;

    /// The stored submissions (the newest kKeptSubmissions), oldest first.
    std::vector<Submission> submissions() const;
    /// Every unlocked achievement, by index.
    std::vector<Unlock> unlocks() const;
    /// The highest score ever submitted to the leaderboard, if any.
    std::optional<int> bestScore(int leaderboard) const;
    /// The lowest score ever submitted to the leaderboard, if any.
    std::optional<int> lowestScore(int leaderboard) const;
    /// What the panel shows: each board's best (the lowest where lower is better) and each
    /// achievement's unlock time.
    ServicesPanel::Content panelContent() const;
    /// Records something else the game opened for the player (the store page: "store").
    void noteOpened(const std::string& what);
    const std::vector<std::string>& leaderboardIds() const { return leaderboardIds_; }
    const std::vector<std::string>& achievementIds() const { return achievementIds_; }

    /// What the records' store (services.db) has reported since it was opened.
    const std::vector<std::string>& storeWarnings() const { return store_->warnings(); }

    /// Returns what was asked for since the last call and starts a new record. A run that
    /// never asks keeps only the latest requests of each kind.
    Activity takeActivity();
    static constexpr std::size_t kKeptActivity = 1024;
    /// How many submissions the store keeps (a game submits four).
    static constexpr std::size_t kKeptSubmissions = 1000;

private:
    static std::string identifierAt(const std::vector<std::string>& ids, int index);
    void keepExtremes(int leaderboard, int score);
    std::optional<int> extreme(int leaderboard, bool highest) const;

    std::unique_ptr<engine::Settings> store_;
    Clock clock_;
    std::vector<std::string> leaderboardIds_;
    std::vector<std::string> achievementIds_;
    Activity activity_;
};
