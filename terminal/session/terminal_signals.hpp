// SignalWatch: the signals that reach a program on a terminal. Handlers only set a flag and
// write one byte to a self-pipe that a wait sleeps on; nothing is drawn in a handler. SIGTERM,
// SIGHUP and SIGQUIT interrupt whatever blocking call is running (no SA_RESTART), so the program
// can end at once; and as curses retries an interrupted write for ever, they also point curses'
// output at /dev/null, so that a terminal that takes no more cannot hold the end. A crash
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) gives the terminal back through a RestoreStack and
// dies of the same signal.
#pragma once

#include "terminal/session/restore_stack.hpp"

namespace terminal {

class SignalWatch {
public:
    // Installs the handlers; one SignalWatch at a time. Before curses starts, so that curses
    // leaves these signals to us.
    explicit SignalWatch(RestoreStack& crash_restore);
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;
    // Puts the earlier handlers back.
    ~SignalWatch();

    // Readable whenever a signal has arrived since the last drain().
    int wake_fd() const;
    void drain();

    // The descriptor that curses writes to, to be cut off from the terminal once an end signal
    // has come; -1: none.
    void cut_on_end(int curses_output);
    // True once curses' output has been cut off: the terminal has not seen all of it.
    bool output_cut() const;

    // SIGTERM, SIGHUP or SIGQUIT (the first that came), or 0. Stays set.
    int end_signal() const;
    bool hung_up() const;
    // Each true once per arrival.
    bool take_interrupt();  // SIGINT
    bool take_suspend();    // SIGTSTP
    bool take_resize();     // SIGWINCH
    bool take_continue();   // SIGCONT

    // Stops the whole process group as the shell's Ctrl-Z would, and returns once continued.
    static void stop_here();
};

// How many SIGCONTs have come while a SignalWatch was installed: each ends a stop, which the
// clock leaves out of the program's time.
unsigned continues_so_far();
// How many times the program has stopped itself (Ctrl-Z): the continue after such a stop is one.
unsigned own_stops_so_far();

}  // namespace terminal
