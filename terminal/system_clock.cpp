// The real clocks: CLOCK_MONOTONIC for pauses, the local wall clock for the seed.
#include "terminal/system_clock.hpp"

#include <sys/prctl.h>

#include <ctime>

namespace terminal {

using console::Instant;
using console::TimeOfDay;

// The kernel may let a sleep run up to the thread's timer slack past its end (50 µs by default) to
// gather wake-ups; the game's pauses want theirs on the deadline, and a nanosecond is the least
// it takes. A refusal only costs precision.
SystemClock::SystemClock() { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

Instant SystemClock::now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Instant>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

TimeOfDay SystemClock::time_of_day() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
}

}  // namespace terminal
