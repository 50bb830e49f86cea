// The page's clocks: performance.now() for pauses, the local Date for the seed.
#include "web/web_clock.hpp"

#include <array>
#include <cmath>
#include <ctime>

#include "web/page_bridge.hpp"

namespace web {

console::Instant WebClock::now() { return static_cast<console::Instant>(std::llround(page::now_ms() * 1e6)); }

console::TimeOfDay WebClock::time_of_day() {
    std::array<int, 4> t{};
    page::time_of_day(t.data());
    return console::TimeOfDay{t[0], t[1], t[2], t[3]};
}

std::optional<console::LocalDate> WebClock::date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    return localtime_r(&now, &local) != nullptr ? std::optional(console::local_date(local)) : std::nullopt;
}

}  // namespace web
