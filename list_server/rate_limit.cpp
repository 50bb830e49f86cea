/*
 * Keeps a bucket of posts per address: take first credits the time since the address's last call,
 * then spends one whole post or answers how long to wait.
 */
#include "list_server/rate_limit.hpp"

#include <algorithm>
#include <cmath>

namespace list_server {

RateLimiter::Verdict RateLimiter::take(const std::string& address, Clock::time_point now) {
    const std::lock_guard hold(mutex_);
    const auto burst = static_cast<double>(limit_.burst);
    const auto filled = [&](const Bucket& bucket) {
        const std::chrono::duration<double, std::milli> since = now - bucket.at;
        return std::min(burst, bucket.posts + since.count() / static_cast<double>(limit_.refill.count()));
    };
    if (buckets_.size() >= forget_from) {
        // A full bucket acts just like a new one, so dropping it changes no verdict.
        std::erase_if(buckets_, [&](const auto& item) { return filled(item.second) >= burst; });
    }
    auto [place, is_new] = buckets_.try_emplace(address, Bucket{burst, now});
    Bucket& bucket = place->second;
    bucket.posts = is_new ? burst : filled(bucket);
    bucket.at = now;
    if (bucket.posts >= 1.0) {
        bucket.posts -= 1.0;
        return Verdict{true, std::chrono::seconds(0)};
    }
    // With 0.25 posts left and a refill of 10,000 ms, 7,500 ms are missing, rounded up to 8 s.
    const double wait_ms = (1.0 - bucket.posts) * static_cast<double>(limit_.refill.count());
    return Verdict{false, std::chrono::seconds(static_cast<std::int64_t>(std::ceil(wait_ms / 1000.0)))};
}

}  // namespace list_server
