// WebClock: the page's monotonic clock for pauses and the local time of day for the seed. The
// browser wakes a pause a little after its deadline; until the game next hands control back, the
// clock reads that deadline, so a pause or a tone change that follows with only drawing between
// is measured from the end of the pause before, and pauses add up exactly, as on the PC.
#pragma once

#include <optional>

#include "console/backend.hpp"

namespace web {

class WebClock final : public console::Clock {
public:
    console::Instant now() override;
    console::TimeOfDay time_of_day() override;

    // The game has control again after a wait that ran to `deadline`.
    void woke_at_deadline(console::Instant deadline) { reached_ = deadline; }
    // The game hands control to the browser: from here the clock reads the page's time again.
    void handing_over() { reached_.reset(); }

private:
    std::optional<console::Instant> reached_;
};

}  // namespace web
