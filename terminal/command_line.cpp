// The options of the game's command.
#include "terminal/command_line.hpp"

#include "terminal/shown_text.hpp"

namespace terminal {

namespace {
// clang-format off
constexpr std::string_view help =
    "Usage: pallerokamu [--mute]\n"
    "       pallerokamu --help | -h | --version\n"
    "\n"
    "A virtual-pet game in Finnish for the PC colour text console. Each turn shows the\n"
    "creature's weight and a scene of it; a key pressed during the scene opens the menu\n"
    "of five meals after it, and that key is the first choice.\n"
    "\n"
    "Options:\n"
    "  --mute     play without sound; the game is otherwise the same\n"
    "  -h, --help show this help and exit\n"
    "  --version  show the name and version and exit\n"
    "\n"
    "Keys:\n"
    "  1-5        choose a meal in the menu (any other key beeps)\n"
    "  Enter      end a line: after the splash, your name for the list, the list itself\n"
    "  Backspace  rub out the last character of a line\n"
    "  Ctrl-C     Ctrl-Break: the game ends at its next output or key read\n"
    "  Ctrl-Z     suspend; the picture comes back whole on return\n"
    "\n"
    "The high-score list is the file enkka.dat in the folder where the game starts.\n"
    "The pallerokamu command keeps the player's own copy in\n"
    "$XDG_DATA_HOME/pallerokamu/enkka.dat (or ~/.local/share/pallerokamu/enkka.dat),\n"
    "made from the shipped list the first time. The terminal must be at least 80x20.\n";
// clang-format on
}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine line;
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            line.action = CommandLine::Action::help;
        } else if (argument == "--version") {
            if (line.action != CommandLine::Action::help) {
                line.action = CommandLine::Action::version;
            }
        } else if (argument == "--mute") {
            line.mute = true;
        } else {
            // The first wrong argument is the one named, whatever comes with it.
            const std::string what = argument.starts_with("-") ? "unknown option" : "unexpected argument";
            return {CommandLine::Action::refuse, false,
                    "pallerokamu: " + what + " '" + shown_text(argument) + "' (try 'pallerokamu --help')\n"};
        }
    }
    return line;
}

std::string_view help_text() { return help; }

std::string version_text() { return std::string("pallerokamu ") + PALLEROKAMU_VERSION + "\n"; }

}  // namespace terminal
