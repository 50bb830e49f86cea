// Console: the operations through which the game reaches the screen, the keyboard, the speaker,
// the clock, random numbers, text files and the end of the program. The only header that game
// code includes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/backend.hpp"
#include "console/cp437.hpp"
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
};

// 0-9 for the digits 48-57, 0 for any other character.
constexpr int digit_value(Byte ch) { return ch >= '0' && ch <= '9' ? ch - '0' : 0; }

class Console {
public:
    // Files are opened by name in `file_directory`.
    Console(Display& display, Speaker& speaker, Clock& clock, std::filesystem::path file_directory = ".");
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
    // Silences the speaker and shows the last picture.
    ~Console();

    // --- the screen ---
    void set_text_mode(int columns);
    void set_text_colour(int colour);
    void set_background(int colour);
    void clear_screen();
    void go_to(int column, int row);
    // A text of CP437 bytes, a number in decimal, or one character, at the cursor.
    void write_text(std::string_view text);
    void write_text(std::int16_t number);
    void write_text(Byte ch);
    void write_line();

    // --- the keyboard ---
    bool key_waiting();
    Byte read_key();
    // An edited line with echo; returns its first `max` characters.
    std::string read_line(int max);

    // --- speaker, time, random numbers ---
    void tone_on(int hz);
    void tone_off();
    void pause_ms(int ms);
    void reseed_from_clock();
    std::uint16_t random_below(std::uint16_t n);

    // --- text files; a failure ends the program through error_stop ---
    TextFile open_read(std::string_view name);
    TextFile open_append(std::string_view name);
    void write_text(TextFile& file, std::string_view text);
    void write_text(TextFile& file, std::int16_t number);
    void write_line(TextFile& file);
    std::string read_line(TextFile& file, int max);
    Byte read_char(TextFile& file);
    void close_file(TextFile& file);

    // --- the end ---
    [[noreturn]] void exit_program(int status);
    // "Runtime error NNN at <location>." at the cursor; the exit status is the code.
    [[noreturn]] void error_stop(int code, std::string_view location);

    const Screen& screen() const { return screen_; }
    std::uint32_t random_seed() const { return random_.seed(); }

private:
    void act_on_break();
    void erase_last_echo();
    Instant pause_start();
    template <typename Operation>
    auto file_operation(std::string_view location, Operation&& operation);

    Display& display_;
    Speaker& speaker_;
    Clock& clock_;
    std::filesystem::path file_directory_;
    Screen screen_;
    KeyQueue keys_;
    RandomGenerator random_;
    Instant last_pause_end_ = no_deadline;  // the deadline of the latest pause; none yet
};

}  // namespace console
