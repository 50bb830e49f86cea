// WebClock: the page's monotonic clock for pauses and the local time of day for the seed.
#pragma once

#include "console/backend.hpp"

namespace web {

class WebClock final : public console::Clock {
public:
    console::Instant now() override;
    console::TimeOfDay time_of_day() override;
};

}  // namespace web
