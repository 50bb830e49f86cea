// TerminalSession: the terminal taken over and given back. The settings as found, curses' session
// on a descriptor of its own (which an end signal cuts off), the colours this terminal shows and
// its palette, the size it is asked to grow to and given back, the signals that reach the program,
// a stop (Ctrl-Z) and the return from one; at the end the last picture printed into the ordinary
// output. Drawing and reading keys are the Terminal's.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "console/console.hpp"
#include "terminal/screen/colour_choice.hpp"
#include "terminal/screen/locale_characters.hpp"
#include "terminal/screen/painter.hpp"
#include "terminal/session/restore_stack.hpp"
#include "terminal/session/terminal_signals.hpp"

// curses' session (SCREEN)
struct screen;

namespace terminal {

class TerminalSession {
public:
    // Installs the signal handlers; start() takes the terminal over.
    TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();

    // Takes over the terminal on standard input and output, which must both be terminals, and
    // asks one that is too small and can grow for the size the screen needs.
    void start();
    // Gives the terminal back as found (what was started of it, after a failed start); first
    // sends `leaving` through the session, last prints `last_picture` into the ordinary output.
    // After a hangup or the loss of the terminal only the settings are put back.
    void stop(const std::string& leaving, const std::string& last_picture);

    // What the signals brought since the last look, each once per arrival.
    struct Arrivals {
        bool interrupt = false;  // SIGINT
        bool suspend = false;    // SIGTSTP
        bool resumed = false;    // SIGCONT after a stop from outside: the session is taken back
        bool resized = false;    // SIGWINCH: the size is followed
    };
    Arrivals take_arrivals();
    // Throws ProgramExit{128 + signal, signal} once SIGTERM, SIGHUP or SIGQUIT has arrived.
    void end_if_asked() const;
    // Nothing more can be read or shown: throws ProgramExit as for SIGHUP.
    [[noreturn]] void lose();

    // Ctrl-Z: the terminal as found while the program is stopped; returns once it goes on, with
    // the session taken back. What the terminal shows is then unknown.
    void suspend();

    // Sleeps until input is there, a signal comes or `timeout` (none: for ever) has passed; ends
    // the program when the terminal is gone or a signal asks for the end.
    void sleep_until_input(const timespec* timeout);

    // Bytes through the session; an end signal stops the writing, and the caller ends the program.
    void send(const std::string& bytes) const;

    // The terminal's size now, in columns and rows.
    int columns() const;
    int rows() const;
    bool too_small() const;

    const ColourChoice& colours() const { return colours_; }
    // What the painter needs to know of this terminal.
    PaintedTerminal painted() const;
    // A glyph in the locale's character set: its own, or the nearest that the set has.
    std::string encode(char32_t glyph) const;
    const LocaleCharacters& characters() const { return *characters_; }

private:
    void open_curses(const std::string& term_name);
    void ask_to_grow(const std::string& term_name);
    void follow_size();
    void take_back();
    void resume_curses();

    RestoreStack restore_;
    SignalWatch signals_;
    std::optional<LocaleCharacters> characters_;  // the locale's, in and out
    ::screen* curses_ = nullptr;
    std::FILE* curses_output_ = nullptr;  // the terminal, through a descriptor of curses' own
    std::string leave_strings_;           // what curses sends as it leaves the screen
    ColourChoice colours_;
    bool lost_ = false;
    // The size found, when the terminal was asked to grow to hold the screen.
    std::optional<std::pair<int, int>> size_before_growing_;
};

}  // namespace terminal
