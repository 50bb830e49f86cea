// SystemClock: the program's own time for pauses and tones, the monotonic clock less the time the
// program spent stopped (Ctrl-Z, SIGSTOP), and the local time of day for the seed.
#pragma once

#include <mutex>

#include "console/backend.hpp"
#include "terminal/session/stopped_time.hpp"

namespace terminal {

using console::Clock;
using console::Instant;
using console::TimeOfDay;

class SystemClock final : public Clock {
public:
    // Made on the game's thread, which from then on wakes from its waits as close to their
    // deadlines as the kernel allows.
    SystemClock();
    // Stands still while the program is stopped, so a pause or a note that a stop falls into goes
    // on from where it was. Safe to call from any thread (the speaker's too).
    Instant now() override;
    TimeOfDay time_of_day() override;
    std::optional<console::LocalDate> date() override;
    // The speaker's samples given to the sound server sound until `game_time`. The server plays
    // them on while the program is stopped, so the stop is counted from there: the game's time
    // runs on as long as its sound does, and the tune goes on from the very sample it had reached.
    void sounds_until(Instant game_time);
    // CLOCK_MONOTONIC, stops and all.
    static Instant monotonic_now();

private:
    std::mutex mutex_;
    StoppedTime stopped_;
    unsigned continues_seen_ = 0;
    unsigned own_stops_seen_ = 0;
};

}  // namespace terminal
