// The terminal taken over and given back.
#include "terminal/session/terminal_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#define NCURSES_NOMACROS
#include <curses.h>

#include "terminal/screen/layout.hpp"
#include "terminal/screen/shown_text.hpp"
#include "terminal/screen/terminfo.hpp"
#include "terminal/session/terminal_environment.hpp"

namespace terminal {

using console::ProgramExit;

namespace {

// At the end, a terminal that takes no more output for this long gets no more.
constexpr int end_output_patience_ms = 50;
// CAN: a terminal drops the escape sequence it is in the middle of.
constexpr char cancel = 0x18;

// From what the terminal says of itself and what its terminfo entry counts.
ColourChoice colours_of_this_terminal() {
    const TerminalEnvironment environment =
        read_terminal_environment([](std::string_view name) -> std::string_view {
            const char* value = std::getenv(std::string(name).c_str());
            return value != nullptr ? value : "";
        });
    return choose_colours(environment, has_colors() ? tigetnum("colors") : 0);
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

// Terminals that take the xterm window operation that sets the size in characters.
bool can_ask_for_size(const std::string& term_name) {
    return term_name.rfind("xterm", 0) == 0 || std::getenv("VTE_VERSION") != nullptr;
}

std::string size_request(int columns, int rows) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}

}  // namespace

TerminalSession::TerminalSession() : signals_(restore_) {}

TerminalSession::~TerminalSession() = default;

void TerminalSession::start() {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    characters_.emplace(LocaleCharacters::from_environment());
    termios found{};
    if (::tcgetattr(STDIN_FILENO, &found) != 0) {
        throw std::runtime_error("cannot read the terminal settings");
    }
    restore_.push_settings(STDIN_FILENO, found);
    make_blocking(STDIN_FILENO, restore_);
    make_blocking(STDOUT_FILENO, restore_);

    const char* term = std::getenv("TERM");
    const std::string term_name = term != nullptr ? term : "";
    open_curses(term_name);
    // The bytes are made here, padding and all, since a crash handler may only write them out.
    leave_strings_ = terminfo_string("sgr0") + terminfo_string("op") + terminfo_string("cnorm") +
                     terminfo_string("rmkx") + terminfo_string("rmcup");
    restore_.push_crash_output(STDOUT_FILENO, leave_strings_);
    colours_ = colours_of_this_terminal();
    restore_.push_crash_output(STDOUT_FILENO, palette_giving_back(colours_));
    raw();
    noecho();
    nonl();
    typeahead(-1);  // draw the whole picture even while keys are arriving
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);  // the keypad mode whose sequences terminfo names; they are read in blocks

    resume_curses();
    follow_size();
    ask_to_grow(term_name);
}

// Curses writes through a descriptor of its own, which an end signal can cut off from the
// terminal (see SignalWatch).
void TerminalSession::open_curses(const std::string& term_name) {
    const int curses_fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    curses_output_ = curses_fd < 0 ? nullptr : ::fdopen(curses_fd, "w");
    if (curses_output_ == nullptr) {
        if (curses_fd >= 0) {
            ::close(curses_fd);
        }
        throw std::runtime_error("cannot open the terminal's output");
    }
    // Better: The terminal's own size wins over LINES and COLUMNS.
    // The size is the terminal's own (a pseudo-terminal's, a window's), whatever LINES and COLUMNS
    // say: curses would take theirs, and reserve its windows for a screen that is not there.
    use_env(FALSE);
    use_tioctl(TRUE);
    // What curses sends while it starts (the alternate screen) waits for no padding but the
    // mandatory kind ("$<5/>"); drop_padding then takes out all of it.
    ::setenv("NCURSES_NO_PADDING", "1", 1);
    SCREEN* const session = newterm(nullptr, curses_output_, stdin);
    if (session == nullptr) {
        throw std::runtime_error("unknown terminal type \"" + shown_text(term_name) + "\"");
    }
    if (terminfo_capability("cup") == nullptr) {
        // Without cursor addressing no picture can be drawn. Nothing has been shown yet, and
        // endwin would still write to the terminal; newterm has changed its settings, though.
        delscreen(session);
        throw std::runtime_error("the terminal \"" + shown_text(term_name) + "\" cannot place its cursor");
    }
    drop_padding();
    curses_ = session;
    signals_.cut_on_end(::fileno(curses_output_));
}

// Better: The game holds while the terminal is too small.
// 80x24 is the first size of many terminals: one that can grow is asked for the rows and columns
// that the screen needs, and gets its size back at the end.
void TerminalSession::ask_to_grow(const std::string& term_name) {
    if ((COLS >= shown_columns && LINES >= shown_rows) || !can_ask_for_size(term_name)) {
        return;
    }
    size_before_growing_ = {COLS, LINES};
    write_at_end(STDOUT_FILENO, size_request(std::max(COLS, shown_columns), std::max(LINES, shown_rows)));
}

void TerminalSession::stop(const std::string& leaving, const std::string& last_picture) {
    if (curses_ == nullptr) {
        // Not started, or started only in part: the settings changed so far go back.
        if (curses_output_ != nullptr) {
            std::fclose(std::exchange(curses_output_, nullptr));
        }
        restore_.unwind();
        return;
    }
    const bool can_show = !signals_.hung_up() && !lost_;
    if (can_show) {
        send(leaving + terminfo_string("cnorm"));
    }
    endwin();
    restore_.unwind();
    if (!lost_ && signals_.output_cut()) {
        // Better: A forced end leaves a stalled terminal whole.
        // A terminal that was not reading holds the rest of a picture that will never be finished:
        // thrown away, so that the way back fits and comes first when it reads again, after a CAN
        // that ends whatever escape sequence was cut off halfway.
        ::tcflush(STDOUT_FILENO, TCOFLUSH);
        write_at_end(STDOUT_FILENO, cancel + leave_strings_);  // what endwin could not send
    }
    if (!lost_) {
        write_at_end(STDOUT_FILENO, palette_giving_back(colours_));
    }
    if (can_show && size_before_growing_ && std::pair(COLS, LINES) != *size_before_growing_ && !too_small()) {
        write_at_end(STDOUT_FILENO, size_request(size_before_growing_->first, size_before_growing_->second));
    }
    if (can_show) {
        write_at_end(STDOUT_FILENO, last_picture);
    }
    delscreen(curses_);
    curses_ = nullptr;
    std::fclose(std::exchange(curses_output_, nullptr));
}

TerminalSession::Arrivals TerminalSession::take_arrivals() {
    Arrivals arrived;
    arrived.interrupt = signals_.take_interrupt();
    arrived.suspend = signals_.take_suspend();
    if (signals_.take_continue()) {
        // Better: A stop from outside does not leave the game in the shell's mode.
        // Stopped from outside (kill -STOP, a debugger): the shell had the terminal meanwhile, in
        // its own settings, and wrote over the picture.
        endwin();
        take_back();
        arrived.resumed = true;
    }
    if (signals_.take_resize()) {
        follow_size();
        arrived.resized = true;
    }
    return arrived;
}

void TerminalSession::end_if_asked() const {
    if (const int sig = signals_.end_signal()) {
        throw ProgramExit{128 + sig, sig};
    }
}

void TerminalSession::lose() {
    lost_ = true;
    throw ProgramExit{128 + SIGHUP, SIGHUP};
}

void TerminalSession::suspend() {
    endwin();
    write_at_end(STDOUT_FILENO, palette_giving_back(colours_));
    SignalWatch::stop_here();
    signals_.take_continue();  // this stop's return is seen to here
    take_back();
}

// After a stop, with curses ended: the size may have changed, and the first doupdate after endwin
// puts the program's own settings in force again.
void TerminalSession::take_back() {
    resume_curses();
    follow_size();
}

void TerminalSession::follow_size() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resize_term(size.ws_row, size.ws_col);
    }
}

// Curses' own start-up strings (the alternate screen, the keypad mode), and again after endwin the
// program's own terminal settings: curses sends them at its first update, of an empty screen.
void TerminalSession::resume_curses() {
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    if (const std::string palette = palette_setting(colours_); !palette.empty()) {
        send(palette);
    }
}

void TerminalSession::sleep_until_input(const timespec* timeout) {
    std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}}};
    const int ready = ::ppoll(fds.data(), fds.size(), timeout, nullptr);
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
        signals_.drain();
    }
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        lose();
    }
    end_if_asked();
}

// Through curses' descriptor, which an end signal cuts off from the terminal.
void TerminalSession::send(const std::string& bytes) const {
    std::string_view left = bytes;
    const int fd = ::fileno(curses_output_);
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n > 0) {
            left.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR && signals_.end_signal() == 0) {
            continue;
        } else {
            return;
        }
    }
}

int TerminalSession::columns() const { return COLS; }

int TerminalSession::rows() const { return LINES; }

bool TerminalSession::too_small() const { return !screen_origin(COLS, LINES).has_value(); }

PaintedTerminal TerminalSession::painted() const {
    termios output{};
    const bool driver_adds_return = ::tcgetattr(STDOUT_FILENO, &output) != 0 ||
                                    ((output.c_oflag & OPOST) != 0 && (output.c_oflag & ONLCR) != 0);
    return PaintedTerminal{.depth = playing_depth(colours_),
                           .own_depth = colours_.depth,
                           .erases_in_colour = tigetflag("bce") > 0,
                           .line_feed_moves_down = !driver_adds_return && terminfo_string("cud1") == "\n",
                           .controls = terminfo_controls(),
                           .show_cursor = terminfo_string("cnorm"),
                           .hide_cursor = terminfo_string("civis"),
                           .encode = [this](char32_t glyph) { return encode(glyph); }};
}

std::string TerminalSession::encode(char32_t glyph) const {
    return characters_->encode(characters_->nearest(glyph));
}

}  // namespace terminal
