#pragma once
// The HTTP API the games and outside tools use:
//   POST /v1/players                          -> {"player": ID, "token": T, "name": NAME}
//   PUT  /v1/players/ID/name {"name": N}      (Authorization: Bearer T)
//   POST /v1/runs  (Bearer T) with the run    -> 202 {"run": RID, "status": "queued"}, 200 once
//                                                 decided, or 4xx {"error": REASON}
//   GET  /v1/runs/RID                         -> {"run", "status": verified|refused|queued, "reason"}
//   GET  /v1/leaderboards/B?mode=easy|medium|hard|all&limit=N&around=PLAYER
//                                             -> {"board": B, "mode", "entries": [{rank, player, name,
//                                             value}]}
//   GET  /v1/players/ID/achievements          -> {"achievements": [indices]}
//   GET  /v1/health                           -> {"ok": true}

#include <cstddef>

#include "RateLimiter.h"
#include "Storage.h"
#include "VerifierPool.h"

namespace httplib {
class Server;
}

class ServicesApi {
public:
    struct Limits {
        std::size_t maxBody = 256 * 1024;
        double runsPerMinute = 60;
        double runBurst = 30;
        double playersPerMinute = 600;
        /// Runs waiting for a replay before new ones are turned away for a while.
        std::size_t maxQueued = 20000;
    };

    ServicesApi(Storage& storage, VerifierPool& pool, Limits limits);
    /// Adds the routes to server.
    void install(httplib::Server& server);

private:
    Storage& storage_;
    VerifierPool& pool_;
    Limits limits_;
    RateLimiter runLimiter_;
    RateLimiter playerLimiter_;
};
