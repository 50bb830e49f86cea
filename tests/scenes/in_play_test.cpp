// Every stage scene as it stands on the screen of a turn: both frames, the wipe between them,
// the pauses and the state in which the scene hands the screen back.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "scene_run.hpp"
#include "scenes/stage_scenes.hpp"
#include "sim/screen_compare.hpp"

namespace scenes::testing {
namespace {

// What the scene is started with, then what is expected of it. Each weight must lie in the band of
// its stage, as the weight line is checked against it.
struct InPlay {
    std::int16_t stage;
    std::int16_t weight;
    int draw;
    int pause_1_ms;
    int pause_2_ms;
    int return_row;  // the cursor's row on return, column 1
};

// clang-format off
constexpr std::array<InPlay, 9> in_play_cases = {{
    // Stage Weight Draw Pause 1 Pause 2 Return row
    {1,      20,    0,   5000,   5000,   20},
    {2,      75,    1,   4000,   4000,   20},
    {3,     123,    2,   3000,   3000,   20},
    {4,     175,    3,   3000,   3000,   20},
    {5,     250,    4,   3000,   3000,   19},
    {6,     350,    5,   2500,   2500,   20},
    {7,     450,    0,   4000,   4000,   20},
    {8,     525,    1,   5000,   3000,   20},
    {9,     600,    2,   5000,   3000,   20},
}};
// clang-format on

constexpr int first_wiped_row = 5;
// Together with the first wiped row this bounds the drawing area, both ends included. The rows
// outside it are the ones the wipe test lists by hand, so the two must change together.
constexpr int last_wiped_row = 22;
// The same colours serve for the art, for the message of stage 1 and for the state in which a
// scene returns.
constexpr console::Attribute art_attribute = console::make_attribute(brown, false, blue);

// The bytes a frame writes, by position; empty where it writes nothing.
using FrameBytes =
    std::array<std::array<std::optional<console::Byte>, console::max_columns>, console::screen_rows>;

// The leading blanks count as written, so they too are expected in the colours of the art. A line
// with lead 3 and the text "ab" on row 7 fills columns 1 to 5, which are written[6][0] to
// written[6][4]. Rows must be 1 to 25 and a line must fit in the columns, as the indexing does not
// check. Of two lines on one row, the later wins where they overlap.
FrameBytes written_by(std::span<const FrameLine> frame) {
    FrameBytes written{};
    for (const FrameLine& line : frame) {
        const std::string text =
            std::string(static_cast<std::size_t>(line.lead), ' ') + std::string(line.text);
        for (std::size_t i = 0; i < text.size(); ++i) {
            written[static_cast<std::size_t>(line.row - 1)][i] = static_cast<console::Byte>(text[i]);
        }
    }
    return written;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of InPlay.
// Without it a failure would print the raw bytes of the case.
void PrintTo(const InPlay& stage_case, std::ostream* out) { *out << "stage " << stage_case.stage; }

class StageInPlay : public ::testing::TestWithParam<InPlay> {
protected:
    // Plays the scene once for each test. A failed assertion here keeps the test body from
    // running, so frame_1() and frame_2() can index the snapshots without a check of their own.
    void SetUp() override {
        run_ = play_in_turn(GetParam().stage, GetParam().weight, GetParam().draw);
        ASSERT_EQ(run_.snapshots.size(), 2U) << "a scene is seen twice: frame 1, then frame 2";
    }
    const StageScene& scene() const { return stage_scene(GetParam().stage); }
    const console::Screen& frame_1() const { return run_.snapshots[0].screen; }
    const console::Screen& frame_2() const { return run_.snapshots[1].screen; }

    // Owns the screens that frame_1() and frame_2() refer to, so the references last as long as
    // the fixture.
    SceneRun run_;
};

// Each line's blanks and text in brown on blue from column 1 of its row; nothing else of the
// drawing area shows; the background stays blue everywhere.
void expect_frame_as_written(const console::Screen& screen, std::span<const FrameLine> frame,
                             const char* name) {
    const FrameBytes written = written_by(frame);
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= console::max_columns; ++column) {
            const console::Cell& cell = screen.cell(column, row);
            const auto& expected =
                written[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
            // Names the cell, since the checks below would otherwise report only two bytes or
            // colours.
            SCOPED_TRACE(std::string(name) + " row " + std::to_string(row) + " column " +
                         std::to_string(column));
            // Holds for each cell of the screen, whether or not the frame writes to it.
            EXPECT_EQ(console::background_of(cell.attribute), blue);
            if (expected) {
                EXPECT_EQ(cell.ch, *expected);
                EXPECT_TRUE(sim::same_colours(cell.attribute, art_attribute));
            } else if (row >= first_wiped_row && row <= last_wiped_row) {
                // Ink is asked for here and not a blank character, because the wipe leaves block
                // characters in blue on blue, which cannot be seen. Outside the drawing area the
                // weight line or the message may stand, so those rows are passed over.
                EXPECT_FALSE(shows_ink(cell)) << "shows " << console::glyph_utf8(cell.ch);
            }
        }
    }
}

TEST_P(StageInPlay, BothFramesStandAtTheirRowsAndColumnsInBrownOnBlue) {
    expect_frame_as_written(frame_1(), scene().frame_1, "frame 1");
    expect_frame_as_written(frame_2(), scene().frame_2, "frame 2");
}

TEST_P(StageInPlay, TheWipeTakesFrame1AwayAndLeavesTheRowsAboveAndBelow) {
    const FrameBytes second = written_by(scene().frame_2);
    for (const FrameLine& line : scene().frame_1) {
        // Starts after the leading blanks, as only the text of frame 1 could remain visible.
        for (int column = line.lead + 1; column <= line.lead + static_cast<int>(line.text.size()); ++column) {
            // Where frame 2 writes again, the other test already checks the character, and ink
            // there is no trace of frame 1.
            if (!second[static_cast<std::size_t>(line.row - 1)][static_cast<std::size_t>(column - 1)]) {
                EXPECT_FALSE(shows_ink(frame_2().cell(column, line.row)))
                    << "frame 1 still shows at row " << line.row << " column " << column;
            }
        }
    }
    for (const int row : {1, 2, 3, 4, 23, 24, 25}) {
        for (int column = 1; column <= console::max_columns; ++column) {
            // Compares whole cells, so a change of colour alone in these rows fails too.
            EXPECT_EQ(frame_2().cell(column, row), frame_1().cell(column, row))
                << "row " << row << " column " << column;
        }
    }
    // Stage 1 scrolls its weight line off the top, so there is nothing to compare for it.
    if (GetParam().stage != 1) {
        const std::string weight_line = "   Elukkasi painaa " + std::to_string(GetParam().weight) + " kg";
        EXPECT_EQ(row_text(frame_1(), 1), weight_line);
        EXPECT_EQ(row_text(frame_2(), 1), weight_line);
    }
}

TEST_P(StageInPlay, PausesOnTheVirtualClock) {
    EXPECT_EQ(run_.snapshots[0].at_ms, 0);
    EXPECT_EQ(run_.snapshots[1].at_ms, GetParam().pause_1_ms);
    // Drawing takes no time on the virtual clock, so the pauses account for the whole length:
    // stage 8 shows frame 2 at 5000 ms and ends at 8000 ms.
    EXPECT_EQ(run_.ended_at_ms, GetParam().pause_1_ms + GetParam().pause_2_ms);
}

TEST_P(StageInPlay, ReturnsInBrownBelowFrame2AndChangesOnlyTheDraw) {
    EXPECT_TRUE(sim::same_colours(run_.after.attribute(), art_attribute));
    EXPECT_EQ(run_.after.cursor_column(), 1);
    EXPECT_EQ(run_.after.cursor_row(), GetParam().return_row);
    // Ties the number in the table to the art itself. It takes the last line of frame 2 in the
    // list as the lowest, so the lines must stay in row order.
    EXPECT_EQ(run_.after.cursor_row(), scene().frame_2.back().row + 1);

    const game::GameState& s = run_.state;
    EXPECT_EQ(s.last_draw, GetParam().draw);
    // The state expected on return is a default one with the weight and stage of the case; each
    // field but last_draw is compared with it. A field added to GameState needs its own line here.
    game::GameState before;
    before.weight = GetParam().weight;
    before.stage = GetParam().stage;
    EXPECT_EQ(s.last_key, before.last_key);
    EXPECT_EQ(s.weight, before.weight);
    EXPECT_EQ(s.meals, before.meals);
    EXPECT_EQ(s.stage, before.stage);
    EXPECT_EQ(s.thirst, before.thirst);
    EXPECT_EQ(s.chicken_streak, before.chicken_streak);
    EXPECT_EQ(s.meals_without_meat, before.meals_without_meat);
    EXPECT_EQ(s.choice, before.choice);
    EXPECT_EQ(s.player_name, before.player_name);
}

INSTANTIATE_TEST_SUITE_P(AllNine, StageInPlay, ::testing::ValuesIn(in_play_cases),
                         [](const ::testing::TestParamInfo<InPlay>& stage_case) {
                             return "Stage" + std::to_string(stage_case.param.stage);
                         });

TEST(Stage1InPlay, HidesTheWeightLineAndShowsItsMessageOnRow24) {
    const SceneRun run = play_in_turn(1, 20, 3);
    // This test does not use the fixture, so it has to check the count itself before it indexes
    // the snapshots.
    ASSERT_EQ(run.snapshots.size(), 2U);
    for (int k = 0; k < 2; ++k) {
        const console::Screen& screen = run.snapshots[static_cast<std::size_t>(k)].screen;
        SCOPED_TRACE("frame " + std::to_string(k + 1));
        for (int row = 1; row <= 15; ++row) {
            EXPECT_EQ(first_ink_column(screen, row), 0) << "row " << row << " shows something";
        }
        for (int row = 16; row <= 19; ++row) {
            // The figure stands on the same four rows in both frames but one column further right
            // in the second: 35, then 36.
            EXPECT_EQ(first_ink_column(screen, row), 35 + k) << "row " << row;
        }
        EXPECT_EQ(first_ink_column(screen, 20), 0);
        EXPECT_EQ(row_text(screen, 24), "Ruoki perkele!");
        // The message is 14 characters long, its blank included.
        for (int column = 1; column <= 14; ++column) {
            EXPECT_TRUE(sim::same_colours(screen.cell(column, 24).attribute, art_attribute))
                << "column " << column;
        }
        EXPECT_EQ(first_ink_column(screen, 25), 0);
    }
    // Five scrolls carry the bars of the opening wipe from rows 6-22 up to rows 1-17.
    const console::Screen& first = run.snapshots[0].screen;
    for (int row = 1; row <= console::screen_rows; ++row) {
        const console::Cell& cell = first.cell(68, row);
        // The comparison with row <= 17 works both ways: rows 1 to 17 must hold the blue block at
        // this column, and rows 18 to 25 must not. One scroll too many or too few would move the
        // edge and fail on one row at least.
        EXPECT_EQ(cell.ch == 219 && cell.attribute == console::make_attribute(blue, false, blue), row <= 17)
            << "row " << row;
    }
}

}  // namespace
}  // namespace scenes::testing
