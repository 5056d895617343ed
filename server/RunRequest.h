#pragma once
// The bodies a game sends, checked before anything is stored: a run (POST /v1/runs) and a
// display name. Anything malformed, unknown or impossible is refused with the reason.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Records.h"

/// A run as the game reports it: how it was played (the --record script of the game, from its
/// start to where it ended) and what it claims that earned.
struct RunRequest {
    std::string run;
    int mode = 0;
    std::uint64_t seed = 0;
    std::string version;
    /// Hearts the player held when the run started (a saved setting the replay starts from).
    std::int64_t hearts = 1;
    /// Whether the rewarded-video stand-in was on in the game.
    bool videoAds = true;
    std::string inputs;
    /// Leaderboards 0 to 3: score, Perfect, Good, Miss.
    std::int64_t claimed[kBoardCount] = {0, 0, 0, 0};
    std::vector<int> achievements;
    /// The run claims to have reached the final screen.
    bool final = false;

    /// Checks the body; on failure returns nullopt with the reason in error.
    static std::optional<RunRequest> parse(const std::string& body, std::string& error);
    /// A display name: 1 to 16 printable characters (UTF-8; no control characters).
    static bool validName(const std::string& name, std::string& error);
    /// {"name": NAME} for a name change.
    static std::optional<std::string> parseName(const std::string& body, std::string& error);
    /// True when text is JSON nested no deeper than depth (checked before parsing).
    static bool shallowEnough(const std::string& text, int depth);

    static const char* modeName(int mode);
    /// 0-2 for "easy", "medium", "hard", 3 for "all"; -1 otherwise.
    static int modeFromName(const std::string& name);

    /// Longest session a replay plays, in frames of 1/60 s: two hours (a run is replayed from
    /// the start of the session it was played in, which may hold several games).
    static constexpr std::uint64_t kMaxFrames = 2ull * 60 * 60 * 60;
};
