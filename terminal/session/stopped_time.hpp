// StoppedTime: how long the program has spent stopped (SIGSTOP, Ctrl-Z), worked out from the
// moments its threads are seen running on the monotonic clock and from the continues counted.
// Pure: the clock is read by the caller, so tests can make up the moments.
#pragma once

#include "console/backend.hpp"

namespace terminal {

using console::Instant;

class StoppedTime {
public:
    explicit StoppedTime(Instant start) : last_running_(start) {}

    // A thread of ours runs at `real`. A stop is not seen as it begins (SIGSTOP is not caught),
    // only as the time between two such moments.
    void running(Instant real);
    // The samples given to the sound server sound until `real`: the server plays them on while the
    // program is stopped, so a stop is counted from there.
    void sounds_until(Instant real) { sounding_until_ = real; }
    // A continue is counted at `real` (a moment already given to running()). The stop is the
    // latest pause between two moments of running, if it ended just now: the thread that counts
    // the continue may not be the first to run after it (the speaker's thread runs first, and may
    // even hand the server more samples before the game's thread counts the continue). A
    // continue is no stop unless one came before it: the program stopped itself
    // (`stopped_itself`, Ctrl-Z), or the pause fell into a tone, through which the speaker's
    // thread runs every few milliseconds unless stopped.
    void continued(Instant real, bool stopped_itself);

    Instant total() const { return total_; }

    // Shorter stops are not told from a thread that merely waited, and are left in: they hold a
    // tone no longer than the sound server's buffer is.
    static constexpr Instant least_stop = 20'000'000;
    // The continue is counted this soon after the first thread runs again, or the pause before
    // was no stop (the signal's handler runs within microseconds of the kernel's continuing us).
    static constexpr Instant counting_delay = 10'000'000;

private:
    Instant last_running_;
    Instant sounding_until_ = 0;
    // The latest pause at least least_stop long between two moments of running, and how far the
    // server's samples reached as it began; none once a continue has been counted.
    Instant pause_began_ = 0;
    Instant pause_ended_ = 0;
    Instant pause_sounding_until_ = 0;
    Instant total_ = 0;
};

}  // namespace terminal
