// The start-up and the end of a program on the real terminal.
#include "terminal/session/terminal_main.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/replay.hpp"
#include "console/run_to_exit.hpp"
#include "console/scratch_store.hpp"
#include "terminal/files/data_folder.hpp"
#include "terminal/files/list_opening.hpp"
#include "terminal/files/posix_store.hpp"
#include "terminal/files/record_files.hpp"
#include "terminal/screen/shown_text.hpp"
#include "terminal/session/command_line.hpp"
#include "terminal/session/system_clock.hpp"
#include "terminal/session/terminal.hpp"
#include "terminal/sound/speaker.hpp"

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
// The game's record in the records folder and where the player asked: what failed, if anything.
std::optional<std::string> keep_records(const console::GameRecord& record, std::time_t started,
                                        const RunOptions& options) {
    std::optional<std::string> failed;
    if (options.records) {
        failed = keep_record(*options.records, record, started);
    }
    if (options.record_to) {
        if (auto not_written = write_whole(*options.record_to, console::record_text(record))) {
            failed = not_written;
        }
    }
    return failed;
}

// --mute: a speaker that plays nothing, so the audio device is never opened.
class SilentSpeaker final : public console::Speaker {
public:
    void tone_on(int /*hz*/, console::Instant /*late_by*/) override {}
    void tone_off(console::Instant /*late_by*/) override {}
};
// --where, for the player and the launcher: the data folder on the first line (empty where there is
// none); where the rest of the command line plays and its list is the player's (chosen, or the own
// list in that folder), not the machine's, that list on the second: the one the launcher seeds. A
// path with a line end in it is left out, so that no other file is taken for it.
int show_where(const CommandLine& line, const StartingList& list) {
    const auto one_line = [](const std::filesystem::path& path) {
        std::string text = path.string();
        return text.find('\n') == std::string::npos ? text : std::string();
    };
    const auto folder = data_folder();
    std::string text = (folder ? one_line(*folder) : "") + "\n";
    const char* variable = std::getenv(std::string(list_variable).c_str());
    std::optional<std::filesystem::path> players;
    if (line.list) {
        players = *line.list;
    } else if (variable != nullptr && variable[0] != '\0') {
        players = variable;
    } else if (folder && !list.machine) {
        players = *folder / "enkka.dat";
    }
    if (line.plays && players && !one_line(*players).empty()) {
        text += one_line(*players) + "\n";
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
}  // namespace

int run_command(int argc, const char* const* argv, const std::function<void(Console&)>& program,
                StartingList list, int meals) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = parse_command_line(arguments);
    switch (line.action) {
        case CommandLine::Action::help:
            std::fputs(help_text(meals).c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::version:
            std::fputs(version_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::where:
            return show_where(line, list);
        case CommandLine::Action::refuse:
            std::fputs(line.complaint.c_str(), stderr);
            return refused_status;
        case CommandLine::Action::play:
            break;
    }
    RunOptions options;
    options.mute = line.mute;
    if (!line.replay_from.empty()) {
        auto record = read_record(line.replay_from);
        if (const auto* error = std::get_if<std::string>(&record)) {
            std::fprintf(stderr, "pallerokamu: %s\n", error->c_str());
            return not_a_terminal_status;
        }
        options.replay = std::get<console::GameRecord>(std::move(record));
        options.speed = line.speed;
    } else {
        // A replay never writes the list, so only a game asks whether to play on without one.
        if (!play_on_without_list(list)) {
            return 1;
        }
        options.records = records_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        if (!line.record_to.empty()) {
            options.record_to = line.record_to;
        }
    }
    PosixStore files(std::string(high_score_file), std::move(list.file), std::move(list.lock));
    options.files = &files;
    return run_on_terminal(program, std::move(options));  // a record replayed is not copied
}

// Better: The terminal is always given back.
int run_on_terminal(const std::function<void(Console&)>& program, RunOptions options) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        std::fputs("pallerokamu: standard input and output must be a terminal\n", stderr);
        return not_a_terminal_status;
    }
    console::RunEnd end;
    std::optional<std::string> not_kept;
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
        console::FileStore& files = options.files != nullptr ? *options.files : here;
        console::Speaker& speaker = options.mute ? static_cast<console::Speaker&>(silent) : *audio;
        if (options.replay) {
            console::Replay replay(*terminal, speaker, clock, std::move(*options.replay), options.speed);
            console::ScratchStore scratch(files);  // a replay never writes the list
            Console con(replay, replay, replay, scratch);
            con.follow_record(replay.record());
            end = console::run_to_exit(con, program);
        } else {
            const std::time_t started = std::time(nullptr);
            Console con(*terminal, speaker, clock, files);
            end = console::run_to_exit(con, program);
            not_kept =
                keep_records(con.record(end.signal != 0 ? 128 + end.signal : end.status), started, options);
        }
    }  // the speaker closes, the terminal is given back and the last picture printed
    if (not_kept) {
        std::fprintf(stderr, "pallerokamu: the game's record was not kept: %s\n", not_kept->c_str());
        if (options.record_to && end.status == 0 && end.signal == 0) {
            end.status = not_a_terminal_status;  // the record asked for is missing
        }
    }
    if (end.parting) {
        std::fprintf(stderr, "pallerokamu: %s\n", end.parting->line().c_str());
    }
    if (end.internal_error) {
        // What a library said, which may quote a path (a filesystem_error's).
        std::fprintf(stderr, "pallerokamu: internal error: %s\n",
                     shown_text(*end.internal_error, shown_path_bytes).c_str());
        return end.status;
    }
    if (end.signal != 0) {
        die_of(end.signal);
    }
    return end.status;
}

}  // namespace terminal
