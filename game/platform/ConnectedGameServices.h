#pragma once
// The game services with a redhood-services server on (--services URL): everything the local
// stand-in does stays as it is (the local records, the state dump's lists), and beside it the
// achievements of the session are gathered for the run report, each full submission of the four
// boards tells the run reporter, and the leaderboards view shows the server's boards when the
// server answers (the local ones, with a line saying so, when it does not).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/LocalGameServices.h"
#include "platform/ServicesClient.h"

class ConnectedGameServices : public LocalGameServices {
public:
    ConnectedGameServices(const std::string& databasePath, const std::string& url, engine::Settings& store);

    void submitScore(int leaderboard, int score) override;
    void unlockAchievement(int achievement) override;
    void showLeaderboards() override;

    /// Called after the last of GameData::submitScore's four submissions.
    std::function<void()> onScoresSubmitted;
    /// Every achievement unlocked since the game started, by index.
    const std::set<int>& sessionUnlocks() const { return sessionUnlocks_; }
    ServicesClient& client() { return client_; }

    /// The score request: asks the server for the player's own values on the four boards;
    /// answered runs on the engine's thread once it has answered (or not).
    void requestPlayerScores(std::function<void()> answered);
    /// The player's value on a board as the server last gave it.
    std::optional<int> playerScore(int leaderboard) const;

private:
    ServicesClient client_;
    std::set<int> sessionUnlocks_;
    std::array<std::optional<int>, ServicesPanel::kBoards> serverScores_{};
};
