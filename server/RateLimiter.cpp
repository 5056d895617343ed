#include "RateLimiter.h"

#include <algorithm>

bool RateLimiter::allow(const std::string& key, Clock::time_point now, double& retryAfterSeconds) {
    std::lock_guard lock(mutex_);
    // Buckets that have filled up again since their last use are dropped now and then.
    if (buckets_.size() > 100000 && perSecond_ > 0) {
        const auto full = std::chrono::duration<double>(burst_ / perSecond_);
        std::erase_if(buckets_, [&](const auto& kv) { return now - kv.second.at > full; });
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        const double elapsed = std::chrono::duration<double>(now - b.at).count();
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, elapsed) * perSecond_);
        b.at = now;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    retryAfterSeconds = perSecond_ > 0 ? (1.0 - b.tokens) / perSecond_ : 60.0;
    return false;
}
