// The backends under the Console: display+input, speaker, clock and file store. The real ones drive
// the terminal (or the browser page), the sound card, the system clocks and the disk (or the
// browser's storage); the sim runs on virtual time and keeps its files in memory, for tests.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "console/keyboard.hpp"
#include "console/random.hpp"
#include "console/screen.hpp"

namespace console {

// Nanoseconds on a monotonic clock; only differences mean anything.
using Instant = std::int64_t;
inline constexpr Instant no_deadline = std::numeric_limits<Instant>::max();

// A local date and its offset from UTC.
struct LocalDate {
    int year = 0;
    int month = 0;
    int day = 0;
    int utc_offset_minutes = 0;

    friend bool operator==(const LocalDate&, const LocalDate&) = default;
};

// The date of a local time that the C library gave.
constexpr LocalDate local_date(const std::tm& local) {
    constexpr int first_year = 1900;
    constexpr int seconds_per_minute = 60;
    return {local.tm_year + first_year, local.tm_mon + 1, local.tm_mday,
            static_cast<int>(local.tm_gmtoff / seconds_per_minute)};
}

class Clock {
public:
    virtual ~Clock() = default;
    // The monotonic clock that pauses are measured against.
    virtual Instant now() = 0;
    // The local time of day, to the hundredth of a second, that seeds the random generator.
    virtual TimeOfDay time_of_day() = 0;
    // Today's local date and offset from UTC, which a record names its start by; none where the
    // clock knows no calendar.
    virtual std::optional<LocalDate> date() { return std::nullopt; }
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
    // `deadline`. Without a deadline (a key read) it returns at once while a Ctrl-Break collected
    // earlier waits to be taken. May return early for reasons of its own: the caller loops on its
    // condition. Never spins.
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

// Asked whenever a file operation could block (a lock wait, a slow read or write) and whenever a
// system call was interrupted: it throws when the program must end now, so that no file operation
// outlasts a request to end. Empty: nothing ends a file operation.
using StopCheck = std::function<void()>;

// Asked again and again while an append waits for the lock that another program holds: sleeps a
// little (waking at once for a key or a request to end), may say on the screen why, and throws
// when the program must end. Empty: a held lock is access denied.
using LockWait = std::function<void()>;

// One open file of a FileStore: the bytes of one regular file, read at offsets and added at its
// end. Destroying it closes it without reporting and lets go of an append's lock.
class StoredFile {
public:
    virtual ~StoredFile() = default;
    // The file's size now; -1 when it cannot be known.
    virtual std::int64_t size() = 0;
    // Up to into.size() bytes from `offset` into `into`: how many were read (0 at the end), -1 on a
    // failure. Asks `stop` when a signal interrupts the read.
    virtual std::int64_t read_at(std::int64_t offset, std::span<char> into, const StopCheck& stop) = 0;
    // Takes an append's exclusive lock without waiting, held until the file is closed or destroyed:
    // false while another program holds it.
    virtual bool try_lock() = 0;
    // Cuts the file to its first `size` bytes; false when it cannot be cut (a file that takes
    // appends only).
    virtual bool cut(std::int64_t size) = 0;
    // Adds the first of `bytes` at the end of the file as it is now, whatever another program did
    // to it meanwhile: how many were added, which may be fewer than asked; 0 or less when none
    // could be (a full disk). Asks `stop` when a signal interrupts the write.
    virtual std::int64_t add(std::string_view bytes, const StopCheck& stop) = 0;
    // Makes sure what was added is kept (on the disk); false when it is refused.
    virtual bool sync() = 0;
    // Closes; false when the close reports a failure.
    virtual bool close() = 0;
};

// Where the game's files are kept, by name: a folder on a disk, the browser's storage, memory.
class FileStore {
public:
    enum class Access {
        read,    // from the start
        append,  // after its end, once its exclusive lock is taken (try_lock)
    };

    virtual ~FileStore() = default;
    // An existing regular file by name. Throws FileError with the runtime error code of the failure:
    // file or path not found, too many open files, or access denied (also for anything but a regular
    // file: a folder, a FIFO, a device, refused before a byte moves). An open never waits for a
    // lock; `stop` ends an open that a signal interrupts.
    virtual std::unique_ptr<StoredFile> open(std::string_view name, Access access, const StopCheck& stop) = 0;
};

}  // namespace console
