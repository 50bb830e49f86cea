// The terminal backend on ncursesw.
#include "terminal/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

#include "console/console.hpp"
#include "terminal/layout.hpp"
#include "terminal/locale_characters.hpp"
#include "terminal/palette.hpp"
#include "terminal/picture.hpp"
#include "terminal/restore_stack.hpp"
#include "terminal/terminal_keys.hpp"
#include "terminal/terminal_signals.hpp"
#include "terminal/terminfo.hpp"

namespace terminal {

using console::Cell;
using console::Clock;
using console::Instant;
using console::KeyQueue;
using console::no_deadline;
using console::normal_attribute;
using console::ProgramExit;
using console::Screen;

namespace {

// The VGA blink: about 230 ms shown, 230 ms hidden.
constexpr Instant blink_half_period = 230'000'000;
// How long a key sequence that has begun may take to complete before its bytes count as keys
// of their own (Esc alone).
constexpr Instant escape_delay = 25'000'000;
// Input is read in blocks this large, so that a long paste takes few reads.
constexpr std::size_t input_block = 64 * 1024;
// While keys wait in the queue, the terminal is read at most this often: one more key typed
// within it might as well have been typed a moment later.
constexpr Instant input_interval = 1'000'000;
// At the end, a terminal that takes no more output for this long gets no more.
constexpr int end_output_patience_ms = 50;

// From what the terminal says of itself and what its terminfo entry counts.
ColourChoice colours_of_this_terminal() {
    const auto variable = [](const char* name) -> std::string_view {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    };
    const TerminalEnvironment environment{variable("TERM"),
                                          variable("COLORTERM"),
                                          variable("XTERM_VERSION"),
                                          variable("VTE_VERSION"),
                                          variable("KONSOLE_VERSION"),
                                          variable("KITTY_WINDOW_ID"),
                                          variable("MLTERM"),
                                          variable("TERM_PROGRAM"),
                                          variable("WT_SESSION"),
                                          variable("TMUX"),
                                          variable("STY")};
    return choose_colours(environment, has_colors() ? tigetnum("colors") : 0);
}

// The key sequences of this terminal as its terminfo entry names them; the reader knows the rest.
KeyReader key_reader(const LocaleCharacters& characters) {
    std::vector<KeySequence> sequences;
    for (const TerminfoKey& k : terminfo_keys) {
        // What the terminal sends is matched as the entry has it: key strings carry no padding.
        const char* bytes = terminfo_capability(k.capability);
        sequences.push_back({bytes != nullptr ? bytes : "", k.meaning});
    }
    return KeyReader(std::move(sequences), characters.decoder());
}

// Bytes to the terminal at the end, when a terminal that takes no more must not hold the end:
// non-blocking writes that wait in poll, until the terminal has taken nothing for a while.
void write_at_end(int fd, std::string_view bytes) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        pollfd room{fd, POLLOUT, 0};
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break;
        }
        if (n < 0 && errno == EAGAIN && ::poll(&room, 1, end_output_patience_ms) <= 0) {
            break;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
}

// Set to block, as curses needs it, with the flags as found given back at the end: a terminal
// left non-blocking by another program would make every write that does not fit fail at once.
void make_blocking(int fd, RestoreStack& restore) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK) != 0) {
        restore.push_file_flags(fd, flags);
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}

bool has_blinking(const Screen& screen) {
    for (int row = 1; row <= shown_rows; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            if (console::blinks(screen.cell(column, row).attribute)) {
                return true;
            }
        }
    }
    return false;
}

// Terminals that take the xterm window operation that sets the size in characters.
bool can_ask_for_size(const std::string& term_name) {
    return term_name.rfind("xterm", 0) == 0 || std::getenv("VTE_VERSION") != nullptr;
}

std::string size_request(int columns, int rows) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

// Fewer descriptors left than a step of the start takes at once (two, for a pipe).
bool no_descriptor_left() {
    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) == 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    return errno == EMFILE || errno == ENFILE;
}

}  // namespace

struct Terminal::State {
    explicit State(Clock& c) : clock(c), signals(restore) {}

    Clock& clock;
    RestoreStack restore;
    SignalWatch signals;
    std::optional<LocaleCharacters> characters;  // the locale's, in and out
    SCREEN* curses = nullptr;
    FILE* curses_output = nullptr;  // the terminal, through a descriptor of curses' own
    std::string leave_strings;      // what curses sends as it leaves the screen
    ColourChoice colours;
    std::optional<Painter> painter;  // the pictures are ours; curses keeps the session

    Screen shown;  // the last picture presented
    bool have_shown = false;
    bool repaint = true;           // the terminal's content is unknown: draw it all again
    bool showing_message = false;  // the too-small message is up
    bool shown_blinks = false;
    bool blink_phase_shown = true;
    Instant blink_epoch = 0;
    bool lost_terminal = false;
    // The size found, when the terminal was asked to grow to hold the screen.
    std::optional<std::pair<int, int>> size_before_growing;
    Instant held = 0;  // in all, while the picture could not be seen

    // Better: Typing and pasting never lose a letter.
    std::optional<KeyReader> reader;
    Instant sequence_begun = 0;  // when the reader began to hold a key sequence
    Instant last_read = 0;
    std::vector<char> block = std::vector<char>(input_block);
    std::vector<KeyMeaning> keys_read;
    KeyQueue pending;
    bool break_pending = false;

    void start();
    void ask_to_grow(const std::string& term_name);
    void stop();
    bool too_small() const { return !screen_origin(COLS, LINES).has_value(); }
    void end_if_asked() const {
        if (const int sig = signals.end_signal()) {
            throw ProgramExit{128 + sig, sig};
        }
    }
    void hold_while_too_small();
    void sleep_until_input(const timespec* timeout);
    bool blink_phase(Instant now) const { return ((now - blink_epoch) / blink_half_period) % 2 == 0; }
    Instant next_blink_edge(Instant now) const {
        return blink_epoch + ((now - blink_epoch) / blink_half_period + 1) * blink_half_period;
    }
    void follow_size();
    void resume_curses();
    void draw();
    void send(const std::string& bytes);
    void read_input();
    void act_on(const KeyMeaning& key);
    [[noreturn]] void terminal_gone();
    void service_signals();
    void suspend();
    void reclaim_terminal();
    void move_keys(KeyQueue& keys);
    void print_last_picture();
    // A glyph in the locale's character set: its own, or the nearest that the set has.
    std::string encode(char32_t glyph) const { return characters->encode(characters->nearest(glyph)); }
};

void Terminal::State::start() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    characters.emplace(LocaleCharacters::from_environment());
    termios found{};
    if (::tcgetattr(STDIN_FILENO, &found) != 0) {
        throw std::runtime_error("cannot read the terminal settings");
    }
    restore.push_settings(STDIN_FILENO, found);
    make_blocking(STDIN_FILENO, restore);
    make_blocking(STDOUT_FILENO, restore);

    const char* term = std::getenv("TERM");
    const std::string term_name = term != nullptr ? term : "";
    // Curses writes through a descriptor of its own, which an end signal can cut off from the
    // terminal (see SignalWatch).
    const int curses_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    curses_output = curses_fd < 0 ? nullptr : ::fdopen(curses_fd, "w");
    if (curses_output == nullptr) {
        if (curses_fd >= 0) {
            ::close(curses_fd);
        }
        throw std::runtime_error("cannot open the terminal's output");
    }
    SCREEN* const screen = newterm(nullptr, curses_output, stdin);
    if (screen == nullptr) {
        throw std::runtime_error("unknown terminal type \"" + term_name + "\"");
    }
    if (terminfo_capability("cup") == nullptr) {
        // Without cursor addressing no picture can be drawn. Nothing has been shown yet, and
        // endwin would still write to the terminal; newterm has changed its settings, though.
        delscreen(screen);
        throw std::runtime_error("the terminal \"" + term_name + "\" cannot place its cursor");
    }
    curses = screen;
    signals.cut_on_end(::fileno(curses_output));
    // The bytes are made here, padding and all, since a crash handler may only write them out.
    leave_strings = terminfo_string("sgr0") + terminfo_string("op") + terminfo_string("cnorm") +
                    terminfo_string("rmkx") + terminfo_string("rmcup");
    restore.push_crash_output(STDOUT_FILENO, leave_strings);
    colours = colours_of_this_terminal();
    restore.push_crash_output(STDOUT_FILENO, palette_giving_back(colours));
    painter.emplace(PaintedTerminal{colours.depth, tigetflag("bce") > 0, terminfo_string("cnorm"),
                                    terminfo_string("civis"),
                                    [this](char32_t glyph) { return encode(glyph); }});
    raw();
    noecho();
    nonl();
    typeahead(-1);  // draw the whole picture even while keys are arriving
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // the keypad mode whose sequences terminfo names; we read them ourselves
    reader.emplace(key_reader(*characters));

    blink_epoch = clock.now();
    resume_curses();
    follow_size();
    ask_to_grow(term_name);
}

// Better: The game holds while the terminal is too small.
// 80x24 is the first size of many terminals: one that can grow is asked for the rows and columns
// that the screen needs, and gets its size back at the end.
void Terminal::State::ask_to_grow(const std::string& term_name) {
    if ((COLS >= shown_columns && LINES >= shown_rows) || !can_ask_for_size(term_name)) {
        return;
    }
    size_before_growing = {COLS, LINES};
    write_at_end(STDOUT_FILENO, size_request(std::max(COLS, shown_columns), std::max(LINES, shown_rows)));
}

void Terminal::State::stop() {
    if (curses == nullptr) {
        // Not started, or started only in part: the settings changed so far go back.
        if (curses_output != nullptr) {
            std::fclose(std::exchange(curses_output, nullptr));
        }
        restore.unwind();
        return;
    }
    const bool can_show = !signals.hung_up() && !lost_terminal;
    if (can_show) {
        // Without an alternate screen (GNU screen's default) the game's picture would stay above
        // the last picture printed below.
        send((have_shown ? pen_change(colours.depth, std::nullopt, Pen{}) + "\x1b[H\x1b[2J" : "") +
             terminfo_string("cnorm"));
    }
    endwin();
    restore.unwind();
    if (!lost_terminal && signals.output_cut()) {
        write_at_end(STDOUT_FILENO, leave_strings);  // what endwin could not send
    }
    if (!lost_terminal) {
        write_at_end(STDOUT_FILENO, palette_giving_back(colours));
    }
    if (can_show && size_before_growing && std::pair(COLS, LINES) != *size_before_growing && !too_small()) {
        write_at_end(STDOUT_FILENO, size_request(size_before_growing->first, size_before_growing->second));
    }
    if (have_shown && can_show) {
        print_last_picture();
    }
    delscreen(curses);
    curses = nullptr;
    std::fclose(std::exchange(curses_output, nullptr));
}

void Terminal::State::follow_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resize_term(size.ws_row, size.ws_col);
    }
    repaint = true;
}

// Curses' own start-up strings (the alternate screen, the keypad mode), and again after endwin the
// program's own terminal settings: curses sends them at its first update, of an empty screen.
void Terminal::State::resume_curses() {
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    painter->forget();
    if (const std::string palette = palette_setting(colours); !palette.empty()) {
        send(palette);
    }
}

void Terminal::State::draw() {
    if (repaint) {
        painter->forget();
    }
    if (screen_origin(COLS, LINES)) {
        const bool phase = blink_phase(clock.now());
        send(painter->paint(screen_view(shown, COLS, LINES, phase, colours.depth)));
        shown_blinks = has_blinking(shown);
        blink_phase_shown = phase;
    } else {
        send(painter->paint(message_view(COLS, LINES)));
        shown_blinks = false;
    }
    repaint = false;
}

// Through curses' descriptor, which an end signal cuts off from the terminal; an end signal
// stops the writing, and the caller ends the program.
void Terminal::State::send(const std::string& bytes) {
    std::string_view left = bytes;
    const int fd = ::fileno(curses_output);
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n > 0) {
            left.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR && signals.end_signal() == 0) {
            continue;
        } else {
            return;
        }
    }
}

// In blocks, straight from the terminal: curses would read a byte at a time. Only what is there
// is read; a key sequence that has begun is given up on after the escape delay.
void Terminal::State::read_input() {
    const Instant now = clock.now();
    last_read = now;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, 0) <= 0 || (in.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            break;
        }
        const ssize_t got = ::read(STDIN_FILENO, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            end_if_asked();
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            break;
        }
        if (got <= 0) {
            terminal_gone();
        }
        reader->feed(std::string_view(block.data(), static_cast<std::size_t>(got)), keys_read);
        if (reader->holding()) {
            sequence_begun = now;  // the delay runs from the last byte that came
        }
        if (static_cast<std::size_t>(got) < block.size()) {
            break;
        }
    }
    if (reader->holding() && now - sequence_begun >= escape_delay) {
        reader->give_up(keys_read);
    }
    for (const KeyMeaning& key : keys_read) {
        act_on(key);
    }
    keys_read.clear();
}

void Terminal::State::act_on(const KeyMeaning& key) {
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

// Nothing more can be read or shown.
void Terminal::State::terminal_gone() {
    lost_terminal = true;
    throw ProgramExit{128 + SIGHUP, SIGHUP};
}

void Terminal::State::service_signals() {
    if (signals.take_interrupt()) {
        break_pending = true;
    }
    if (signals.take_suspend()) {
        suspend();
    }
    if (signals.take_continue()) {
        // Better: A stop from outside does not leave the game in the shell's mode.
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
    write_at_end(STDOUT_FILENO, palette_giving_back(colours));
    SignalWatch::stop_here();
    signals.take_continue();  // this stop's return is seen to here
    reclaim_terminal();
}

// After a stop, with curses ended: the size may have changed, and the first doupdate after endwin
// puts the program's own settings in force again.
void Terminal::State::reclaim_terminal() {
    resume_curses();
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

// The last picture, up to the cursor's row, into the ordinary output where it stays above the
// shell's prompt, as the PC left its screen: every cell in its colours, so that no cell shows the
// terminal's own background. Blinking cells are shown.
void Terminal::State::print_last_picture() {
    const View view = screen_view(shown, shown_columns, shown_rows, true, colours.depth);
    std::string out;
    std::optional<Pen> pen;
    for (int row = 0; row < shown.cursor_row(); ++row) {
        for (int column = 0; column < shown_columns; ++column) {
            const ViewCell& cell = view.at(column, row);
            Pen to{cell.foreground, cell.background, needs_bold(colours.depth, cell.foreground)};
            if (cell.blank() && pen) {  // a blank shows no foreground
                to.foreground = pen->foreground;
                to.bold = pen->bold;
            }
            out += pen_change(colours.depth, pen, to) + encode(cell.glyph);
            pen = to;
        }
        out += pen_change(colours.depth, pen, Pen{}) + "\n";
        pen = Pen{};
    }
    write_at_end(STDOUT_FILENO, out);
}

// Better: Too few file descriptors are named as such.
// A start that fails for want of descriptors (ulimit -n) says so: the terminfo entry or the
// terminal could not be opened, whatever the step that noticed.
Terminal::Terminal(Clock& clock) {
    try {
        state_ = std::make_unique<State>(clock);
        state_->start();
    } catch (const std::exception&) {
        const bool out_of_descriptors = no_descriptor_left();
        if (state_) {
            state_->stop();
        }
        if (out_of_descriptors) {
            throw std::runtime_error(
                "too many open files: the limit of open files (ulimit -n) is too low to start");
        }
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
    s.end_if_asked();  // the output may have been cut off while the terminal took no more
}

void Terminal::bell() { beep(); }

void Terminal::collect(KeyQueue& keys) {
    State& s = *state_;
    s.service_signals();
    if (keys.empty() || s.clock.now() - s.last_read >= input_interval) {
        s.read_input();
    }
    if (!s.too_small()) {  // keys wait while the picture cannot be seen
        s.move_keys(keys);
    }
}

// While the picture cannot be seen, the game holds: it sleeps until the terminal is large enough
// again (or the program must end), keeping every key typed meanwhile for later.
void Terminal::State::hold_while_too_small() {
    const Instant since = clock.now();
    while (too_small()) {
        sleep_until_input(nullptr);
        service_signals();
        read_input();
        // Better: Ctrl-C ends the game at once while the terminal is too small.
        if (break_pending) {
            throw ProgramExit{console::ctrl_break_status};
        }
    }
    held += clock.now() - since;
}

// Sleeps until a key arrives, a signal comes or `timeout` (none: for ever) has passed; ends the
// program when the terminal is gone or a signal asks for the end.
void Terminal::State::sleep_until_input(const timespec* timeout) {
    std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {signals.wake_fd(), POLLIN, 0}}};
    const int ready = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        signals.drain();
    }
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        terminal_gone();
    }
    end_if_asked();
}

void Terminal::wait(KeyQueue& keys, Instant deadline) {
    State& s = *state_;
    s.end_if_asked();
    s.service_signals();
    if (s.have_shown && s.too_small()) {
        s.hold_while_too_small();
        return;
    }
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
    if (s.reader->holding()) {
        wake = std::min(wake, s.sequence_begun + escape_delay);
    }
    timespec timeout{};
    timespec* until = nullptr;
    if (wake != no_deadline) {
        // The kernel lets a poll oversleep by a thousandth of its timeout (half a millisecond in a
        // 500 ms pause) whatever the thread's timer slack, so a long poll ends that much early and
        // the short one after it ends on the deadline.
        const Instant left = std::max<Instant>(wake - now - (wake - now) / 1000, 0);
        timeout = {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
        until = &timeout;
    }
    s.sleep_until_input(until);
    s.service_signals();
    if (s.shown_blinks && s.blink_phase(s.clock.now()) != s.blink_phase_shown) {
        s.draw();
    }
    s.read_input();
    if (!s.too_small()) {
        s.move_keys(keys);
    }
}

bool Terminal::take_break() {
    State& s = *state_;
    s.service_signals();
    if (s.too_small()) {
        return false;  // a break typed while the picture cannot be seen waits with the keys
    }
    return std::exchange(s.break_pending, false);
}

void Terminal::end_if_asked() { state_->end_if_asked(); }

Instant Terminal::held_time() { return state_->held; }

}  // namespace terminal
