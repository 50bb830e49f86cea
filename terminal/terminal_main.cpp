// The start-up and the end of a program on the real terminal.
#include "terminal/terminal_main.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "terminal/speaker.hpp"
#include "terminal/system_clock.hpp"
#include "terminal/terminal.hpp"

namespace terminal {

using console::Console;
using console::ProgramExit;

namespace {
constexpr int not_a_terminal_status = 1;
constexpr int internal_error_status = 70;  // EX_SOFTWARE

[[noreturn]] void die_of(int sig) {
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t just_this{};
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    std::raise(sig);
    std::_Exit(128 + sig);  // a signal whose default is to be ignored
}
}  // namespace

// Better: The terminal is always given back.
int run_on_terminal(const std::function<void(Console&)>& program) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        std::fputs("pallerokamu: standard input and output must be a terminal\n", stderr);
        return not_a_terminal_status;
    }
    ProgramExit end{};
    std::optional<std::string> internal_error;  // reported once the terminal is given back
    try {
        SystemClock clock;
        std::optional<Terminal> terminal;
        try {
            terminal.emplace(clock);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pallerokamu: %s\n", error.what());
            return not_a_terminal_status;
        }
        AudioSpeaker speaker;
        Console con(*terminal, speaker, clock, ".");
        try {
            program(con);
        } catch (const ProgramExit& exit) {
            end = exit;
        }
    } catch (const ProgramExit& exit) {  // from the Console's last picture
        end = exit;
    } catch (const std::exception& error) {
        internal_error = error.what();
    } catch (...) {
        internal_error = "unknown exception";
    }
    if (internal_error) {
        std::fprintf(stderr, "pallerokamu: internal error: %s\n", internal_error->c_str());
        return internal_error_status;
    }
    if (end.signal != 0) {
        die_of(end.signal);
    }
    return end.status;
}

}  // namespace terminal
