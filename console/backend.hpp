// The backends under the Console: display+input, speaker, clock and, where files need it, a file
// store. The real ones drive the terminal (or the browser page), the sound card and the system
// clocks; the sim runs on virtual time for tests.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "console/keyboard.hpp"
#include "console/random.hpp"
#include "console/screen.hpp"

namespace console {

// Nanoseconds on a monotonic clock; only differences mean anything.
using Instant = std::int64_t;
inline constexpr Instant no_deadline = std::numeric_limits<Instant>::max();

class Clock {
public:
    virtual ~Clock() = default;
    // The monotonic clock that pauses are measured against.
    virtual Instant now() = 0;
    // The local time of day, to the hundredth of a second, that seeds the random generator.
    virtual TimeOfDay time_of_day() = 0;
};

class Display {
public:
    virtual ~Display() = default;
    // Makes what the person sees match `screen`. Called whenever the program is about to block
    // and once more before it ends; nothing between two calls can be seen, so a backend may draw
    // only what changed since the last call.
    virtual void present(const Screen& screen) = 0;
    // The sound of byte 7 written to the screen.
    virtual void bell() = 0;
    // Moves every key typed so far into `keys`, without blocking.
    virtual void collect(KeyQueue& keys) = 0;
    // Sleeps until input arrives (moved into `keys`), Ctrl-Break is pressed, or the clock reaches
    // `deadline`. May return early for reasons of its own: the caller loops on its condition.
    // Never spins.
    virtual void wait(KeyQueue& keys, Instant deadline) = 0;
    // True once Ctrl-Break has been pressed (and collected) since the last call, which clears it.
    virtual bool take_break() = 0;
    // Throws ProgramExit when the program must end now (a signal asked for it). File operations,
    // which can block outside wait(), ask whenever they might block or were interrupted.
    virtual void end_if_asked() {}
    // How long in all the game has been held so far because the picture cannot be seen (a terminal
    // too small for the screen). While held, wait() sleeps on, and collect() and take_break()
    // deliver nothing; pauses do not count the time held.
    virtual Instant held_time() { return 0; }
};

// The input clock of the PC's timer; the speaker's frequency is this divided by a whole divisor.
inline constexpr int pit_clock_hz = 1193182;
// The divisor is at most 65535, so the lowest tone is 19 Hz: a lower one is not to be had, and the
// console does not pass one on.
inline constexpr int lowest_tone_hz = 19;

// The frequency that tone(hz) sounds at, for every speaker: 1193182 / floor(1193182 / hz); 0 for
// 18 Hz or less.
constexpr double speaker_frequency(int hz) {
    if (hz < lowest_tone_hz) {
        return 0.0;
    }
    const int divisor = pit_clock_hz / hz;  // the timer counts whole ticks
    return pit_clock_hz / static_cast<double>(divisor);
}

class Speaker {
public:
    virtual ~Speaker() = default;
    // A steady tone of `hz` (lowest_tone_hz or more) until tone_off(); a new tone retunes without a gap.
    // Both are asked for `late_by` nanoseconds after the moment they belong to (the end of the
    // pause they follow, which the wake-up overshot) and sound from that moment: a late wake-up
    // neither lengthens the note before nor shortens the one after, and a silence with a tone
    // straight after it falls on no sample.
    virtual void tone_on(int hz, Instant late_by) = 0;
    // Silence until the next tone_on().
    virtual void tone_off(Instant late_by) = 0;
};

// The folder of the browser's file system that the page fills with its stored files.
inline constexpr std::string_view browser_file_folder = "/scores";

// Where the game's files are kept for good, for a backend whose file folder is not lasting storage
// (the browser's). The default does nothing: on a disk, a closed file is kept.
class FileStore {
public:
    virtual ~FileStore() = default;
    // Before an append opens `name`: puts its latest copy in the folder and keeps other games from
    // appending to it until append_closed. Throws FileError when it cannot.
    virtual void append_opening(std::string_view /*name*/) {}
    // After that append has closed: keeps the file for good and lets other games append again.
    // Throws FileError when the file cannot be kept. (A game that ends in between lets go at its end.)
    virtual void append_closed(std::string_view /*name*/) {}
};

}  // namespace console
