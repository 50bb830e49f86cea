// How often one address may post: a bucket of a few posts that fills again at a steady pace, so a
// player who posts a waiting entry and a new one at once is let through and a program that posts
// in a loop is told to wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace list_server {

struct RateLimit {
    int burst = 5;                             // posts at once
    std::chrono::milliseconds refill{10'000};  // one more post after each
};

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(RateLimit limit) : limit_(limit) {}

    // Whether `address` may post at `now`; when not, how long until it may.
    struct Verdict {
        bool allowed;
        std::chrono::seconds retry_after;
    };
    Verdict take(const std::string& address, Clock::time_point now);

private:
    struct Bucket {
        double posts;
        Clock::time_point at;
    };
    // Addresses whose buckets have filled again are forgotten once this many are known.
    static constexpr std::size_t forget_from = 10'000;

    RateLimit limit_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace list_server
