#pragma once
// The game services with a redhood-services server on (--services URL): everything the local
// stand-in does stays as it is (the local records, the state dump's lists), and beside it the
// achievements of the session are gathered for the run report, each full submission of the four
// boards tells the run reporter, and the leaderboards view shows the server's boards when the
// server answers (the local ones, with a line saying so, when it does not).

#include <functional>
#include <memory>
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

private:
    ServicesClient client_;
    std::set<int> sessionUnlocks_;
};
