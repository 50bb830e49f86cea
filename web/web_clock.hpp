// WebClock: the page's monotonic clock for pauses and the local time of day for the seed. (The
// browser wakes a pause a little after its deadline; the Console measures the next pause from that
// deadline, as on every machine, so pauses add up exactly.)
#pragma once

#include "console/backend.hpp"

namespace web {

class WebClock final : public console::Clock {
public:
    console::Instant now() override;
    console::TimeOfDay time_of_day() override;
    std::optional<console::LocalDate> date() override;
};

}  // namespace web
