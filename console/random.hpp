// The clock-seeded linear congruential generator of the PC runtime, bit for bit.
#pragma once

#include <cstdint>

namespace console {

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The time of day as the PC's clock shows it: that of the last tick of its timer, which counts
// 1193182 / 65536 (about 18.2) ticks a second from midnight, so its hundredths move in steps of 5
// or 6. Seeds read from it are as far apart as the PC's were.
constexpr TimeOfDay pc_clock_time(const TimeOfDay& t) {
    constexpr std::int64_t tick_numerator = 65536LL * 100;  // hundredths a tick, times 1193182
    constexpr std::int64_t timer_hz = 1193182;
    const std::int64_t hundredths = ((t.hour * 60LL + t.minute) * 60 + t.second) * 100 + t.hundredths;
    const std::int64_t ticks = hundredths * timer_hz / tick_numerator;
    const std::int64_t at = (ticks * tick_numerator + timer_hz - 1) / timer_hz;  // the tick's first hundredth
    return TimeOfDay{static_cast<int>(at / 360000), static_cast<int>(at / 6000 % 60),
                     static_cast<int>(at / 100 % 60), static_cast<int>(at % 100)};
}

class RandomGenerator {
public:
    // seed := (second * 256 + hundredths) * 65536 + (hour * 256 + minute)
    void reseed(const TimeOfDay& t) {
        seed_ = (static_cast<std::uint32_t>(t.second * 256 + t.hundredths) << 16) +
                static_cast<std::uint32_t>(t.hour * 256 + t.minute);
    }
    // One step of seed := seed * 134775813 + 1 (mod 2^32), then the upper half mod n; 0 for n 0.
    std::uint16_t below(std::uint16_t n) {
        seed_ = seed_ * 134775813U + 1U;
        if (n == 0) {
            return 0;
        }
        return static_cast<std::uint16_t>((seed_ >> 16) % n);
    }
    std::uint32_t seed() const { return seed_; }

private:
    std::uint32_t seed_ = 0;
};

}  // namespace console
