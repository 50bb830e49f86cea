// The end of the game: the entry above 200 kg, the list from the head of "enkka.dat", the final
// Enter and the missing file.
#include "core/game_end.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core_sim.hpp"
#include "game/game_state.hpp"
#include "sim/screen_compare.hpp"

namespace core {
namespace {

using console::operator""_cp;
using testing::list_header;
using testing::trimmed_rows;

// Carries out by value what the tests check, because the simulator itself is local to end_with and
// is gone when that returns.
struct Ended {
    sim::SimRun run;
    game::GameState state;
    sim::SimMs at_ms;
    std::optional<std::string> file;  // the high-score file at the end, if there is one
};

// The game ends as the turn loop ends it: the message on row 1 of a cleared 80-column screen,
// then end_game. `typed` is typed at once; `file` is the high-score file, none when missing.
Ended end_with(std::int16_t weight, std::string_view typed, const std::optional<std::string>& file) {
    sim::Sim sim;
    if (file) {
        // With no file argument nothing is put, so the run meets a missing file rather than an
        // empty one; an empty string still creates a file.
        sim.files().put("enkka.dat", *file);
    }
    // All keys are due at time 0, before the game asks for anything, so each read takes the next
    // one in order: in "ABC\r\r" the first Enter ends the name and the second ends the final line.
    sim.keys_at(0, typed);
    game::GameState state;
    state.weight = weight;
    // The message and its line end leave the cursor on row 2, which is where end_game starts
    // writing; the row numbers in the tests count from there.
    auto run = sim::run_on_sim(sim, [&](console::Console& con) {
        con.set_text_mode(80);
        con.clear_screen();
        con.write_text("Aikasi loppu äjjä!"_cp);
        con.write_line();
        end_game(con, state);
    });
    // Presence is asked after the run, so a file that the game created itself would show up too.
    // Contents are read only when the file is there.
    const bool kept = sim.files().has("enkka.dat");
    return {run, state, sim.now_ms(), kept ? std::optional(sim.files().contents()) : std::nullopt};
}

// Every line gets a line feed, the last one too, so a blank row must be given as "" to count:
// {"E", ""} becomes "E\n\n".
std::string rows(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (const std::string_view line : lines) {
        out += std::string(line) + "\n";
    }
    return out;
}

struct EntryCase {
    const char* what;
    // Sixteen bits signed, so 32767 in the cases is the largest weight the type can hold.
    std::int16_t weight;
    // Above 200 kg this needs two Enters, one for the name and one for the final line. At 200 or
    // below no name is asked, so "ABC\r" is echoed on the final line, row 6.
    std::string typed;
    std::string file_after;  // after the header line
    std::string screen;      // rows 1 to 8
};

TEST(HighScoreEntry, OnlyAWeightOverTwoHundredIsEnteredAsTheNameWasTyped) {
    const std::vector<EntryCase> cases = {
        {"200 kg is not enough", 200, "ABC\r",  //
         "", rows({"Aikasi loppu äjjä!", "E", "", "", "", "ABC", "", ""})},
        {"no sign on the list for a negative weight either", -7, "\r",  //
         "", rows({"Aikasi loppu äjjä!", "E", "", "", "", "", "", ""})},
        {"201 kg", 201, "ABC\r\r",  //
         "ABC Painolla 201\r\n",
         rows({"Aikasi loppu äjjä!", " Pääsit TOP äärettömään listaan jätkä!", " Annahan nimes!: ABC", "E",
               "ABC Painolla 201", "", "", ""})},
        {"the heaviest creature", 32767, "Iso\r\r",  //
         "Iso Painolla 32767\r\n",
         rows({"Aikasi loppu äjjä!", " Pääsit TOP äärettömään listaan jätkä!", " Annahan nimes!: Iso", "E",
               "Iso Painolla 32767", "", "", ""})},
        {"an empty name", 201, "\r\r",  //
         " Painolla 201\r\n",
         rows({"Aikasi loppu äjjä!", " Pääsit TOP äärettömään listaan jätkä!", " Annahan nimes!:", "E",
               " Painolla 201", "", "", ""})},
        {"fourteen letters on the screen, ten in the file", 250, "ABCDEFGHIJKLMN\r\r",  //
         "ABCDEFGHIJ Painolla 250\r\n",
         rows({"Aikasi loppu äjjä!", " Pääsit TOP äärettömään listaan jätkä!",
               " Annahan nimes!: ABCDEFGHIJKLMN", "E", "ABCDEFGHIJ Painolla 250", "", "", ""})},
        {"line editing of the name", 300, "Pallx\bero\r\r",  //
         "Pallero Painolla 300\r\n",
         rows({"Aikasi loppu äjjä!", " Pääsit TOP äärettömään listaan jätkä!", " Annahan nimes!: Pallero",
               "E", "Pallero Painolla 300", "", "", ""})},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = end_with(c.weight, c.typed, list_header);
        EXPECT_EQ(ended.run.status, 0);
        // Comparing the whole file proves that the old header is kept and the entry is added after
        // it; a file that had vanished would fail here as well.
        EXPECT_EQ(ended.file, list_header + c.file_after);
        EXPECT_EQ(trimmed_rows(ended.run.screen, 1, 8), c.screen);
        // The first character read from the file ends up in last_key, replacing any earlier key,
        // and is the same letter that the list shows on its first row.
        EXPECT_EQ(ended.state.last_key, 'E');
        // The name is whatever stands before " Painolla " in the expected entry: ten letters for
        // the fourteen typed, and an empty string when the entry starts with that text.
        if (c.weight > 200) {
            EXPECT_EQ(ended.state.player_name, c.file_after.substr(0, c.file_after.find(" Painolla ")));
        }
        // Blank cells are checked too, across all 80 columns. ASSERT leaves the test at the first
        // wrong cell instead of reporting up to 640 of them.
        for (int row = 1; row <= 8; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_TRUE(sim::same_colours(ended.run.screen.cell(column, row).attribute,
                                              console::normal_attribute));
            }
        }
    }
}

struct ListCase {
    const char* what;
    std::string file;
    std::int16_t weight;
    // One Enter at 150 kg, but "NAME\r\r" at 201 kg, where the name is read first.
    std::string typed;   // the name, if any, and the final Enter
    std::string screen;  // the rows of the list, after the end message (and the entry's two rows)
};

TEST(HighScoreList, TheFirstCharacterOfTheFileAndItsLinesTwoToFour) {
    // A line ends at its return. With "\r\nA\r\nB\r\n" the first read takes that return, so the
    // skip to the line end runs on through A, and B is the next line shown. The end mark case
    // splits its literal because "\x1AB" would be read as one longer hex escape.
    const std::vector<ListCase> cases = {
        {"an empty file shows its end mark", "", 150, "\r", rows({"→", "", "", ""})},
        {"one line", "Enkkalista\r\n", 150, "\r", rows({"E", "", "", ""})},
        {"two lines", "Enkkalista\r\nA Painolla 300\r\n", 150, "\r", rows({"E", "A Painolla 300", "", ""})},
        {"three lines", "H\r\nA Painolla 300\r\nB Painolla 250\r\n", 150, "\r",
         rows({"H", "A Painolla 300", "B Painolla 250", ""})},
        {"four lines", "H\r\nA\r\nB\r\nC\r\n", 150, "\r", rows({"H", "A", "B", "C"})},
        {"six lines show only the head", "H\r\nA\r\nB\r\nC\r\nD\r\nE\r\n", 150, "\r",
         rows({"H", "A", "B", "C"})},
        {"an empty first line: its return, then the skip passes over line 2", "\r\nA\r\nB\r\nC\r\nD\r\n", 150,
         "\r", rows({"", "B", "C", "D"})},
        {"lines ended by line feeds alone are one line", "H\nA\nB\nC\n", 150, "\r", rows({"H", "", "", ""})},
        {"a last line without its line end", "H\r\nA", 150, "\r", rows({"H", "A", "", ""})},
        {"the end mark ends the text",
         "H\r\nA\r\n\x1A"
         "B\r\n",
         150, "\r", rows({"H", "A", "", ""})},
        {"an entry in an empty file shows only by its first letter", "", 201, "NAME\r\r",
         rows({"N", "", "", ""})},
        {"an entry after three lines is the fourth", "H\r\nA\r\nB\r\n", 201, "NAME\r\r",
         rows({"H", "A", "B", "NAME Painolla 201"})},
        {"an entry after four lines does not show", "H\r\nA\r\nB\r\nC\r\n", 201, "NAME\r\r",
         rows({"H", "A", "B", "C"})},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Ended ended = end_with(c.weight, c.typed, c.file);
        EXPECT_EQ(ended.run.status, 0);
        // The end message takes row 1, and an entry adds the greeting and the name prompt on rows
        // 2 and 3, which moves the list from row 2 to row 4.
        const int first = c.weight > 200 ? 4 : 2;
        EXPECT_EQ(trimmed_rows(ended.run.screen, first, first + 3), c.screen);
        // The list fills four rows even when lines are missing, the final line is the fifth, and
        // its Enter moves the cursor to the next row: 7 without an entry, 9 with one.
        EXPECT_EQ(ended.run.screen.cursor_row(), first + 5) << "below the echo of the final Enter";
    }
}

TEST(HighScoreList, ALineOverTwoHundredFiftyFiveCharactersShowsItsFirst255) {
    // Of the 300 letters 255 are shown, which wrap as 80 + 80 + 80 + 15 over four rows. The other
    // 45 are dropped and not carried into the next line, so NEXT follows directly.
    const Ended ended = end_with(150, "\r", "H\r\n" + std::string(300, 'a') + "\r\nNEXT\r\nLAST\r\n");
    EXPECT_EQ(trimmed_rows(ended.run.screen, 2, 9),
              rows({"H", std::string(80, 'a'), std::string(80, 'a'), std::string(80, 'a'),
                    std::string(15, 'a'), "NEXT", "LAST", ""}));
}

TEST(HighScoreList, TheGameEndsWithStatusZeroOnlyWhenEnterEndsTheFinalLine) {
    sim::Sim sim;
    sim.files().put("enkka.dat", list_header);
    // The letters arrive three seconds before Enter, so a game that ended on any key would stop
    // the clock before 4000.
    sim.keys_at(1000, "bye"_cp).key_at(4000, '\r');
    game::GameState state;
    // Here end_game runs without the end message before it, so the list starts on row 1 and the
    // typed "bye" lands on row 5.
    const auto run = sim::run_on_sim(sim, [&](console::Console& con) { end_game(con, state); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(sim.now_ms(), 4000);
    EXPECT_EQ(trimmed_rows(run.screen, 1, 6), rows({"E", "", "", "", "bye", ""}));
}

TEST(HighScoreList, AMissingFileEndsTheGameWithRuntimeErrorTwoAndWritesNothing) {
    struct MissingCase {
        std::int16_t weight;
        std::string typed;
        // The report comes where the list would have started: row 4 after the greeting and the
        // name, row 2 without them.
        int report_row;
    };
    for (const MissingCase& c : {MissingCase{201, "NAME\r", 4}, MissingCase{200, "", 2}}) {
        SCOPED_TRACE(c.weight);
        const Ended ended = end_with(c.weight, c.typed, std::nullopt);  // no final Enter: none is awaited
        // The exit status is the number of the runtime error, the 002 in the report.
        EXPECT_EQ(ended.run.status, 2);
        EXPECT_TRUE(testing::row_text(ended.run.screen, c.report_row).starts_with("Runtime error 002 at "))
            << testing::row_text(ended.run.screen, c.report_row);
        // Only the start and the full stop are compared, which leaves the text after "at" open.
        EXPECT_TRUE(testing::row_text(ended.run.screen, c.report_row).ends_with("."));
        EXPECT_FALSE(ended.file) << "the game never creates the file";
        // The name is still on the screen, so it was asked for and read before the missing file
        // stopped the game.
        if (c.weight > 200) {
            EXPECT_EQ(testing::row_text(ended.run.screen, 3), " Annahan nimes!: NAME");
        }
    }
}

}  // namespace
}  // namespace core
