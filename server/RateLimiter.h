#pragma once
// How many requests one key (a player, an address) may make: a bucket of burst requests,
// refilled at perMinute a minute. The buckets are kept in the database, so a player talking to
// several servers over one database has one allowance, not one a server.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "Storage.h"

class RateLimiter {
public:
    using Clock = std::chrono::system_clock;
    /// prefix keeps this limiter's buckets apart from other limiters' in the database.
    RateLimiter(Storage& storage, std::string prefix, double perMinute, double burst);

    /// True when key may go on now; otherwise retryAfter says in how many seconds it may.
    bool allow(const std::string& key, Clock::time_point now, double& retryAfterSeconds);

private:
    Storage& storage_;
    std::string prefix_;
    double perSecond_;
    double burst_;
    /// When this server last cleared away buckets that had filled up again (microseconds).
    std::atomic<std::int64_t> swept_{0};
};
