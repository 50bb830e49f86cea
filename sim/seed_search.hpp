// Start times of day that make the game's clock-seeded draws come out as a test needs.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/sim.hpp"

namespace sim {

// The time of day `ms` after `start`, as the sim's clock gives it.
using console::time_after;

// One draw that a test wants: at virtual time `at_ms`, reseed and random_below(n) gives `result`.
struct WantedDraw {
    SimMs at_ms;
    std::uint16_t n;
    std::uint16_t result;
};

// The first start time of day from 12:00:00.00 on, in hundredths, at which every wanted draw
// comes out as wanted.
SimOptions start_for(const std::vector<WantedDraw>& draws);

}  // namespace sim
