// The options of the game's command.
#include "terminal/session/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "terminal/screen/shown_text.hpp"

namespace terminal {

namespace {
// clang-format off
constexpr std::string_view help_before_keys =
    "Usage: pallerokamu [--mute] [--list FILE] [--record FILE]\n"
    "       pallerokamu [--mute] [--list FILE] --replay FILE [--speed N]\n"
    "       pallerokamu --help | -h | --version | --where\n"
    "\n"
    "A virtual-pet game in Finnish for the PC colour text console. Each turn shows the\n"
    "creature's weight and a scene of it; a key pressed during the scene opens the menu\n"
    "of meals after it, and that key is the first choice.\n"
    "\n"
    "Options:\n"
    "  --mute     play without sound; the game is otherwise the same\n"
    "  --list FILE  keep the high-score list in FILE, a list of your own\n"
    "             (also PALLEROKAMU_LIST=FILE in the environment)\n"
    "  --record FILE  write the game's record into FILE as well\n"
    "  --replay FILE  show the recorded game in FILE as it was played; your keys are\n"
    "             ignored but Ctrl-C, which ends it, and the list is never written;\n"
    "             where the game parts from the record it stops, says so, status 65\n"
    "  --speed N  show the replay N times faster (1 to 100)\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the name and version and exit\n"
    "  --where    show the folder of your own list and records (and the list that the\n"
    "             other arguments play with, where it is your own) and exit\n"
    "\n"
    "Keys:\n";
// The menu's keys come between, one per meal.
constexpr std::string_view help_after_keys =
    "  Enter      end a line: after the splash, your name for the list, the list itself\n"
    "  Backspace  rub out the last character of a line\n"
    "  Ctrl-C     Ctrl-Break: the game ends at its next output or key read\n"
    "  Ctrl-Z     suspend; the picture comes back whole on return\n"
    "\n"
    "The high-score list: installed, one list for the whole machine,\n"
    "/var/games/pallerokamu/enkka.dat, shared by every player. From the source tree\n"
    "(where the game is not setgid), the player's own list\n"
    "$XDG_DATA_HOME/pallerokamu/enkka.dat (or ~/.local/share/pallerokamu/enkka.dat),\n"
    "which the pallerokamu command makes from the shipped list the first time.\n"
    "The records of the last 20 games are kept in $XDG_DATA_HOME/pallerokamu/records\n"
    "(or ~/.local/share/pallerokamu/records). The terminal must be at least 80x20.\n";
// clang-format on

// The refusal of the first wrong argument.
CommandLine refused(std::string_view what) {
    // Starts from a fresh CommandLine, so whatever was parsed before the wrong argument (a list,
    // --mute) is dropped, and the caller gets only the action and the complaint.
    CommandLine line;
    line.action = CommandLine::Action::refuse;
    line.complaint = "pallerokamu: " + std::string(what) + " (try 'pallerokamu --help')\n";
    return line;
}

// The parser's upper bound. The refusal of a bad --speed and the help text both spell 100 out by
// hand, so a change here must be made there too.
constexpr int fastest_replay = 100;
// Serves both forms of the option: compared whole for "--list FILE", and by its length for
// "--list=FILE", where the value begins at 6 + 1 = 7.
constexpr std::string_view list_option = "--list";

// The value of an option that takes one: the next argument.
std::optional<std::string_view> value_of(std::span<const std::string_view> arguments, std::size_t& at) {
    // On success `at` is left on the value, so the caller's loop steps past it and does not read
    // it as an option. The value is taken whatever it looks like: "--list --mute" names a file
    // "--mute". After the last argument there is none, and `at` stays put.
    if (at + 1 >= arguments.size()) {
        return std::nullopt;
    }
    return arguments[++at];
}

// The command line as if --where were not on it; `wheres` counts how often it is.
CommandLine parse_without_where(std::span<const std::string_view> arguments, int& wheres) {
    // One pass from left to right: a repeated option overwrites its earlier value, and the first
    // wrong argument returns at once. Rules between options wait until after the loop, so their
    // order on the line does not matter.
    CommandLine line;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        // Only --list has a form with "="; "--record=x" falls through to the unknown options.
        if (argument.starts_with("--list=")) {
            if (argument.size() == list_option.size() + 1) {
                return refused("option '--list' needs a file name");
            }
            line.list = std::string(argument.substr(list_option.size() + 1));
            continue;
        }
        if (argument == list_option || argument == "--record" || argument == "--replay" ||
            argument == "--speed") {
            const auto value = value_of(arguments, at);
            // An empty value is refused like a missing one, since an empty record_to or
            // replay_from means that the option was not given.
            if (!value || value->empty()) {
                return refused("option '" + std::string(argument) + "' needs " +
                               (argument == list_option ? "a file name" : "a value"));
            }
            if (argument == list_option) {
                line.list = std::string(*value);
            } else if (argument == "--record") {
                line.record_to = *value;
            } else if (argument == "--replay") {
                line.replay_from = *value;
            } else {
                int speed = 0;
                const auto [end, error] =
                    std::from_chars(value->data(), value->data() + value->size(), speed);
                // The whole value must be the number: "2x" and "1.5" stop before the end, "0",
                // "-3" and "101" are out of range, and a number too big for an int comes back as
                // an error.
                if (error != std::errc{} || end != value->data() + value->size() || speed < 1 ||
                    speed > fastest_replay) {
                    return refused("--speed takes a whole number from 1 to 100, not '" + shown_text(*value) +
                                   "'");
                }
                line.speed = speed;
            }
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::help;
        } else if (argument == "--version") {
            // Help wins over the version in either order: a later --help overwrites the version,
            // and a later --version is held back here.
            if (line.action != CommandLine::Action::help) {
                line.action = CommandLine::Action::version;
            }
        } else if (argument == "--where") {
            // Counted and not made the action, because the caller treats one --where and two
            // differently, and the checks below must still see the line as a game's.
            ++wheres;
        } else if (argument == "--mute") {
            line.mute = true;
        } else {
            // The first wrong argument is the one named, whatever comes with it.
            const std::string what = argument.starts_with("-") ? "unknown option" : "unexpected argument";
            return refused(what + " '" + shown_text(argument) + "'");
        }
    }
    // Help and version skip this check and the next, so "--help --record a --replay b" still shows
    // the help.
    if (line.action == CommandLine::Action::play && !line.replay_from.empty() && !line.record_to.empty()) {
        return refused("a replay is not recorded again: --record and --replay do not go together");
    }
    // The default of 1 stands for no --speed, so "--speed 1" passes without --replay.
    if (line.action == CommandLine::Action::play && line.replay_from.empty() && line.speed != 1) {
        return refused("--speed is the speed of a replay: it goes with --replay");
    }
    return line;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    int wheres = 0;
    CommandLine line = parse_without_where(arguments, wheres);
    // A refusal outranks --where, so a wrong argument is still complained of.
    if (wheres > 0 && line.action != CommandLine::Action::refuse) {
        // The launcher asks with --where before the player's arguments, which may ask it again:
        // then they play nothing.
        line.plays = wheres == 1 && line.action == CommandLine::Action::play;
        // Set only after `plays`, which depends on the action that the rest of the line asked for.
        line.action = CommandLine::Action::where;
    }
    return line;
}

std::string help_text(int meals) {
    std::string keys = "1-" + std::to_string(meals);
    // Pads to the 11 columns of the other keys' names: "1-9" gains eight spaces. The size plus one
    // keeps a space before the description even where the range is longer than that.
    keys.resize(std::max<std::size_t>(keys.size() + 1, 11), ' ');
    return std::string(help_before_keys) + "  " + keys + "choose a meal in the menu (any other key beeps)\n" +
           std::string(help_after_keys);
}

std::string version_text() { return std::string("pallerokamu ") + PALLEROKAMU_VERSION + "\n"; }

}  // namespace terminal
