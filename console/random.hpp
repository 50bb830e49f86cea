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
