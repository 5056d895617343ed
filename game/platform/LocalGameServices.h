#pragma once
// The desktop's game services: every submission and unlock is kept in a local store (an
// engine::Settings database, "services.db" in the data dir), so they survive the run and can
// be listed later. Each submission is kept with its time; an achievement is unlocked once and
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

    /// Every stored submission, oldest first.
    std::vector<Submission> submissions() const;
    /// Every unlocked achievement, by index.
    std::vector<Unlock> unlocks() const;
    /// The highest score stored for the leaderboard, if any.
    std::optional<int> bestScore(int leaderboard) const;
    /// The lowest score stored for the leaderboard, if any.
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

private:
    static std::string identifierAt(const std::vector<std::string>& ids, int index);

    std::unique_ptr<engine::Settings> store_;
    Clock clock_;
    std::vector<std::string> leaderboardIds_;
    std::vector<std::string> achievementIds_;
    std::int64_t nextSubmission_ = 0;
    Activity activity_;
};
