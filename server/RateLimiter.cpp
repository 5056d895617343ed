#include "RateLimiter.h"

#include <algorithm>

RateLimiter::RateLimiter(Storage& storage, std::string prefix, double perMinute, double burst)
    : storage_(storage),
      prefix_(std::move(prefix)),
      perSecond_(std::max(perMinute, 1e-3) / 60.0),
      burst_(std::max(burst, 1.0)) {}

bool RateLimiter::allow(const std::string& key, Clock::time_point now, double& retryAfterSeconds) {
    const std::int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Once a minute a server clears away the buckets that have filled up again since their
    // last use: a bucket that is not there is a full one.
    constexpr std::int64_t kMinute = 60'000'000;
    std::int64_t swept = swept_.load();
    if (micros - swept > kMinute && swept_.compare_exchange_strong(swept, micros)) {
        const auto fill = static_cast<std::int64_t>(burst_ / perSecond_ * 1e6) + kMinute;
        storage_.forgetTokens(prefix_, micros - fill);
    }
    return storage_.takeToken(prefix_ + key, perSecond_, burst_, micros, retryAfterSeconds);
}
