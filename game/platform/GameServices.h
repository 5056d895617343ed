#pragma once
// The game-services library as the game sees it: leaderboards and achievements by index, the
// identifiers file that maps indices to the service's identifiers, and the two views.
// Nothing is reported back; a call the services cannot serve simply has no effect.

#include <string>

class GameServices {
public:
    virtual ~GameServices() = default;
    /// Reads the index-to-identifier table ("Achievements" and "Leaderboards" arrays).
    virtual void loadIdentifiers(const std::string& file) = 0;
    virtual void submitScore(int leaderboard, int score) = 0;
    virtual void unlockAchievement(int achievement) = 0;
    /// Opens the view of every leaderboard over the game.
    virtual void showLeaderboards() = 0;
    /// Opens the achievements view over the game.
    virtual void showAchievements() = 0;
};
