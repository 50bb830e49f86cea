// The command line: what each set of arguments asks for.
#include "terminal/session/command_line.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/meals.hpp"
#include "terminal/screen/layout.hpp"

namespace terminal {
namespace {

using Action = CommandLine::Action;

// Each row goes through the whole parser, so the action, the mute flag and the exact complaint are
// pinned together. Help wins over version in either order, but a refusal beats help: '--help'
// followed by '-x' is refused. With two wrong arguments the complaint names the first, so
// 'enkka.dat' is reported and '--bogus' is not.
TEST(CommandLine, EachSetOfArgumentsAsksForOneThing) {
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        bool mute;
        std::string_view complaint;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{},                          Action::play,    false, ""},
        {{"--mute"},                  Action::play,    true,  ""},
        {{"--mute", "--mute"},        Action::play,    true,  ""},
        {{"--help"},                  Action::help,    false, ""},
        {{"--version"},               Action::version, false, ""},
        {{"--version", "--help"},     Action::help,    false, ""},
        {{"--help", "--version"},     Action::help,    false, ""},
        {{"--mute", "--version"},     Action::version, true,  ""},
        {{"--helpp"},                 Action::refuse,  false, "pallerokamu: unknown option '--helpp' (try 'pallerokamu --help')\n"},
        {{"-h"},                      Action::help,    false, ""},
        {{"-h", "--version"},         Action::help,    false, ""},
        {{"-hh"},                     Action::refuse,  false, "pallerokamu: unknown option '-hh' (try 'pallerokamu --help')\n"},
        {{"--help", "-x"},            Action::refuse,  false, "pallerokamu: unknown option '-x' (try 'pallerokamu --help')\n"},
        {{"enkka.dat", "--bogus"},    Action::refuse,  false, "pallerokamu: unexpected argument 'enkka.dat' (try 'pallerokamu --help')\n"},
        {{""},                        Action::refuse,  false, "pallerokamu: unexpected argument '' (try 'pallerokamu --help')\n"},
        {{"--\x1b]0;x\a"},            Action::refuse,  false, "pallerokamu: unknown option '--\\x1b]0;x\\x07' (try 'pallerokamu --help')\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.arguments);
        // front() on an empty vector is undefined, so the row without arguments gets its label by
        // hand.
        const std::string what = c.arguments.empty() ? "no arguments" : std::string(c.arguments.front());
        EXPECT_EQ(line.action, c.action) << what;
        EXPECT_EQ(line.mute, c.mute) << what;
        // The whole text is compared, final newline included. In the row with the control bytes,
        // ESC must come back as the four characters \x1b and BEL as \x07, so that the message
        // carries no raw control byte to the terminal.
        EXPECT_EQ(line.complaint, c.complaint) << what;
    }
}

// The file name may be the next argument or follow an equals sign, and the last --list wins: 'a'
// then 'b' gives 'b'. An absent name and an empty one get the same complaint. '--listx' is an
// unknown option, not --list with a name stuck to it.
TEST(CommandLine, ListNamesAFileOfThePlayersOwnAndWantsOne) {
    struct Case {
        std::vector<std::string_view> arguments;
        // Empty means that no list was chosen, which the refused rows expect as well.
        std::optional<std::string> list;
        std::string_view complaint;
    };
    const std::string_view needs =
        "pallerokamu: option '--list' needs a file name (try 'pallerokamu --help')\n";
    const Case cases[] = {
        {{"--list", "/srv/club/enkka.dat"}, "/srv/club/enkka.dat", ""},
        {{"--list=oma.dat", "--mute"}, "oma.dat", ""},
        {{"--list", "a", "--list", "b"}, "b", ""},
        {{"--list", "--mute"}, "--mute", ""},  // the next argument is the file, whatever it is
        {{"--list"}, {}, needs},
        {{"--list="}, {}, needs},
        {{"--list", ""}, {}, needs},
        {{"--listx"}, {}, "pallerokamu: unknown option '--listx' (try 'pallerokamu --help')\n"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.arguments);
        // No row here has an empty argument list, so front() needs no guard as it does in the
        // first test.
        SCOPED_TRACE(std::string(c.arguments.front()));
        EXPECT_EQ(line.list, c.list);
        EXPECT_EQ(line.complaint, c.complaint);
        // The action follows from the complaint: a row without one must play, a row with one must
        // be refused.
        EXPECT_EQ(line.action, c.complaint.empty() ? Action::play : Action::refuse);
    }
}

// A value is taken even when it looks like an option, as '-x' is after --replay. For the speed
// both ends are pinned: 1 and 100 pass, 0 and 101 do not, and '2x' is refused although it starts
// with a digit. The last two rows hold options that are well formed alone but wrong in their
// company.
TEST(CommandLine, ARecordAndAReplayTakeTheirFileAndTheSpeedAWholeNumber) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view record_to, replay_from;
        // A row without --speed expects 1, the speed the parser leaves when none is given.
        int speed;
        std::string_view complaint;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {{"--record", "a.record"},                    "a.record", "",   1,   ""},
        {{"--replay", "-x", "--speed", "100"},        "",         "-x", 100, ""},
        {{"--mute", "--replay", "r", "--speed", "1"}, "",         "r",  1,   ""},
        {{"--record"},                                "", "", 1, "pallerokamu: option '--record' needs a value (try 'pallerokamu --help')\n"},
        {{"--replay", ""},                            "", "", 1, "pallerokamu: option '--replay' needs a value (try 'pallerokamu --help')\n"},
        {{"--replay", "r", "--speed", "0"},           "", "", 1, "pallerokamu: --speed takes a whole number from 1 to 100, not '0' (try 'pallerokamu --help')\n"},
        {{"--replay", "r", "--speed", "2x"},          "", "", 1, "pallerokamu: --speed takes a whole number from 1 to 100, not '2x' (try 'pallerokamu --help')\n"},
        {{"--replay", "r", "--speed", "101"},         "", "", 1, "pallerokamu: --speed takes a whole number from 1 to 100, not '101' (try 'pallerokamu --help')\n"},
        {{"--speed", "2"},                            "", "", 1, "pallerokamu: --speed is the speed of a replay: it goes with --replay (try 'pallerokamu --help')\n"},
        {{"--replay", "r", "--record", "w"},          "", "", 1, "pallerokamu: a replay is not recorded again: --record and --replay do not go together (try 'pallerokamu --help')\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(c.arguments);
        // The first and last arguments tell the rows apart, since many of them start with
        // --replay; a row of one argument shows it twice.
        const std::string what = std::string(c.arguments.front()) + " " + std::string(c.arguments.back());
        EXPECT_EQ(line.action, c.complaint.empty() ? Action::play : Action::refuse) << what;
        EXPECT_EQ(line.complaint, c.complaint) << what;
        // After a refusal only the action and the complaint count, so the files and the speed are
        // compared for accepted lines alone.
        if (c.complaint.empty()) {
            EXPECT_EQ(line.record_to, c.record_to) << what;
            EXPECT_EQ(line.replay_from, c.replay_from) << what;
            EXPECT_EQ(line.speed, c.speed) << what;
        }
    }
}

// Taken from the meal table, so that a meal added there moves the expectations below with it.
const int table_meals = static_cast<int>(core::meals.size());

// Reads the file in one go with its line ends kept. A file that cannot be opened gives an empty
// string, which for the man page shows up as a missing meals section.
std::string file_text(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CommandLine, HelpTellsTheOptionsTheKeysAndWhereTheListIsKept) {
    const std::string help = help_text(table_meals);
    for (const std::string_view needed :
         {"Usage: pallerokamu", "--mute", "--help", "-h", "--version", "Ctrl-C", "Ctrl-Z", "choose a meal",
          "enkka.dat", "~/.local/share/pallerokamu/enkka.dat", "--list FILE", "PALLEROKAMU_LIST",
          "/var/games/pallerokamu/enkka.dat", "--record FILE", "--replay FILE", "--speed N", "--where",
          "~/.local/share/pallerokamu/records"}) {
        // Only fragments are looked for, so the wording and the order around them may change
        // freely.
        EXPECT_NE(help.find(needed), std::string_view::npos) << needed;
    }
    EXPECT_EQ(help.back(), '\n');
    // The number comes from the layout's own constant, so the help cannot promise another size
    // than the screen code accepts. The full stop ends the number: a least of 20 would not match
    // '80x200.'.
    EXPECT_NE(help.find("at least 80x" + std::to_string(least_rows) + "."), std::string_view::npos)
        << "the least terminal that shows every picture";
    EXPECT_TRUE(version_text().starts_with("pallerokamu ")) << version_text();
}

// --where asks where the files are, and whether the rest of the line plays a game; a wrong
// argument is refused as ever, and a second --where (the player's own) plays nothing.
TEST(CommandLine, WhereTellsWhetherTheRestPlays) {
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        // Has a meaning only under --where: the plain '--mute' row plays a game, yet expects false
        // here.
        bool plays;
    };
    const std::vector<Case> cases = {
        {{"--where"}, Action::where, true},
        {{"--where", "--mute", "--list", "x"}, Action::where, true},
        {{"--mute", "--where", "--replay", "r", "--speed", "2"}, Action::where, true},
        {{"--where", "--help"}, Action::where, false},
        {{"--where", "--version"}, Action::where, false},
        {{"--where", "--where"}, Action::where, false},
        {{"--where", "--bogus"}, Action::refuse, false},
        {{"--where", "--record"}, Action::refuse, false},
        {{"--mute"}, Action::play, false},
    };
    for (const Case& c : cases) {
        // The label is the whole line, because most rows share the same first argument.
        std::string what;
        for (const std::string_view argument : c.arguments) {
            what += std::string(argument) + " ";
        }
        const CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.action, c.action) << what;
        EXPECT_EQ(line.plays, c.plays) << what;
    }
}

// The menu's keys in --help follow the meal table, lined up with the other keys' words.
TEST(CommandLine, HelpOffersOneKeyForEachMeal) {
    struct Case {
        int meals;
        // Empty for the row of the real table, whose expected start is built in the loop.
        std::string_view line;
    };
    const std::vector<Case> cases = {
        {table_meals, ""},
        {5, "  1-5        choose a meal in the menu (any other key beeps)\n"},
        {6, "  1-6        choose a meal in the menu (any other key beeps)\n"},
        {12, "  1-12       choose a meal in the menu (any other key beeps)\n"},
    };
    for (const Case& c : cases) {
        const std::string help = help_text(c.meals);
        // For the real table only '  1-N' is checked. The fixed rows also pin the padding: '1-5'
        // is followed by eight blanks and '1-12' by seven, so the words start after 13 characters
        // either way, as they do for Enter.
        const std::string line = c.line.empty() ? "  1-" + std::to_string(table_meals) : std::string(c.line);
        // The heading in the searched text makes the meals' line the first one under it.
        EXPECT_NE(help.find("Keys:\n" + line), std::string::npos) << c.meals << " meals:\n" << help;
        EXPECT_NE(help.find("\n  Enter      end a line"), std::string::npos) << c.meals;
    }
}

// A meal added to the table shows in the man page's list of meals, and no player's page keeps a
// count of the meals or a range of their keys by hand.
TEST(CommandLine, TheDocsNameTheMealsOfTheTableAndCountNoneByHand) {
    const std::string man = file_text(PALLEROKAMU_MAN_PAGE);
    const auto from = man.find(".SS The meals");
    ASSERT_NE(from, std::string::npos);
    // The search starts one past the heading found, or it would find that same heading again. If
    // no other '.SS ' follows, find gives npos, and substr cuts the huge count down to the rest of
    // the page.
    const std::string section = man.substr(from, man.find(".SS ", from + 1) - from);
    for (int number = 1; number <= table_meals; ++number) {
        std::string_view name = core::meals[number - 1].menu_line;
        // Cuts the key's number, dots and blanks off the front, and the next line cuts the padding
        // behind: a menu line ' 1. Soup  ' would leave 'Soup'. A line of nothing else would make
        // substr throw.
        name = name.substr(name.find_first_not_of(" 0123456789."));
        name = name.substr(0, name.find_last_not_of(' ') + 1);
        // The line end belongs to the match, so a name that is only the start of a longer one in
        // the page does not pass.
        EXPECT_NE(section.find(".B " + std::to_string(number) + " " + std::string(name) + "\n"),
                  std::string::npos)
            << name;
    }
    // The page must not list one meal too many: with five in the table, '.B 6 ' has to be absent.
    EXPECT_EQ(section.find(".B " + std::to_string(table_meals + 1) + " "), std::string::npos);

    // Finds ranges from 1, such as '1-5' or '1 to 5', and counts in words such as 'five meals', in
    // either case of letters.
    const std::regex counted(
        R"(\b1 ?(-|to) ?[0-9]+\b|\b(two|three|four|five|six|seven|eight|nine|ten) meals\b)",
        std::regex::icase);
    // Limits the pattern above to lines about the meals, so that other ranges from 1 may stand
    // elsewhere.
    const std::regex of_the_menu("meal|menu|choice", std::regex::icase);
    // Needs no word about meals on the line, as a key entry like '.BR 1 to 5' may have none; it is
    // tried on each line.
    const std::regex key_range(R"(^\.[BIR]+ .*\b1\b.*\b(to|-)\b.*\b[0-9]+\b)");  // the man page's key list
    for (const char* path : {PALLEROKAMU_MAN_PAGE, PALLEROKAMU_README, PALLEROKAMU_QUIRKS}) {
        std::istringstream text(file_text(path));
        // Counted from 1, so a failure reads as path and line number.
        int number = 0;
        for (std::string line; std::getline(text, line);) {
            ++number;
            if (std::regex_search(line, of_the_menu)) {
                EXPECT_FALSE(std::regex_search(line, counted)) << path << ":" << number << ": " << line;
            }
            EXPECT_FALSE(std::regex_search(line, key_range)) << path << ":" << number << ": " << line;
        }
    }
}

}  // namespace
}  // namespace terminal
