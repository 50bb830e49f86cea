// The start-up and the end of a program on the real terminal.
#include "terminal/terminal_main.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/run_to_exit.hpp"
#include "terminal/command_line.hpp"
#include "terminal/posix_store.hpp"
#include "terminal/speaker.hpp"
#include "terminal/system_clock.hpp"
#include "terminal/terminal.hpp"

namespace terminal {

using console::Console;
using console::ProgramExit;

namespace {
constexpr int not_a_terminal_status = 1;
constexpr std::string_view high_score_file = "enkka.dat";  // the name the game opens its list by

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
// --mute: a speaker that plays nothing, so the audio device is never opened.
class SilentSpeaker final : public console::Speaker {
public:
    void tone_on(int /*hz*/, console::Instant /*late_by*/) override {}
    void tone_off(console::Instant /*late_by*/) override {}
};
}  // namespace

int run_command(int argc, const char* const* argv, const std::function<void(Console&)>& program,
                StartingList list) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
        case CommandLine::Action::help:
            std::fwrite(help_text().data(), 1, help_text().size(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::version:
            std::fputs(version_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::refuse:
            std::fputs(line.complaint.c_str(), stderr);
            return refused_status;
        case CommandLine::Action::play:
            break;
    }
    if (!play_on_without_list(list)) {
        return 1;
    }
    PosixStore files(std::string(high_score_file), std::move(list.file));
    return run_on_terminal(program, RunOptions{line.mute, &files});
}

// Better: The terminal is always given back.
int run_on_terminal(const std::function<void(Console&)>& program, RunOptions options) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        std::fputs("pallerokamu: standard input and output must be a terminal\n", stderr);
        return not_a_terminal_status;
    }
    console::RunEnd end;
    {
        SystemClock clock;
        std::optional<Terminal> terminal;
        try {
            terminal.emplace(clock);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pallerokamu: %s\n", error.what());
            return not_a_terminal_status;
        }
        SilentSpeaker silent;
        std::optional<AudioSpeaker> audio;
        if (!options.mute) {
            audio.emplace(clock);
        }
        PosixStore here(".");
        Console con(*terminal, options.mute ? static_cast<console::Speaker&>(silent) : *audio, clock,
                    options.files != nullptr ? *options.files : here);
        end = console::run_to_exit(con, program);
    }  // the speaker closes, the terminal is given back and the last picture printed
    if (end.internal_error) {
        std::fprintf(stderr, "pallerokamu: internal error: %s\n", end.internal_error->c_str());
        return end.status;
    }
    if (end.signal != 0) {
        die_of(end.signal);
    }
    return end.status;
}

}  // namespace terminal
