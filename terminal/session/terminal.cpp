// The terminal backend: the session, the drawing and the keys, brought together for the Console.
#include "terminal/session/terminal.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>

#include "terminal/keys/key_input.hpp"
#include "terminal/screen/drawing.hpp"
#include "terminal/session/terminal_session.hpp"

namespace terminal {

using console::no_deadline;

namespace {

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

// A sleep of `left` for ppoll. The kernel lets a poll oversleep by a thousandth of its timeout
// (half a millisecond in a 500 ms pause) whatever the thread's timer slack, so a long poll ends
// that much early and the short one after it ends on the deadline.
timespec poll_timeout(Instant left) {
    left = std::max<Instant>(left - left / 1000, 0);
    return {static_cast<time_t>(left / 1'000'000'000), static_cast<long>(left % 1'000'000'000)};
}

}  // namespace

struct Terminal::Parts {
    explicit Parts(Clock& c) : clock(c) {}

    Clock& clock;
    TerminalSession session;
    std::optional<Drawing> drawing;  // the pictures are ours; curses keeps the session
    std::optional<KeyInput> input;
    Instant held = 0;  // in all, while the picture could not be seen

    void start();
    void show_again();
    void look_at_signals();
    void suspend();
    void read_input();
    void hold_while_too_small();
    void stop();
};

void Terminal::Parts::start() {
    session.start();
    drawing.emplace(session.painted(), clock.now());
    input.emplace(session);
}

// Everything again, on a terminal whose content is not known.
void Terminal::Parts::show_again() {
    drawing->forget();
    session.send(drawing->again(clock.now(), session.columns(), session.rows()));
}

void Terminal::Parts::look_at_signals() {
    const TerminalSession::Arrivals arrived = session.take_arrivals();
    if (arrived.interrupt) {
        input->add_break();
    }
    if (arrived.suspend) {
        suspend();
    }
    if (arrived.resumed || arrived.resized) {
        show_again();
    }
}

// Ctrl-Z: the terminal as found while we are stopped, and the whole picture again on return.
void Terminal::Parts::suspend() {
    session.suspend();
    show_again();
}

void Terminal::Parts::read_input() {
    for (int suspends = input->read(session, clock.now()); suspends > 0; --suspends) {
        suspend();
    }
}

// While the picture cannot be seen, the game holds: it sleeps until the terminal is large enough
// again (or the program must end), keeping every key typed meanwhile for later.
void Terminal::Parts::hold_while_too_small() {
    const Instant since = clock.now();
    while (session.too_small()) {
        session.sleep_until_input(nullptr);
        look_at_signals();
        read_input();
        // Better: Ctrl-C ends the game at once while the terminal is too small.
        if (input->break_pending()) {
            throw ProgramExit{console::ctrl_break_status};
        }
    }
    held += clock.now() - since;
}

void Terminal::Parts::stop() {
    session.stop(drawing ? drawing->leaving() : "", drawing ? drawing->last_picture() : "");
}

// Better: Too few file descriptors are named as such.
// A start that fails for want of descriptors (ulimit -n) says so: the terminfo entry or the
// terminal could not be opened, whatever the step that noticed.
Terminal::Terminal(Clock& clock) {
    try {
        parts_ = std::make_unique<Parts>(clock);
        parts_->start();
    } catch (const std::exception&) {
        const bool out_of_descriptors = no_descriptor_left();
        if (parts_) {
            parts_->stop();
        }
        if (out_of_descriptors) {
            throw std::runtime_error(
                "too many open files: the limit of open files (ulimit -n) is too low to start");
        }
        throw;
    }
}

Terminal::~Terminal() { parts_->stop(); }

void Terminal::present(const Screen& screen) {
    Parts& p = *parts_;
    p.look_at_signals();
    p.session.send(p.drawing->present(screen, p.clock.now(), p.session.columns(), p.session.rows()));
    p.session.end_if_asked();  // the output may have been cut off while the terminal took no more
}

void Terminal::bell() { beep(); }

void Terminal::collect(KeyQueue& keys) {
    Parts& p = *parts_;
    p.look_at_signals();
    if (p.input->due(p.clock.now(), !keys.empty())) {
        p.read_input();
    }
    if (!p.session.too_small()) {  // keys wait while the picture cannot be seen
        p.input->move_keys(keys);
    }
}

void Terminal::wait(KeyQueue& keys, Instant deadline) {
    Parts& p = *parts_;
    p.session.end_if_asked();
    p.look_at_signals();
    if (p.drawing->has_shown() && p.session.too_small()) {
        p.hold_while_too_small();
        return;
    }
    p.read_input();
    // A pending Ctrl-Break does not end a pause, which sleeps on: the break is acted on at the next
    // output or key read. A key read's wait ends on it, even on one that came just before the wait.
    if (p.input->has_keys() || (deadline == no_deadline && p.input->break_pending())) {
        p.input->move_keys(keys);
        return;
    }
    const Instant now = p.clock.now();
    if (now >= deadline) {
        return;
    }
    const Instant wake = std::min({deadline, p.drawing->next_blink_edge(now).value_or(no_deadline),
                                   p.input->sequence_deadline().value_or(no_deadline)});
    timespec timeout{};
    if (wake != no_deadline) {
        timeout = poll_timeout(wake - now);
    }
    p.session.sleep_until_input(wake != no_deadline ? &timeout : nullptr);
    p.look_at_signals();
    if (p.drawing->blink_due(p.clock.now())) {
        p.session.send(p.drawing->again(p.clock.now(), p.session.columns(), p.session.rows()));
    }
    p.read_input();
    if (!p.session.too_small()) {
        p.input->move_keys(keys);
    }
}

bool Terminal::take_break() {
    Parts& p = *parts_;
    p.look_at_signals();
    if (p.session.too_small()) {
        return false;  // a break typed while the picture cannot be seen waits with the keys
    }
    return p.input->take_break();
}

void Terminal::end_if_asked() { parts_->session.end_if_asked(); }

Instant Terminal::held_time() { return parts_->held; }

}  // namespace terminal
