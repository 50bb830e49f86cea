// SystemClock: the real monotonic clock for pauses and the local time of day for the seed.
#pragma once

#include "console/backend.hpp"

namespace console {

class SystemClock final : public Clock {
public:
    Instant now() override;
    TimeOfDay time_of_day() override;
};

}  // namespace console
