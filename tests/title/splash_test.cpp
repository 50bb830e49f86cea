// The splash on the sim: the font's rules, the order and pauses of the pieces, the finished picture.
#include "title/splash.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "sim/screen_compare.hpp"
#include "sim/sim.hpp"
#include "title/logo_font.hpp"

namespace {

using console::operator""_cp;

// The splash follows the title in 40-column mode; a key from the title is waiting.
struct SplashRun {
    // The Enter queued at time 0 is there before the first piece is drawn, so every run also shows
    // that a waiting key neither shortens a pause nor changes the picture. Mode 40 is set here
    // because show() alone is what the tests time and look at.
    explicit SplashRun(sim::SimOptions options = {}) : sim(options) {
        sim.key_at(0, '\r').keep_pictures();
        con.set_text_mode(40);
    }
    void show() { title::show_splash(con); }

    // Must stay declared before con: members are built in this order, and con is handed sim and
    // its files when it is made.
    sim::Sim sim;
    console::Console con{sim, sim, sim, sim.files()};
};

// The order in which the logo comes together, with the pause after each piece, written out again
// here so that a slip in the game's own table shows.
struct Step {
    // Letter counts from 1 and row is a screen row, 5 to 9, so both are shifted before they index
    // an array. A pause of 0 means that the next piece joins this one in the same picture.
    int letter;
    int row;
    int pause_ms;
};
// Six letters of five rows, each pair once. Five entries have no pause, which leaves 25 pauses: 24
// of 500 ms and one of 300 ms, 12300 ms together.
constexpr std::array<Step, 30> drawing_order = {{
    {1, 5, 500}, {2, 5, 500}, {6, 9, 500}, {3, 6, 300}, {1, 9, 0},   {2, 9, 500}, {1, 6, 500}, {5, 9, 500},
    {2, 7, 500}, {2, 6, 500}, {2, 8, 0},   {3, 9, 500}, {3, 7, 500}, {3, 8, 500}, {3, 5, 500}, {4, 5, 500},
    {4, 7, 500}, {6, 7, 500}, {4, 9, 500}, {4, 6, 0},   {4, 8, 500}, {5, 5, 500}, {5, 7, 500}, {1, 8, 500},
    {5, 8, 500}, {5, 6, 0},   {6, 5, 500}, {1, 7, 500}, {6, 8, 500}, {6, 6, 0},
}};

// The cells of one letter's row, as characters.
std::string letter_cells(const console::Screen& screen, int letter, int row) {
    std::string cells;
    // The result is as long as the letter is wide in the font, blanks included, so a caller can
    // compare it with a string of that many spaces.
    const int first = title::logo_columns[letter - 1];
    for (int column = first; column < first + title::logo_letters[letter - 1].width(); ++column) {
        cells += static_cast<char>(screen.cell(column, row).ch);
    }
    return cells;
}

// Only characters are compared, not colours. Columns 3 to 38 run from the first letter's left edge
// to the last one's right edge: the last starts at 33 and is 6 wide.
bool blank_outside_logo(const console::Screen& screen) {
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 40; ++column) {
            const bool in_logo = row >= 5 && row <= 9 && column >= 3 && column <= 38;
            if (!in_logo && screen.cell(column, row).ch != ' ') {
                return false;
            }
        }
    }
    return true;
}

TEST(SplashFont, EveryLetterFollowsTheRulesOfTheBlockFont) {
    // Both are cast to char because the rows hold char: where char is signed these bytes are
    // negative, and a comparison with the plain numbers would never match.
    const char block = static_cast<char>(219);
    const char shade = static_cast<char>(178);
    for (std::size_t i = 0; i < title::logo_letters.size(); ++i) {
        SCOPED_TRACE("letter " + std::to_string(i + 1));
        const title::LogoLetter& letter = title::logo_letters[i];
        const std::size_t width = letter.rows[0].size();
        EXPECT_GE(width, 2u);
        EXPECT_LE(width, 8u);
        bool left_used = false;
        bool right_used = false;
        for (const std::string_view row : letter.rows) {
            SCOPED_TRACE("row \"" + console::to_utf8(row) + "\"");
            // Fatal, as the edge columns are judged over all rows together, which means something
            // only if the rows are equally wide.
            ASSERT_EQ(row.size(), width);
            // One row that reaches the edge is enough: a letter may have rows that stop short, as
            // long as some other row fills that column.
            left_used = left_used || row.front() != ' ';
            right_used = right_used || row.back() != ' ';
            // Read the row as runs: blanks, then blocks closed by one shade, then blanks again...
            std::size_t i_cell = 0;
            // For "█▓  █▓" the block at 0 is closed by the shade at 1, cell 2 must be blank, the
            // blanks are skipped, and the block at 4 is closed at 5, the end of the row.
            while (i_cell < row.size()) {
                if (row[i_cell] == ' ') {
                    ++i_cell;
                    continue;
                }
                ASSERT_EQ(row[i_cell], block) << "a stroke starts with a full block at " << i_cell;
                while (i_cell < row.size() && row[i_cell] == block) {
                    ++i_cell;
                }
                // Has to be fatal and come first: the next check reads row[i_cell], which lies
                // past the end if the blocks ran to the edge.
                ASSERT_LT(i_cell, row.size()) << "a run ends without its shade";
                ASSERT_EQ(row[i_cell], shade) << "a run is closed by a shade";
                ++i_cell;
                // The blank is looked at but not stepped over; the outer loop does that. A shade
                // in the last column has nothing after it to check.
                if (i_cell < row.size()) {
                    EXPECT_EQ(row[i_cell], ' ') << "one shade only, then a blank";
                }
            }
        }
        EXPECT_TRUE(left_used && right_used) << "no blank edge column inside a letter";
    }
}

TEST(SplashFont, LettersStandOneBlankColumnApartFromColumn3WithinTheScreen) {
    EXPECT_EQ(title::logo_columns.front(), 3);
    for (std::size_t i = 0; i + 1 < title::logo_columns.size(); ++i) {
        // Column plus width is the first column after a letter, so the difference is the gap: 3 +
        // 6 = 9, and the next letter at 10 leaves one blank.
        EXPECT_EQ(title::logo_columns[i + 1] - (title::logo_columns[i] + title::logo_letters[i].width()), 1)
            << "after letter " << i + 1;
    }
    EXPECT_LE(title::logo_columns.back() + title::logo_letters.back().width() - 1, 40);
    const auto& l = title::logo_letters;
    EXPECT_EQ(l[2].rows, l[3].rows) << "the two L's are the same letter";
}

TEST(Splash, FinishedPicture) {
    SplashRun run;
    run.show();
    const console::Screen& screen = run.con.screen();
    EXPECT_EQ(sim::text_picture(screen, 1, 17),
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "  ████▓   ███▓  █▓   █▓   ████▓ ████▓   \n"
              "  █▓  █▓ █▓  █▓ █▓   █▓   █▓    █▓  █▓  \n"
              "  ████▓  █████▓ █▓   █▓   ███▓  ████▓   \n"
              "  █▓     █▓  █▓ █▓   █▓   █▓    █▓ █▓   \n"
              "  █▓     █▓  █▓ ███▓ ███▓ ████▓ █▓  █▓  \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "              RESTARTTED                \n"
              "                                        \n"
              "                                        \n");
    // Blanks have a foreground too, which the picture above cannot show. The red begins at column
    // 14, one before the word, because a blank is written in red ahead of it.
    EXPECT_TRUE(sim::same_foregrounds(screen,
                                      "2222222222222222222222222222222222222222\n"
                                      "2222222222222444444444442222222222222222\n"
                                      "2222222222222222222222222222222222222222\n",
                                      14, 16));
    std::string cyan_screen;
    // All 25 rows, so that the background is also checked below row 17, where the text picture
    // stops.
    for (int row = 1; row <= 25; ++row) {
        cyan_screen += std::string(40, '3') + "\n";
    }
    EXPECT_TRUE(sim::same_backgrounds(screen, cyan_screen));
}

TEST(Splash, EndsWithRestarttedInRedAndTheCursorBeneathIt) {
    SplashRun run;
    run.show();
    const console::Screen& screen = run.con.screen();
    const std::string_view word = "RESTARTTED"_cp;
    for (int column = 15; column <= 24; ++column) {
        EXPECT_EQ(screen.cell(column, 15).ch, word[static_cast<std::size_t>(column - 15)]);
        EXPECT_TRUE(
            sim::same_colours(screen.cell(column, 15).attribute, console::make_attribute(4, false, 3)));
    }
    EXPECT_TRUE(sim::same_colours(screen.cell(14, 15).attribute, console::make_attribute(4, false, 3)))
        << "the leading blank";
    // Column 1 of row 16 means that the line was ended after the word. Whatever is written next
    // starts there, still in red on cyan.
    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 16);
    EXPECT_TRUE(sim::same_colours(screen.attribute(), console::make_attribute(4, false, 3)));
    EXPECT_EQ(screen.columns(), 40);
}

// Each pause shows the pieces drawn since the one before, and nothing else ever changes: every
// piece is written once, on rows 5 to 9, and the screen never scrolls.
TEST(Splash, PiecesComeOneStepAtATimeInTheirOrderAndPauses) {
    SplashRun run;
    run.show();
    const console::Screen& finished = run.con.screen();
    const std::vector<sim::Snapshot>& seen = run.sim.snapshots();

    // Indexed by letter - 1 and row - 5, all false at first. Pieces are only ever added, as
    // nothing drawn may vanish again.
    std::array<std::array<bool, 5>, 6> drawn{};
    std::size_t picture = 0;
    sim::SimMs now = 0;
    for (const Step& step : drawing_order) {
        drawn[step.letter - 1][step.row - 5] = true;
        if (step.pause_ms == 0) {
            continue;  // the next piece follows before anyone sees this one alone
        }
        SCOPED_TRACE("the pause after letter " + std::to_string(step.letter) + " row " +
                     std::to_string(step.row));
        ASSERT_LT(picture, seen.size());
        const sim::Snapshot& snapshot = seen[picture++];
        // A picture is stamped with the start of its pause, so now grows only after the checks: 0,
        // 500, 1000, 1500, then 1800 after the pause of 300.
        EXPECT_EQ(snapshot.at_ms, now);
        // Holds for every picture because RESTARTTED on row 15 is written only after the last
        // pause.
        EXPECT_TRUE(blank_outside_logo(snapshot.screen));
        for (int letter = 1; letter <= 6; ++letter) {
            for (int row = 5; row <= 9; ++row) {
                const std::string cells = letter_cells(snapshot.screen, letter, row);
                if (drawn[letter - 1][row - 5]) {
                    // Compared with the finished screen and not the font, so a piece that was
                    // later overwritten with something else would fail here.
                    EXPECT_EQ(cells, letter_cells(finished, letter, row))
                        << "letter " << letter << " row " << row;
                } else {
                    EXPECT_EQ(cells, std::string(cells.size(), ' ')) << "letter " << letter << " row " << row;
                }
            }
        }
        now += step.pause_ms;
    }
    EXPECT_EQ(picture, seen.size()) << "no picture beyond the 25 pauses";
    EXPECT_EQ(now, 12300);
    // The sim's own clock agrees with the sum, so no time passes after the last pause, not even
    // for the final piece and the word.
    EXPECT_EQ(run.sim.now_ms(), 12300);
}

// Every wake-up 0.6 ms late, as measured on a real terminal: the pauses still follow one another
// without a gap, so the logo takes 12300 ms and only the last wake-up is late.
TEST(Splash, TakesItsTimeExactlyOnAClockThatWakesLate) {
    SplashRun run(sim::SimOptions{.wake_delay_ns = 600'000});
    const console::Instant start = run.sim.now();
    run.show();
    // In nanoseconds: 12300 ms plus a single delay of 0.6 ms. If each pause were counted from the
    // late wake-up before it, 25 delays would add up to 15 ms.
    EXPECT_EQ(run.sim.now() - start, 12'300'600'000);
}

TEST(Splash, KeysWaitingOrTypedDuringItStayWaiting) {
    SplashRun run;
    // Falls in the middle of the 12300 ms, so one key waits from before the splash and one arrives
    // during it; both must come out afterwards, in the order typed.
    run.sim.key_at(4000, 'a');
    run.show();
    EXPECT_TRUE(run.con.key_waiting());
    EXPECT_EQ(run.con.read_key(), '\r');
    EXPECT_EQ(run.con.read_key(), 'a');
}

}  // namespace
