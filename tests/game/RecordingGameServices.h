/*
 * Turns each service request into one line of text, so a test can compare a run of calls with a
 * list of strings: submitScore(0, 70) is kept as "submit 0 70". The list grows until a test clears
 * it.
 */
#pragma once
// A game-services binding for tests: it records every call in order, as text.

#include <string>
#include <vector>

#include "platform/GameServices.h"

class RecordingGameServices : public GameServices {
public:
    void loadIdentifiers(const std::string& file) override { calls.push_back("load " + file); }
    void submitScore(int leaderboard, int score) override {
        calls.push_back("submit " + std::to_string(leaderboard) + " " + std::to_string(score));
    }
    void unlockAchievement(int achievement) override {
        calls.push_back("unlock " + std::to_string(achievement));
    }
    void showLeaderboards() override { calls.push_back("show leaderboards"); }
    void showAchievements() override { calls.push_back("show achievements"); }

    std::vector<std::string> calls;
};
