// Posts per address: a burst goes through, the next is told how long to wait, the bucket fills
// again with time, and each address has its own.
#include "list_server/rate_limit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(RateLimiter, ABurstGoesThroughThenTheAddressWaitsForItsRefill) {
    list_server::RateLimiter limiter({.burst = 3, .refill = 10s});
    const auto start = list_server::RateLimiter::Clock::time_point{} + 1000s;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limiter.take("10.0.0.1", start).allowed) << i;
    }
    const auto refused = limiter.take("10.0.0.1", start + 1s);
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.retry_after, 9s);
    EXPECT_TRUE(limiter.take("10.0.0.2", start + 1s).allowed) << "another address";
    EXPECT_TRUE(limiter.take("10.0.0.1", start + 11s).allowed) << "refilled";
    EXPECT_FALSE(limiter.take("10.0.0.1", start + 12s).allowed);
}

}  // namespace
