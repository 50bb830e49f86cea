// SystemClock: the real monotonic clock for pauses and the local time of day for the seed.
#pragma once

#include "console/backend.hpp"

namespace terminal {

using console::Clock;
using console::Instant;
using console::TimeOfDay;

class SystemClock final : public Clock {
public:
    // Made on the game's thread, which from then on wakes from its waits as close to their
    // deadlines as the kernel allows.
    SystemClock();
    Instant now() override;
    TimeOfDay time_of_day() override;
};

}  // namespace terminal
