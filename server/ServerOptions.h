#pragma once
// redhood-services' command line.

#include <cstddef>
#include <string>
#include <vector>

#include "ReplayVerifier.h"

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    /// "" until parse fills in the default, sqlite: a file in dataDir.
    std::string db;
    std::string dataDir;
    std::size_t workers = 0;
    std::string game;
    double replayTimeoutSeconds = 20;
    std::size_t replayMemoryMiB = REDHOOD_REPLAY_MEMORY_MIB;
    double runsPerMinute = 60;
    bool help = false;

    /// Fills options from args; false with a one-line message in error.
    static bool parse(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
    static std::string usage();
};
