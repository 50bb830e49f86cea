// The real clocks: CLOCK_MONOTONIC, less the stops, for pauses; the local wall clock for the seed.
#include "terminal/session/system_clock.hpp"

#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <ctime>

#include "terminal/session/terminal_signals.hpp"

namespace terminal {

using console::Instant;
using console::TimeOfDay;

namespace {
// A SIGCONT the kernel has not yet handed to the game's thread: the program goes on from the
// moment the signal is sent, and the speaker's thread, which blocks it and runs before the game's,
// may look at the clock before the handler has counted the continue.
bool continue_pending() {
    sigset_t pending{};
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}
}  // namespace

Instant SystemClock::monotonic_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<Instant>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The kernel may let a sleep run up to the thread's timer slack past its end (50 µs by default) to
// gather wake-ups; the game's pauses want theirs on the deadline, and a nanosecond is the least
// it takes. A refusal only costs precision.
SystemClock::SystemClock() : stopped_(monotonic_now()) { ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

// Better: A stop neither cuts a pause short nor holds a tone.
// While a tone sounds the speaker's thread runs every few milliseconds, so a stop is seen to the
// millisecond, and counted from when the last sample given to the sound server had sounded, for
// the server plays on through the stop. In a silent pause, the pause's start is the latest moment
// seen running, so a stop may lengthen that pause but never shorten it.
Instant SystemClock::now() {
    const std::lock_guard lock(mutex_);
    const Instant real = monotonic_now();
    stopped_.running(real);
    if (const unsigned continues = continues_so_far() + (continue_pending() ? 1 : 0);
        continues > continues_seen_) {
        continues_seen_ = continues;
        const unsigned own_stops = own_stops_so_far();
        stopped_.continued(real, own_stops != own_stops_seen_);
        own_stops_seen_ = own_stops;
    }
    return real - stopped_.total();
}

void SystemClock::sounds_until(Instant game_time) {
    const std::lock_guard lock(mutex_);
    stopped_.sounds_until(game_time + stopped_.total());
}

TimeOfDay SystemClock::time_of_day() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    tm local{};
    localtime_r(&t.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(t.tv_nsec / 10'000'000)};
}

std::optional<console::LocalDate> SystemClock::date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    return localtime_r(&now, &local) != nullptr ? std::optional(console::local_date(local)) : std::nullopt;
}

}  // namespace terminal
