#pragma once
// A direct bridge to the game services through the host activity's static methods
// (HostActivity), beside the GameData operations: availability is asked of the host every
// time; when the services are unavailable, submissions are dropped and the show and unlock
// operations call the error handler (with none set, they write one log line). The player's
// current score is asked for asynchronously; the host answers through callCppCallback, which
// always runs on the engine's thread (the native callback posts it there).

#include <functional>

class GameSharing {
public:
    GameSharing() = delete;

    /// Asks the host's "isGPGSupported" (false when the method cannot be found).
    static bool IsGPGAvailable();
    static void SubmitScore(int score, int leaderboard);
    static void ShowLeaderboards(int leaderboard);
    static void UnlockAchivement(int achievement);
    static void ShowAchievementsUI();
    static void ExitGame();
    /// Replaces the error handler with a copy of handler.
    static void SetErrorHandler(const std::function<void()>& handler);
    /// An error handler that shows the platform's message box: "A problem with Google Play
    /// Games was encountered." titled "Error".
    static void ActivateStdErrorHandler();
    /// Asks the host for the player's score (the index is not passed on), marks the request as
    /// being processed and, if callback is not empty, keeps a copy of it for the answer.
    static void RequestCurrentScoreFromLeaderboard(int leaderboard, const std::function<void()>& callback);
    /// The host's answer: reads "collectScore" into localPlayerScore (0 when it cannot be found),
    /// clears the request flag and runs the kept callback (which stays kept). Engine thread.
    static void callCppCallback();

    static std::function<void()> errorHandler;
    static std::function<void()> requestCallback;
    static bool requestIsBeingProcessed;
    static int localPlayerScore;

private:
    static void reportError(const char* operation);
};
