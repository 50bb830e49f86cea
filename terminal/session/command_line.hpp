// The command line, in the GNU manner: --help (or -h), --version, --where, --mute, --list FILE, --record
// FILE, --replay FILE and --speed N; anything else is refused before anything is drawn. Pure: the
// caller prints and exits.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

struct CommandLine {
    enum class Action {
        play,     // the game, as started without arguments
        help,     // help_text() on standard output, status 0
        version,  // version_text() on standard output, status 0
        where,    // --where: where the files are (terminal_main.hpp), status 0
        refuse,   // `complaint` on standard error, status 2
    };
    Action action = Action::play;
    bool mute = false;                // play without sound
    bool plays = false;               // for Action::where: the rest of the line plays a game
    std::string complaint;            // one line, for Action::refuse
    std::optional<std::string> list;  // --list FILE or --list=FILE: the player's own high-score list
    std::string record_to;            // --record: a file for the game's record as well
    std::string replay_from;          // --replay: the record to show instead of a game
    int speed = 1;                    // --speed: how much faster the replay runs

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

inline constexpr int refused_status = 2;

// The arguments after the program's name.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The usage, the keys (the menu's are 1 to `meals`, one per line of the meal table) and where the
// high-score file lives.
std::string help_text(int meals);
// "pallerokamu " and the version, with a line end.
std::string version_text();

}  // namespace terminal
