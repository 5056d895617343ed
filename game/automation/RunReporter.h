#pragma once
// Reports finished games to the services server. The whole session is recorded from the
// game's start (the --record script format: the seed, every input at its frame); when a game
// reaches the game-over or the final screen, the run is taken down with what it earned, and
// it goes into the outbox when the game reports its scores (GameData::submitScore), or at exit
// if it never did. The server replays the script from the start and checks the claims.

#include <cstdint>
#include <optional>
#include <string>

#include "automation/InputRecorder.h"

class ConnectedGameServices;

class RunReporter {
public:
    RunReporter(ConnectedGameServices& services, std::uint64_t seed);

    /// What the session's recorder sees (the same as --record's).
    InputRecorder& recorder() { return recorder_; }
    /// Once the game has started: the hearts it loaded, whether videos are offered.
    void begin(std::int64_t hearts, bool videoAds);
    /// Before each frame: takes the run down when the game has just reached an end screen.
    void watch();
    /// The game reported its scores: the run taken down goes into the outbox.
    void submit();
    /// At exit: a run not yet reported goes into the outbox; the sender gets a moment to
    /// deliver it.
    void finish();

    /// The run's JSON body as the server takes it.
    static std::string body(const std::string& runId, int mode, std::uint64_t seed, std::int64_t hearts,
                            bool videoAds, const std::string& inputs, const std::int64_t claimed[4],
                            const std::vector<int>& achievements, bool final);

private:
    ConnectedGameServices& services_;
    std::uint64_t seed_;
    InputRecorder recorder_;
    std::int64_t hearts_ = 1;
    bool videoAds_ = true;
    bool ended_ = false;
    std::optional<std::string> pending_;
};
