#pragma once
// How many runs one player may send: a bucket of burst runs, refilled at perMinute a minute.
// Each server process counts on its own.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perMinute, double burst) : perSecond_(perMinute / 60.0), burst_(burst) {}

    /// True when key may go on now; otherwise retryAfter says when it may.
    bool allow(const std::string& key, Clock::time_point now, double& retryAfterSeconds);

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};
