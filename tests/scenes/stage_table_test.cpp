// How each creature moves from frame 1 to frame 2, read from the stage tables themselves.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "scenes/stage_scenes.hpp"

namespace scenes::testing {
namespace {

// The rows first_row..last_row of frame 1 come back in frame 2 `rows` lower and `columns` further
// right (negative: higher, further left), with the same text or with a text of their own.
struct Move {
    std::int16_t stage;
    int first_row;
    int last_row;
    int rows;
    int columns;
    bool same_text;
};

// clang-format off
constexpr std::array<Move, 16> moves = {{
    // Stage Rows of frame 1  Rows Columns Same text
    {1,      16, 19,           0,   1,     true},
    {2,      15, 18,           0,   1,     true},
    {2,      19, 19,           0,   0,     true},   // the bottom line stays
    {3,      14, 19,           0,   2,     true},
    {4,      13, 13,           0,  -2,     true},
    {4,      14, 14,           0,  -2,     false},  // the eyes "oo" become "00"
    {4,      15, 19,           0,  -2,     true},
    {5,      12, 19,          -1,   0,     true},
    {6,      11, 16,           0,  -1,     true},
    {6,      17, 18,           0,  -1,     false},
    {6,      19, 19,           0,  -3,     false},  // the bottom line, one ▄ longer
    {7,       8, 19,           0,  -1,     true},
    {8,       8, 19,           0,  -1,     true},
    {9,       5,  7,           0,   1,     true},
    {9,       8, 15,           0,   0,     true},
    {9,      16, 19,           0,  -1,     true},
}};
// clang-format on

std::optional<FrameLine> line_on(std::span<const FrameLine> frame, int row) {
    for (const FrameLine& line : frame) {
        if (line.row == row) {
            return line;
        }
    }
    return std::nullopt;
}

TEST(StageTables, Frame2MovesEachCreatureAsItsStageDoes) {
    std::array<int, 10> rows_described{};
    for (const Move& move : moves) {
        const StageScene& scene = stage_scene(move.stage);
        for (int row = move.first_row; row <= move.last_row; ++row) {
            SCOPED_TRACE("stage " + std::to_string(move.stage) + " row " + std::to_string(row));
            const auto first = line_on(scene.frame_1, row);
            const auto second = line_on(scene.frame_2, row + move.rows);
            ASSERT_TRUE(first && second);
            EXPECT_EQ(second->lead - first->lead, move.columns);
            EXPECT_EQ(second->text == first->text, move.same_text);
            ++rows_described[static_cast<std::size_t>(move.stage)];
        }
    }
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        const StageScene& scene = stage_scene(stage);
        EXPECT_EQ(rows_described[static_cast<std::size_t>(stage)], static_cast<int>(scene.frame_1.size()))
            << "every line of frame 1 of stage " << stage << " is described once";
        EXPECT_EQ(scene.frame_2.size(), scene.frame_1.size()) << "stage " << stage;
    }
}

TEST(StageTables, Stage9WritesTheSameTextOnRows13And14) {
    for (const auto frame : {stage_9_scene.frame_1, stage_9_scene.frame_2}) {
        const auto row_13 = line_on(frame, 13);
        const auto row_14 = line_on(frame, 14);
        ASSERT_TRUE(row_13 && row_14);
        EXPECT_EQ(row_13->lead, row_14->lead);
        EXPECT_EQ(row_13->text, row_14->text);
    }
}

TEST(StageTables, OnlyStages1To9HaveAScene) {
    EXPECT_THROW(static_cast<void>(stage_scene(0)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(stage_scene(10)), std::out_of_range);
    EXPECT_EQ(&stage_scene(1), &stage_scenes.front());
    EXPECT_EQ(&stage_scene(9), &stage_scenes.back());
}

}  // namespace
}  // namespace scenes::testing
