// Console: the operations through which the game reaches the screen, the keyboard, the speaker,
// the clock, random numbers, text files and the end of the program. The only header that game
// code includes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.hpp"
#include "console/cp437.hpp"
#include "console/game_record.hpp"
#include "console/keyboard.hpp"
#include "console/random.hpp"
#include "console/screen.hpp"
#include "console/text_file.hpp"

namespace console {

// Thrown by exit_program, error_stop and Ctrl-Break and caught by main once every destructor
// has run, so the terminal and the speaker are always given back. `signal` is set when a signal
// ended the program, which main raises again once everything is restored.
struct ProgramExit {
    int status = 0;
    int signal = 0;
    bool watcher_ended = false;  // the one who watched a replay ended it: nothing to compare
};

// The exit status of a game ended by Ctrl-Break.
inline constexpr int ctrl_break_status = 255;
// The exit status of a fault of our own (EX_SOFTWARE).
inline constexpr int internal_error_status = 70;
// The exit status of a replay that parted from its record (EX_DATAERR): the game did not do what
// the record says it did.
inline constexpr int out_of_step_status = 65;

// 0-9 for the digits 48-57, 0 for any other character.
constexpr int digit_value(Byte ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

class Console {
public:
    // Files are opened by name in `files`.
    Console(Display& display, Speaker& speaker, Clock& clock, FileStore& files);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    ~Console() = default;

    // --- the screen ---
    // 40 or 80 columns: clears the screen in the normal colours, the cursor at 1,1.
    void set_text_mode(int columns);
    // The colour (0-15) of the characters written from now on; 16 or more blinks, in the colour of
    // its low four bits (the PC's blink is 128 added).
    void set_text_colour(int colour);
    // The background (0-7, higher values taken modulo 8) of what is written and cleared from now on.
    void set_background(int colour);
    // Every cell blank in the current colours, the cursor at 1,1.
    void clear_screen();
    // Moves the cursor to a cell on the screen; a cell off the screen leaves it where it is.
    void go_to(int column, int row);
    // A text of CP437 bytes, a number in decimal, or one character, at the cursor: wraps at the
    // right edge and scrolls at the bottom; bytes 7, 8, 10 and 13 act instead of showing.
    void write_text(std::string_view text);
    void write_text(std::int16_t number);
    void write_text(Byte ch);
    // To column 1 of the next row, scrolling at the bottom.
    void write_line();

    // --- the keyboard ---
    // True when a key is waiting. Consumes nothing and does not act on Ctrl-Break.
    bool key_waiting();
    // The next key, waiting for one if none is; an extended key gives 0 and then its scan code.
    // Ctrl-Break pressed before or during the wait ends the program.
    Byte read_key();
    // An edited line with echo, ended by Enter; returns its first `max` characters.
    std::string read_line(int max);

    // --- speaker, time, random numbers ---
    // A steady tone of `hz` until tone_off(); below lowest_tone_hz, nothing changes.
    void tone_on(int hz);
    // The speaker falls silent.
    void tone_off();
    // Shows the screen and sleeps `ms` milliseconds; keys typed meanwhile wait in the queue.
    void pause_ms(int ms);
    // Seeds the random generator from the time of day, to the hundredth of a second: the clock's
    // reading, which the record keeps where it differs from the game's clock, or in a replay what
    // the record says the clock read.
    void reseed_from_clock();
    // The next number from 0 to n - 1 (0 when n is 0).
    std::uint16_t random_below(std::uint16_t n);

    // --- text files; a failure ends the program through error_stop ---
    // An existing file by name, for reading from its start.
    TextFile open_read(std::string_view name);
    // An existing file by name, for writing after its end, locked until it is closed.
    TextFile open_append(std::string_view name);
    // Text, a number in decimal or a line end (CR LF) into a file open for writing.
    void write_text(TextFile& file, std::string_view text);
    void write_text(TextFile& file, std::int16_t number);
    void write_line(TextFile& file);
    // Up to `max` bytes of the current line, then past its end, from a file open for reading.
    std::string read_line(TextFile& file, int max);
    // The next byte of a file open for reading; 26 at the end of its text.
    Byte read_char(TextFile& file);
    // Writes out what is pending and closes the file; an appended file is then kept for good.
    void close_file(TextFile& file);

    // --- checkpoints: what the game showed at the moments that matter ---
    // Kept in the record at the game's moment; in a replay compared with the record's next one,
    // and at the first difference the program ends with out_of_step_status (see parting()).
    void checkpoint(Checkpoint checkpoint);

    // --- the end ---
    // Ends the program with `status`; the screen stays as it is.
    [[noreturn]] void exit_program(int status);
    // "Runtime error NNN at <location>." at the cursor; the exit status is the code.
    [[noreturn]] void error_stop(int code, std::string_view location);
    // Once the program has ended: silences the speaker and shows the last picture. May throw
    // ProgramExit when a signal ends the program meanwhile.
    void finish();

    const Screen& screen() const { return screen_; }
    std::uint32_t random_seed() const { return random_.seed(); }
    // The game so far as a record: its start, every key taken, and its end now with `status`.
    GameRecord record(int status) const;
    // The game's clock now: the moments of the record's keys are on it.
    GameMs game_ms() const { return game_ms_; }
    // Every draw is seeded with the start's time of day (a page's ?time=): so the record says.
    void hold_time_of_day() { record_.held = true; }
    // The most of the record's text that its keys may take (most_key_text_bytes unless told less);
    // the keys taken past it are counted in the record, not kept.
    void hold_recorded_keys_within(std::size_t key_text_bytes) { most_key_text_ = key_text_bytes; }
    // The game replays `record` (which outlives the Console): its draws are seeded with what the
    // record says the clock read, and its checkpoints are compared with the record's.
    void follow_record(const GameRecord& record);
    // Once the program has ended with `status`: in a replay, whether the record ends there too (every
    // checkpoint passed, the same status). Sets parting() where it does not.
    void ended(int status);
    // Where a replay parted from its record, once it has.
    const std::optional<Parting>& parting() const { return parting_; }

private:
    void act_on_break();
    void count_wait(Instant from, GameMs from_ms);
    void release_keys();
    void keep_key(std::optional<Byte> key);
    void go_on_only_with_the_records_keys();
    void erase_last_echo();
    Instant moment(Instant now) const;
    // Places a tone change on the chain of pauses (and moves the chain on): how late it comes.
    Instant chain_tone_change();
    TimeOfDay replayed_reading();
    TimeOfDay shown_time(const TimeOfDay& time) const;
    void keep_reading(const TimeOfDay& read);
    [[noreturn]] void part(std::string record_says, std::string game_did);
    template <typename Operation>
    auto file_operation(std::string_view location, Operation&& operation);

    Display& display_;
    Speaker& speaker_;
    Clock& clock_;
    FileStore& files_;
    Screen screen_;
    KeyQueue keys_;  // the keys the game can see
    // The game's clock, which a record's moments are on, and the keys it has not been shown yet:
    // the keys that come between a look that found none and the next move of the clock are shown
    // only after that move, so that a replay shows every look the same keys (game_record.hpp).
    GameMs game_ms_ = 0;
    KeyQueue arrived_;
    GameMs no_key_at_ = -1;    // the game's moment at which a look found no key
    GameMs no_break_at_ = -1;  // and at which a look found no Ctrl-Break
    GameRecord record_;
    // What the record's key lines take of its text, at most most_key_text_; the moment of the last
    // key kept, and whether a key of that moment joins its line (no Ctrl-Break came last).
    std::size_t key_text_ = 0;
    std::size_t most_key_text_ = most_key_text_bytes;
    GameMs last_key_at_ = 0;
    bool key_line_open_ = false;
    // The draws of the game's moment draws_at_ms_, kept in the record once one of them differs from
    // the game's clock.
    GameMs draws_at_ms_ = -1;
    std::vector<TimeOfDay> draws_now_;
    bool draws_kept_ = false;
    int turns_ = 0;  // turn checkpoints passed
    // The record a replay follows, and how far.
    const GameRecord* following_ = nullptr;
    std::size_t next_reading_ = 0;
    std::size_t next_checkpoint_ = 0;
    std::optional<Parting> parting_;
    RandomGenerator random_;
    Instant last_pause_end_ = no_deadline;  // the deadline of the latest pause; none yet
    // When the program was last found on time: the wake-up from that pause, or a tone change that
    // followed on.
    Instant last_on_time_ = no_deadline;
    bool chain_holds_ = false;  // the latest pause woke within the tolerance of its deadline
};

}  // namespace console
