// SignalWatch: the signals that reach a program on a terminal. Handlers only set a flag and
// write one byte to a self-pipe that a wait sleeps on; nothing is drawn in a handler. A crash
// (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) gives the terminal back through a RestoreStack and
// dies of the same signal.
#pragma once

#include "terminal/restore_stack.hpp"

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

}  // namespace terminal
