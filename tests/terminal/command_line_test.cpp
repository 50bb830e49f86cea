// The command line: what each set of arguments asks for.
#include "terminal/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/layout.hpp"

namespace terminal {
namespace {

using Action = CommandLine::Action;

// Help wins over version in either order, while an argument that is not known refuses the whole
// line even after --help. With several bad arguments the first is named: 'enkka.dat' comes before
// '--bogus', so the complaint is about the file. --mute is kept beside another action and may be
// repeated.
TEST(CommandLine, EachSetOfArgumentsAsksForOneThing) {
    struct Case {
        std::vector<std::string_view> arguments;
        Action action;
        bool mute;
        // The whole text is compared, from the program's name to the newline, and is empty when
        // the arguments are accepted. Control bytes in a refused argument must come out as visible
        // text: ESC as the four characters \x1b and BEL as \x07, so a complaint cannot drive the
        // terminal it is printed on.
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
        // front() of an empty vector is undefined, so the row without arguments needs a label of
        // its own.
        const std::string what = c.arguments.empty() ? "no arguments" : std::string(c.arguments.front());
        EXPECT_EQ(line.action, c.action) << what;
        EXPECT_EQ(line.mute, c.mute) << what;
        EXPECT_EQ(line.complaint, c.complaint) << what;
    }
}

// The file is the next argument or the text after '=', and the last --list wins: "a" then "b"
// gives "b". An empty name is refused just like a missing one, in all three spellings.
TEST(CommandLine, ListNamesAFileOfThePlayersOwnAndWantsOne) {
    struct Case {
        std::vector<std::string_view> arguments;
        // Empty when no file was taken. The refused rows expect this too, so a complaint must not
        // leave a list behind.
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
        // Each row here has at least one argument, which front() relies on.
        SCOPED_TRACE(std::string(c.arguments.front()));
        EXPECT_EQ(line.list, c.list);
        EXPECT_EQ(line.complaint, c.complaint);
        // The table has no column for the action: a row without a complaint plays, the others
        // refuse.
        EXPECT_EQ(line.action, c.complaint.empty() ? Action::play : Action::refuse);
    }
}

// Both options take the next argument as their file even if it starts with a dash, as '-x' does
// here. The speeds 1 and 100 are accepted and 0 and 101 refused, so both ends of the range are
// held, and '2x' shows that digits followed by other text are no number.
TEST(CommandLine, ARecordAndAReplayTakeTheirFileAndTheSpeedAWholeNumber) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string_view record_to, replay_from;
        // 1 is also what a line without --speed gives, as the --record row shows.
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
        // Many rows start with --replay, so the last argument is added to tell them apart, as in
        // "--replay 2x".
        const std::string what = std::string(c.arguments.front()) + " " + std::string(c.arguments.back());
        EXPECT_EQ(line.action, c.complaint.empty() ? Action::play : Action::refuse) << what;
        EXPECT_EQ(line.complaint, c.complaint) << what;
        // A refused line is held to its action and complaint alone. The files and the speed in
        // those rows of the table are fillers that nothing compares.
        if (c.complaint.empty()) {
            EXPECT_EQ(line.record_to, c.record_to) << what;
            EXPECT_EQ(line.replay_from, c.replay_from) << what;
            EXPECT_EQ(line.speed, c.speed) << what;
        }
    }
}

TEST(CommandLine, HelpTellsTheOptionsTheKeysAndWhereTheListIsKept) {
    const std::string_view help = help_text();
    // Each piece is looked for by itself, so the order and the wording around it may change
    // freely.
    for (const std::string_view needed :
         {"Usage: pallerokamu", "--mute", "--help", "-h", "--version", "Ctrl-C", "Ctrl-Z", "choose a meal",
          "enkka.dat", "~/.local/share/pallerokamu/enkka.dat", "--list FILE", "PALLEROKAMU_LIST",
          "/var/games/pallerokamu/enkka.dat", "--record FILE", "--replay FILE", "--speed N",
          "~/.local/share/pallerokamu/records"}) {
        EXPECT_NE(help.find(needed), std::string_view::npos) << needed;
    }
    EXPECT_EQ(help.back(), '\n');
    // The number comes from least_rows, so the help must follow when the layout's limit changes.
    // The full stop belongs to the search: without it "80x20" would also be found in "80x200".
    EXPECT_NE(help.find("at least 80x" + std::to_string(least_rows) + "."), std::string_view::npos)
        << "the least terminal that shows every picture";
    // The prefix alone is fixed, so a new version number does not break the test.
    EXPECT_TRUE(version_text().starts_with("pallerokamu ")) << version_text();
}

}  // namespace
}  // namespace terminal
