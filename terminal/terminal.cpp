// The terminal backend on ncursesw.
#include "terminal/terminal.hpp"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/console.hpp"
#include "terminal/colour_pairs.hpp"
#include "terminal/layout.hpp"
#include "terminal/palette.hpp"
#include "terminal/restore_stack.hpp"
#include "terminal/terminal_keys.hpp"
#include "terminal/terminal_signals.hpp"

namespace terminal {

using console::Attribute;
using console::background_of;
using console::blinks;
using console::Byte;
using console::Cell;
using console::Clock;
using console::cp437_glyphs;
using console::foreground_of;
using console::glyph_utf8;
using console::Instant;
using console::KeyQueue;
using console::no_deadline;
using console::normal_attribute;
using console::ProgramExit;
using console::Screen;
using console::Utf8Decoder;

namespace {

// The VGA blink: about 230 ms shown, 230 ms hidden.
constexpr Instant blink_half_period = 230'000'000;
constexpr int escape_delay_ms = 25;

// The locale only decides how curses reads and writes characters: UTF-8 both ways, whatever the
// environment says.
void use_utf8_characters() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        throw std::runtime_error("no UTF-8 locale (C.UTF-8) on this system");
    }
}

std::string terminfo_string(const char* name) {
    const char* s = tigetstr(name);
    return s == nullptr || s == reinterpret_cast<const char*>(-1) ? std::string() : std::string(s);
}

std::string terminfo_with(const char* name, int value) {
    const std::string format = terminfo_string(name);
    if (format.empty()) {
        return format;
    }
    const char* s = tiparm(format.c_str(), value);
    return s == nullptr ? std::string() : std::string(s);
}

// Home and End as tmux, PuTTY, the Linux console and rxvt send them: xterm's entry knows only its
// own, so without these the key would arrive as Esc and three more keys.
void define_other_home_and_end_keys() {
    // clang-format off
    //                                                       sequence   key
    static constexpr std::array<std::pair<const char*, int>, 6> others = {{
        {"\x1b[1~", KEY_HOME}, {"\x1b[7~", KEY_HOME}, {"\x1b[H", KEY_HOME},
        {"\x1b[4~", KEY_END},  {"\x1b[8~", KEY_END},  {"\x1b[F", KEY_END},
    }};
    // clang-format on
    for (const auto& [sequence, key] : others) {
        if (key_defined(sequence) == 0) {  // an entry's own meaning stays
            define_key(sequence, key);
        }
    }
}

}  // namespace

struct Terminal::State {
    explicit State(Clock& c) : clock(c), signals(restore) {}

    Clock& clock;
    RestoreStack restore;
    SignalWatch signals;
    SCREEN* curses = nullptr;
    WINDOW* input = nullptr;  // a pad: reading from it never draws
    ColourDepth depth = ColourDepth::none;
    std::optional<ColourPairs> pairs;

    Screen shown;  // the last picture presented
    bool have_shown = false;
    bool repaint = true;           // the terminal's content is unknown: draw it all again
    bool showing_message = false;  // the too-small message is up
    bool shown_blinks = false;
    bool blink_phase_shown = true;
    Instant blink_epoch = 0;
    bool lost_terminal = false;

    Utf8Decoder typed;  // holds a character whose bytes came in separate reads
    KeyQueue pending;
    bool break_pending = false;

    void start();
    void stop();
    bool blink_phase(Instant now) const { return ((now - blink_epoch) / blink_half_period) % 2 == 0; }
    Instant next_blink_edge(Instant now) const {
        return blink_epoch + ((now - blink_epoch) / blink_half_period + 1) * blink_half_period;
    }
    void follow_size();
    void draw();
    void draw_screen(Origin origin);
    void draw_message();
    void read_input();
    void service_signals();
    void suspend();
    void reclaim_terminal();
    void move_keys(KeyQueue& keys);
    void print_last_picture();
    std::string picture_colours(Attribute attribute) const;
};

void Terminal::State::start() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    use_utf8_characters();
    termios found{};
    if (::tcgetattr(STDIN_FILENO, &found) != 0) {
        throw std::runtime_error("cannot read the terminal settings");
    }
    restore.push_settings(STDIN_FILENO, found);

    const char* term = std::getenv("TERM");
    const std::string term_name = term != nullptr ? term : "";
    SCREEN* const screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        throw std::runtime_error("unknown terminal type \"" + term_name + "\"");
    }
    if (terminfo_string("cup").empty()) {
        // Without cursor addressing no picture can be drawn. Nothing has been shown yet, and
        // endwin would still write to the terminal; newterm has changed its settings, though.
        delscreen(screen);
        restore.unwind();
        throw std::runtime_error("the terminal \"" + term_name + "\" cannot place its cursor");
    }
    curses = screen;
    restore.push_crash_output(STDOUT_FILENO, terminfo_string("sgr0") + terminfo_string("op") +
                                                 terminfo_string("cnorm") + terminfo_string("rmkx") +
                                                 terminfo_string("rmcup"));
    raw();
    noecho();
    nonl();
    typeahead(-1);  // draw the whole picture even while keys are arriving
    set_escdelay(escape_delay_ms);
    intrflush(stdscr, FALSE);
    input = newpad(1, 1);
    keypad(input, TRUE);
    nodelay(input, TRUE);
    define_other_home_and_end_keys();

    if (has_colors()) {
        start_color();
        use_default_colors();  // pair 0: the terminal's own colours, for the area around the screen
    }
    depth = colour_depth(term_name, has_colors() ? COLORS : 0, has_colors() ? COLOR_PAIRS : 0);
    pairs.emplace(depth == ColourDepth::none ? 0 : COLOR_PAIRS);
    blink_epoch = clock.now();
    follow_size();
}

void Terminal::State::stop() {
    if (curses == nullptr) {
        return;
    }
    endwin();
    restore.unwind();
    if (have_shown && !signals.hung_up() && !lost_terminal) {
        print_last_picture();
    }
    delwin(input);
    delscreen(curses);
    curses = nullptr;
}

void Terminal::State::follow_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resize_term(size.ws_row, size.ws_col);
    }
    repaint = true;
}

void Terminal::State::draw() {
    if (repaint) {
        clearok(curscr, TRUE);
        werase(stdscr);
    }
    if (const auto origin = screen_origin(COLS, LINES)) {
        if (showing_message) {
            werase(stdscr);
            showing_message = false;
        }
        draw_screen(*origin);
    } else {
        draw_message();
    }
    repaint = false;
    wnoutrefresh(stdscr);
    doupdate();
}

void Terminal::State::draw_screen(Origin origin) {
    const Instant now = clock.now();
    const bool phase = blink_phase(now);
    const int columns = shown.columns();
    const int width = shown_columns / columns;
    pairs->begin_picture();
    shown_blinks = false;
    std::array<cchar_t, shown_columns + 1> row_cells{};
    for (int row = 1; row <= shown_rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const Cell& cell = shown.cell(column, row);
            const Attribute a = cell.attribute;
            shown_blinks = shown_blinks || blinks(a);
            const TerminalColours colours = terminal_colours(depth, foreground_of(a), background_of(a));
            int pair = 0;
            if (depth != ColourDepth::none) {
                if (const auto p = pairs->pair_for(colours.foreground, colours.background)) {
                    if (p->fresh) {
                        init_extended_pair(p->number, colours.foreground, colours.background);
                    }
                    pair = p->number;
                }
            }
            std::array<char32_t, 2> glyphs = {cp437_glyphs[cell.ch], U' '};
            if (width == 2) {
                glyphs = doubled_glyphs(cell.ch);
            }
            if (blinks(a) && !phase) {
                glyphs = {U' ', U' '};
            }
            for (int k = 0; k < width; ++k) {
                const std::array<wchar_t, 2> text = {
                    static_cast<wchar_t>(glyphs[static_cast<std::size_t>(k)]), 0};
                setcchar(&row_cells[static_cast<std::size_t>(terminal_column_of(column, columns) + k)],
                         text.data(), colours.bold ? A_BOLD : A_NORMAL, 0, &pair);
            }
        }
        mvwadd_wchnstr(stdscr, origin.row + row - 1, origin.column, row_cells.data(), shown_columns);
    }
    blink_phase_shown = phase;
    wmove(stdscr, origin.row + shown.cursor_row() - 1,
          origin.column + terminal_column_of(shown.cursor_column(), columns));
    curs_set(1);
}

void Terminal::State::draw_message() {
    if (!showing_message || repaint) {
        werase(stdscr);
        for (const MessageLine& line : too_small_lines(COLS, LINES)) {
            std::wstring text(line.text.begin(), line.text.end());
            mvwaddnwstr(stdscr, line.row, line.column, text.c_str(), static_cast<int>(text.size()));
        }
        showing_message = true;
    }
    shown_blinks = false;
    curs_set(0);
}

void Terminal::State::read_input() {
    // Bytes, not wget_wch: curses forgets the first bytes of a character whose rest has not come
    // yet when a nodelay read ends, so the decoder keeps them until the next read.
    for (;;) {
        const int got = wgetch(input);
        if (got == ERR) {
            return;
        }
        KeyMeaning key;
        if (got >= KEY_MIN) {
            key = key_from_code(got);
        } else if (const auto c = typed.feed(static_cast<Byte>(got))) {
            key = key_from_character(*c);
        }
        switch (key.kind) {
            case KeyMeaning::Kind::plain:
                pending.push(key.code);
                break;
            case KeyMeaning::Kind::extended:
                pending.push_extended(key.code);
                break;
            case KeyMeaning::Kind::ctrl_break:
                break_pending = true;
                break;
            case KeyMeaning::Kind::suspend:
                suspend();
                break;
            case KeyMeaning::Kind::none:
                break;
        }
    }
}

void Terminal::State::service_signals() {
    if (signals.take_interrupt()) {
        break_pending = true;
    }
    if (signals.take_suspend()) {
        suspend();
    }
    if (signals.take_continue()) {
        // Stopped from outside (kill -STOP, a debugger): the shell had the terminal meanwhile, in
        // its own settings, and wrote over the picture.
        endwin();
        reclaim_terminal();
    }
    if (signals.take_resize()) {
        follow_size();
        if (have_shown) {
            draw();
        }
    }
}

// Ctrl-Z: the terminal as found while we are stopped, and the whole picture again on return.
void Terminal::State::suspend() {
    endwin();
    SignalWatch::stop_here();
    signals.take_continue();  // this stop's return is seen to here
    reclaim_terminal();
}

// After a stop, with curses ended: the size may have changed, and the first doupdate after endwin
// puts the program's own settings in force again.
void Terminal::State::reclaim_terminal() {
    follow_size();
    if (have_shown) {
        draw();
    }
}

void Terminal::State::move_keys(KeyQueue& keys) {
    while (!pending.empty()) {
        keys.push(pending.pop());
    }
}

std::string Terminal::State::picture_colours(Attribute a) const {
    const TerminalColours colours = terminal_colours(depth, foreground_of(a), background_of(a));
    std::string out = terminfo_string("sgr0");
    if (colours.bold) {
        out += terminfo_string("bold");
    }
    if (colours.foreground >= 0) {
        out += terminfo_with("setaf", colours.foreground) + terminfo_with("setab", colours.background);
    }
    return out;
}

// The last picture, up to the cursor's row, into the ordinary output where it stays above the
// shell's prompt, as the PC left its screen. Blinking cells are shown.
void Terminal::State::print_last_picture() {
    const int columns = shown.columns();
    std::string out;
    for (int row = 1; row <= shown.cursor_row(); ++row) {
        int last = columns;
        while (last >= 1 && shown.cell(last, row) == Cell{' ', normal_attribute}) {
            --last;
        }
        std::optional<Attribute> current;
        for (int column = 1; column <= last; ++column) {
            const Cell& cell = shown.cell(column, row);
            if (current != cell.attribute) {
                out += picture_colours(cell.attribute);
                current = cell.attribute;
            }
            out += glyph_utf8(cell.ch);
            if (columns == 40) {
                out += doubled_glyphs(cell.ch)[1] == U' ' ? std::string(" ") : glyph_utf8(cell.ch);
            }
        }
        out += terminfo_string("sgr0") + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

Terminal::Terminal(Clock& clock) : state_(std::make_unique<State>(clock)) {
    try {
        state_->start();
    } catch (...) {
        state_->stop();
        throw;
    }
}

Terminal::~Terminal() { state_->stop(); }

void Terminal::present(const Screen& screen) {
    State& s = *state_;
    s.service_signals();
    const bool same = s.have_shown && s.shown == screen && !s.repaint &&
                      (!s.shown_blinks || s.blink_phase(s.clock.now()) == s.blink_phase_shown);
    if (same) {
        return;
    }
    s.shown = screen;
    s.have_shown = true;
    s.draw();
}

void Terminal::bell() { beep(); }

void Terminal::collect(KeyQueue& keys) {
    State& s = *state_;
    s.service_signals();
    s.read_input();
    s.move_keys(keys);
}

void Terminal::wait(KeyQueue& keys, Instant deadline) {
    State& s = *state_;
    const auto end_if_asked = [&s] {
        if (const int sig = s.signals.end_signal()) {
            throw ProgramExit{128 + sig, sig};
        }
    };
    end_if_asked();
    s.service_signals();
    s.read_input();
    // A pending Ctrl-Break does not end a wait: a pause sleeps on, and the break is acted on at
    // the next output or key read.
    if (!s.pending.empty()) {
        s.move_keys(keys);
        return;
    }
    const Instant now = s.clock.now();
    if (now >= deadline) {
        return;
    }
    Instant wake = deadline;
    if (s.shown_blinks) {
        wake = std::min(wake, s.next_blink_edge(now));
    }
    std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {s.signals.wake_fd(), POLLIN, 0}}};
    timespec timeout{};
    timespec* until = nullptr;
    if (wake != no_deadline) {
        // The kernel lets a poll oversleep by a thousandth of its timeout (half a millisecond in a
        // 500 ms pause) whatever the thread's timer slack, so a long poll ends that much early and
        // the short one after it ends on the deadline.
        const Instant left = wake - now - (wake - now) / 1000;
        timeout = {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        until = &timeout;
    }
    const int ready = ::ppoll(fds.data(), fds.size(), until, nullptr);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        s.signals.drain();
    }
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // The terminal is gone: nothing more can be read or shown.
        s.lost_terminal = true;
        throw ProgramExit{128 + SIGHUP, SIGHUP};
    }
    end_if_asked();
    s.service_signals();
    if (s.shown_blinks && s.blink_phase(s.clock.now()) != s.blink_phase_shown) {
        s.draw();
    }
    s.read_input();
    s.move_keys(keys);
}

bool Terminal::take_break() {
    State& s = *state_;
    s.service_signals();
    return std::exchange(s.break_pending, false);
}

}  // namespace terminal
