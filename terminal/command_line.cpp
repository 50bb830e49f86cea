// The options of the game's command.
#include "terminal/command_line.hpp"

#include "terminal/shown_text.hpp"

namespace terminal {

namespace {
// clang-format off
constexpr std::string_view help =
    "Usage: pallerokamu [--mute] [--list FILE]\n"
    "       pallerokamu --help | -h | --version\n"
    "\n"
    "A virtual-pet game in Finnish for the PC colour text console. Each turn shows the\n"
    "creature's weight and a scene of it; a key pressed during the scene opens the menu\n"
    "of five meals after it, and that key is the first choice.\n"
    "\n"
    "Options:\n"
    "  --mute     play without sound; the game is otherwise the same\n"
    "  --list FILE  keep the high-score list in FILE, a list of your own\n"
    "             (also PALLEROKAMU_LIST=FILE in the environment)\n"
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
    "The high-score list: installed, one list for the whole machine,\n"
    "/var/games/pallerokamu/enkka.dat, shared by every player. From the source tree\n"
    "(where the game is not setgid), the player's own list\n"
    "$XDG_DATA_HOME/pallerokamu/enkka.dat (or ~/.local/share/pallerokamu/enkka.dat),\n"
    "which the pallerokamu command makes from the shipped list the first time.\n"
    "The terminal must be at least 80x20.\n";
// clang-format on
}  // namespace

// Reads the arguments from left to right into one CommandLine, and a wrong one returns at once. So
// a refusal beats a help or version request before it: "--help --bogus" is refused.
CommandLine parse_command_line(std::span<const std::string_view> arguments) {
    CommandLine line;
    constexpr std::string_view list_option = "--list";
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (*argument == "--help" || *argument == "-h") {
            line.action = CommandLine::Action::help;
        } else if (*argument == "--version") {
            // Help wins over version in either order: "--version --help" is overwritten by the
            // branch above, and "--help --version" keeps help through this test.
            if (line.action != CommandLine::Action::help) {
                line.action = CommandLine::Action::version;
            }
        } else if (*argument == "--mute") {
            // The end is tested before argument[1] is read, so a last "--list" never looks past
            // the arguments.
            line.mute = true;
        } else if (*argument == list_option && argument + 1 != arguments.end() && !argument[1].empty()) {
            // The step onto the name keeps the loop from reading it as an option: "--list --mute"
            // names a file "--mute" and leaves the sound on. A later --list replaces an earlier
            // one.
            line.list = std::string(*++argument);
        } else if (argument->starts_with("--list=") && argument->size() > list_option.size() + 1) {
            // The name starts after the "=", at 6 + 1 = 7: "--list=a" has 8 characters and gives
            // "a", while "--list=" has just 7 and is refused below.
            line.list = std::string(argument->substr(list_option.size() + 1));
        } else {
            // The first wrong argument is the one named, whatever comes with it.
            const std::string what = argument->starts_with("-") ? "unknown option" : "unexpected argument";
            // A "--list" that is last or followed by an empty argument gets here too. "--lists"
            // does not, being an unknown option.
            const std::string complaint = *argument == list_option || argument->starts_with("--list=")
                                              ? "option '--list' needs a file name"
                                              : what + " '" + shown_text(*argument) + "'";
            // Built afresh, so nothing gathered from earlier arguments goes with a refusal.
            return {CommandLine::Action::refuse,
                    false,
                    "pallerokamu: " + complaint + " (try 'pallerokamu --help')\n",
                    {}};
        }
    }
    return line;
}

// The view is of a constant, so it stays valid for the whole run.
std::string_view help_text() { return help; }

std::string version_text() { return std::string("pallerokamu ") + PALLEROKAMU_VERSION + "\n"; }

}  // namespace terminal
