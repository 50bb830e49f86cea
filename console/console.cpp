// The console operations over a Screen, a KeyQueue and the three backends.
#include "console/console.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace console {

namespace {
constexpr std::size_t line_capacity = 126;
// Pauses in a row add up to exactly their sum, as on the PC, whatever the machine's wake-ups do: a
// pause, or a tone change, follows on from the deadline of the pause before when
// - that pause woke at most this late: a loaded machine's sleeps have tails of a few milliseconds,
//   a browser's timers of several more; a wake-up later still (a tab in the background, a machine
//   starved for longer) starts afresh rather than rush the pauses after it;
constexpr Instant wake_up_tolerance = 100'000'000;
// - and the program has only drawn since it woke (or since a tone change that followed on): a
//   slower step, a key wait or a file operation means to take its time.
constexpr Instant drawing_window = 5'000'000;
// A lock that another game holds is tried again this often, and said on the screen after this
// long: an append of the game's own holds it for a few milliseconds.
constexpr Instant lock_retry = 50'000'000;
constexpr Instant lock_patience = 300'000'000;
// "Another player is writing the list: waiting (Ctrl-C ends)".
constexpr std::string_view lock_held_text =
    "Toinen pelaaja kirjoittaa listaa, odotetaan... (Ctrl-C lopettaa)";
// A hold that the backend knows of (a stop, a terminal too small) is already left out of the clock
// or counted in the deadline, so it neither breaks the chain nor rushes it.
}  // namespace

Console::Console(Display& display, Speaker& speaker, Clock& clock, FileStore& files)
    : display_(display), speaker_(speaker), clock_(clock), files_(files) {
    record_.start = clock_.time_of_day();
    record_.date = clock_.date();
}

GameRecord Console::record(int status) const {
    GameRecord record = record_;
    record.end_ms = game_ms_;
    record.status = status;
    return record;
}

void Console::finish() {
    tone_off();
    display_.present(screen_);
}

// Ctrl-Break is acted on only here, at the start of a screen output or a key read, as on the PC.
void Console::act_on_break() {
    display_.collect(arrived_);  // a Ctrl-Break typed after the keys now waiting is seen too
    if (game_ms_ == no_break_at_) {
        return;  // one that came since the last look waits for the clock to move
    }
    if (!display_.take_break()) {
        no_break_at_ = game_ms_;
        return;
    }
    keys_.clear();
    arrived_.clear();
    go_on_only_with_the_records_keys();
    keep_key(std::nullopt);
    screen_.put('^');
    screen_.put('C');
    screen_.new_line();
    throw ProgramExit{ctrl_break_status};
}

void Console::set_text_mode(int columns) { screen_.set_text_mode(columns); }
void Console::set_text_colour(int colour) { screen_.set_text_colour(colour); }
void Console::set_background(int colour) { screen_.set_background(colour); }
void Console::clear_screen() { screen_.clear(); }
void Console::go_to(int column, int row) { screen_.go_to(column, row); }

void Console::write_text(std::string_view text) {
    act_on_break();
    for (const char ch : text) {
        if (static_cast<Byte>(ch) == bell_byte) {
            display_.bell();
        }
        screen_.put(static_cast<Byte>(ch));
    }
}

void Console::write_text(std::int16_t number) { write_text(std::string_view(std::to_string(number))); }

void Console::write_text(Byte ch) {
    const char text[] = {static_cast<char>(ch)};
    write_text(std::string_view(text, 1));
}

void Console::write_line() {
    act_on_break();
    screen_.new_line();
}

// A wait as long as it took, and each wake-up at least a millisecond on: what it brings comes
// after the look that found nothing.
void Console::count_wait(Instant from, GameMs from_ms) {
    constexpr Instant ns_per_ms = 1'000'000;
    const GameMs waited = (std::max<Instant>(clock_.now() - from, 0) + ns_per_ms - 1) / ns_per_ms;
    game_ms_ = std::max(game_ms_ + 1, from_ms + waited);
}

// The keys that have come are shown to the game, and kept in the record at this moment, unless a
// look at this same moment found none.
void Console::release_keys() {
    if (game_ms_ == no_key_at_) {
        return;
    }
    go_on_only_with_the_records_keys();
    while (!arrived_.empty()) {
        const Byte key = arrived_.pop();
        keys_.push(key);
        keep_key(key);
    }
}

// Better: A game's record is always one that a replay reads. The keys past what a record holds
// are counted, from the moment of the first, and no key after them is kept.
void Console::keep_key(std::optional<Byte> key) {
    constexpr std::size_t break_word = 6;  // "break "
    constexpr std::size_t blank_and_line_end = 2;
    std::size_t text = key ? key_text_bytes(*key) : break_word;
    if (!key || !key_line_open_ || game_ms_ != last_key_at_) {
        // A line of its own, whose gap from the line before is at most the gap from the last key.
        text += std::to_string(game_ms_ - last_key_at_).size() + blank_and_line_end;
    }
    if (record_.keys_left_out > 0 || key_text_ + text > most_key_text_) {
        if (record_.keys_left_out++ == 0) {
            record_.left_out_at_ms = game_ms_;
        }
        return;
    }
    key_text_ += text;
    last_key_at_ = game_ms_;
    key_line_open_ = key.has_value();
    record_.keys.push_back({game_ms_, key});
}

// A replay goes as far as its record's keys: where the record left keys out, the game it shows
// would take keys that nobody knows.
void Console::go_on_only_with_the_records_keys() {
    if (following_ == nullptr || following_->keys_left_out == 0 || game_ms_ < following_->left_out_at_ms) {
        return;
    }
    part(std::to_string(following_->keys_left_out) + " keys more than a record holds, left out from " +
             seconds_text(following_->left_out_at_ms) + " on",
         "cannot go on without them");
}

bool Console::key_waiting() {
    display_.collect(arrived_);
    release_keys();
    if (keys_.empty()) {
        no_key_at_ = game_ms_;
    }
    return !keys_.empty();
}

Byte Console::read_key() {
    act_on_break();  // also collects what was typed meanwhile
    release_keys();
    if (keys_.empty()) {
        no_key_at_ = game_ms_;
        display_.present(screen_);
        const Instant from = clock_.now();
        const GameMs from_ms = game_ms_;
        while (keys_.empty()) {
            if (arrived_.empty()) {
                display_.wait(arrived_, no_deadline);
            }
            count_wait(from, from_ms);
            act_on_break();
            release_keys();
        }
        chain_holds_ = false;  // however short the wait, the pause after it starts afresh
    }
    return keys_.pop();
}

// Better: Backspace in a name also takes back a character across the wrap.
// Takes back the last echoed character, also across the wrap of a long line: the PC's line
// editor stopped at column 1 and left the character above on the screen.
void Console::erase_last_echo() {
    int column = screen_.cursor_column() - 1;
    int row = screen_.cursor_row();
    if (column < 1) {
        if (row == 1) {
            return;
        }
        column = screen_.columns();
        --row;
    }
    screen_.go_to(column, row);
    screen_.put(' ');
    screen_.go_to(column, row);
}

std::string Console::read_line(int max) {
    std::string line;
    for (;;) {
        const Byte key = read_key();
        if (key == key::enter) {
            write_line();
            break;
        }
        if (key == key::extended) {
            read_key();  // the scan code: extended keys do nothing in a line
        } else if (key == key::backspace) {
            if (!line.empty()) {
                line.pop_back();
                erase_last_echo();
            }
        } else if (key == key::escape) {
            for (; !line.empty(); line.pop_back()) {
                erase_last_echo();
            }
        } else if (key >= ' ' && line.size() < line_capacity) {
            line += static_cast<char>(key);
            screen_.put(key);
        }
    }
    line.resize(std::min(line.size(), static_cast<std::size_t>(std::max(max, 0))));
    return line;
}

void Console::tone_on(int hz) {
    if (hz >= lowest_tone_hz) {
        speaker_.tone_on(hz, chain_tone_change());
    }
}

void Console::tone_off() { speaker_.tone_off(chain_tone_change()); }

// The moment the program is at: the deadline of the last pause while the chain holds, else now.
Instant Console::moment(Instant now) const {
    const bool follows_on = chain_holds_ && now >= last_on_time_ && now - last_on_time_ <= drawing_window;
    return follows_on ? last_pause_end_ : now;
}

// A tone change belongs to the moment the program is at, as a pause does. One that follows on
// keeps the chain for the pause straight after it: the note and its pause begin at one moment
// even when the drawing window closes between the two.
Instant Console::chain_tone_change() {
    const Instant now = clock_.now();
    const Instant at = moment(now);
    if (at == last_pause_end_) {
        last_on_time_ = now;
    }
    return now - at;
}

void Console::pause_ms(int ms) {
    Instant deadline = moment(clock_.now()) + static_cast<Instant>(std::max(ms, 0)) * 1'000'000;
    display_.present(screen_);
    // Better: The game holds while the terminal is too small.
    for (Instant held = display_.held_time(); clock_.now() < deadline;) {
        display_.wait(arrived_, deadline);
        const Instant held_now = display_.held_time();
        deadline += held_now - std::exchange(held, held_now);
    }
    const Instant woke = clock_.now();
    last_pause_end_ = deadline;
    last_on_time_ = woke;
    chain_holds_ = woke - deadline <= wake_up_tolerance;
    game_ms_ += std::max(ms, 0);
}

void Console::reseed_from_clock() {
    const TimeOfDay read = following_ != nullptr ? replayed_reading() : shown_time(clock_.time_of_day());
    keep_reading(read);
    random_.reseed(read);
}

// The PC's clock shows the time of day of its last timer tick; a held time is shown as held.
TimeOfDay Console::shown_time(const TimeOfDay& time) const {
    return record_.held ? time : pc_clock_time(time);
}

// What the record says the clock read at this draw; where it says nothing, the game's clock.
TimeOfDay Console::replayed_reading() {
    const auto& readings = following_->readings;
    while (next_reading_ < readings.size() && readings[next_reading_].at_ms < game_ms_) {
        ++next_reading_;  // a draw that this game did not make: a checkpoint will tell
    }
    if (next_reading_ < readings.size() && readings[next_reading_].at_ms == game_ms_) {
        return readings[next_reading_++].time;
    }
    // A record of format 1 was made when the draws were seeded by the game's clock itself.
    return following_->format < 2 ? clock_.time_of_day() : shown_time(clock_.time_of_day());
}

// Every draw of a moment is kept once one of them differs from the game's clock, so that a replay
// gives each draw of that moment its own reading, in order.
void Console::keep_reading(const TimeOfDay& read) {
    if (draws_at_ms_ != game_ms_) {
        draws_at_ms_ = game_ms_;
        draws_now_.clear();
        draws_kept_ = false;
    }
    draws_now_.push_back(read);
    const TimeOfDay game = shown_time(record_.held ? record_.start : time_after(record_.start, game_ms_));
    if (draws_kept_) {
        record_.readings.push_back({game_ms_, read});
    } else if (read != game) {
        draws_kept_ = true;
        for (const TimeOfDay& draw : draws_now_) {
            record_.readings.push_back({game_ms_, draw});
        }
    }
}

void Console::follow_record(const GameRecord& record) {
    following_ = &record;
    record_.keys.reserve(record.keys.size());  // it takes the same keys again
    record_.date = record.date;
    record_.held = record.held;
}

void Console::part(std::string record_says, std::string game_did) {
    parting_ = Parting{turns_, std::move(record_says), std::move(game_did)};
    throw ProgramExit{out_of_step_status};
}

// Better: A replay that parts from its record says so.
void Console::checkpoint(Checkpoint checkpoint) {
    checkpoint.at_ms = game_ms_;
    if (checkpoint.kind == Checkpoint::Kind::turn) {
        ++turns_;
    }
    record_.checkpoints.push_back(checkpoint);
    if (following_ == nullptr || following_->format < 2) {
        return;  // a record of format 1 has no checkpoints to compare with
    }
    const auto& expected = following_->checkpoints;
    if (next_checkpoint_ >= expected.size()) {
        part("the game ended at " + seconds_text(following_->end_ms), checkpoint_text(checkpoint));
    }
    const Checkpoint& want = expected[next_checkpoint_++];
    if (want == checkpoint) {
        return;
    }
    std::string says = checkpoint_text(want);
    std::string did = checkpoint_text(checkpoint);
    if (says == did) {  // the same at another moment
        says += " at " + seconds_text(want.at_ms);
        did += " at " + seconds_text(checkpoint.at_ms);
    }
    part(std::move(says), std::move(did));
}

void Console::ended(int status) {
    if (following_ == nullptr || following_->format < 2 || parting_) {
        return;
    }
    const auto& expected = following_->checkpoints;
    if (next_checkpoint_ < expected.size()) {
        parting_ = Parting{turns_, checkpoint_text(expected[next_checkpoint_]),
                           "ended with status " + std::to_string(status)};
    } else if (status != following_->status) {
        parting_ = Parting{turns_, "the game ends with status " + std::to_string(following_->status),
                           "with status " + std::to_string(status)};
    }
}

std::uint16_t Console::random_below(std::uint16_t n) { return random_.below(n); }

template <typename Operation>
auto Console::file_operation(std::string_view location, Operation&& operation) {
    try {
        return operation();
    } catch (const FileError& error) {
        error_stop(error.code, location);
    }
}

namespace {
std::string location_of(std::string_view operation, std::string_view name) {
    return std::string(operation) + "(" + std::string(name) + ")";
}
}  // namespace

TextFile Console::open_read(std::string_view name) {
    return file_operation(location_of("open_read", name), [&] {
        TextFile file;
        file.open_read(files_, name, [this] { display_.end_if_asked(); });
        return file;
    });
}

// Better: A list that another player is writing is said on the screen, and the wait ends at once.
// The lock is tried again after each short sleep, which a key or a request to end cuts short:
// Ctrl-Break ends the program there, as at any key read, and the file is left untouched. The
// saying goes again once the lock is had, the screen as it was.
TextFile Console::open_append(std::string_view name) {
    return file_operation(location_of("open_append", name), [&] {
        const Screen before = screen_;
        const Instant start = clock_.now();
        const GameMs start_ms = game_ms_;
        bool said = false;
        const auto wait = [&] {
            const Instant now = clock_.now();
            if (!said && now - start >= lock_patience) {
                said = true;
                for (const char ch : lock_held_text) {
                    screen_.put(static_cast<Byte>(ch));
                }
            }
            display_.present(screen_);
            display_.wait(arrived_, now + lock_retry);  // keys are shown to the game as at any wait
            display_.end_if_asked();
            count_wait(start, start_ms);  // the game's clock moves, so a Ctrl-Break is seen
            act_on_break();
        };
        TextFile file;
        file.open_append(files_, name, [this] { display_.end_if_asked(); }, wait);
        if (said) {
            screen_ = before;
        }
        return file;
    });
}

void Console::write_text(TextFile& file, std::string_view text) {
    file_operation(location_of("write_text", file.name()), [&] { file.write(text); });
}

void Console::write_text(TextFile& file, std::int16_t number) {
    write_text(file, std::string_view(std::to_string(number)));
}

void Console::write_line(TextFile& file) { write_text(file, std::string_view("\r\n")); }

std::string Console::read_line(TextFile& file, int max) {
    return file_operation(location_of("read_line", file.name()), [&] { return file.read_line(max); });
}

Byte Console::read_char(TextFile& file) {
    return file_operation(location_of("read_char", file.name()), [&] { return file.read_char(); });
}

void Console::close_file(TextFile& file) {
    file_operation(location_of("close_file", file.name()), [&] { file.close(); });
}

void Console::exit_program(int status) { throw ProgramExit{status}; }

void Console::error_stop(int code, std::string_view location) {
    std::string report = "Runtime error ";
    const std::string digits = std::to_string(code);
    report += std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
    report += " at ";
    report += location;
    report += ".";
    for (const char ch : report) {
        screen_.put(static_cast<Byte>(ch));
    }
    screen_.new_line();
    throw ProgramExit{code};
}

}  // namespace console
