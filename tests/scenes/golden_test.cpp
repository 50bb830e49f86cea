// The art of all nine stages as a person sees it in a turn, both frames, blank by blank, against
// the pictures in tests/scenes/goldens/ (one whole screen a file; sim/golden_file.hpp says how to
// update them).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "scene_run.hpp"
#include "sim/golden_file.hpp"
#include "sim/pictures.hpp"

namespace scenes::testing {
namespace {

const std::filesystem::path goldens = PALLEROKAMU_GOLDENS;

// Each stage at a weight of its band, with the draw that picks the message the picture shows.
struct Turn {
    std::int16_t stage;
    std::int16_t weight;
    int draw;
};

constexpr std::array<Turn, 9> turns = {{
    {1, 20, 5},
    {2, 75, 1},
    {3, 123, 2},
    {4, 175, 3},
    {5, 250, 2},
    {6, 350, 5},
    {7, 450, 0},
    {8, 525, 1},
    {9, 600, 0},
}};

std::string frame_file(int stage, int frame) {
    return "stage_" + std::to_string(stage) + "_frame_" + std::to_string(frame) + ".txt";
}

TEST(Goldens, BothFramesOfEveryStage) {
    for (const Turn& turn : turns) {
        SCOPED_TRACE("stage " + std::to_string(turn.stage));
        const SceneRun run = play_in_turn(turn.stage, turn.weight, turn.draw);
        ASSERT_EQ(run.snapshots.size(), 2U);
        for (int frame = 1; frame <= 2; ++frame) {
            EXPECT_TRUE(sim::same_as_golden_file(goldens, frame_file(turn.stage, frame),
                                                 seen_picture(run.snapshots[frame - 1].screen)));
        }
    }
}

// Blue bars under everything the wipe reached, the weight line in light grey, the message red.
TEST(Goldens, TheColoursOfStage5AfterTheWipe) {
    const SceneRun run = play_in_turn(5, 250, 2);
    ASSERT_EQ(run.snapshots.size(), 2U);
    EXPECT_TRUE(sim::same_as_golden_file(goldens, "stage_5_frame_2.foregrounds.txt",
                                         sim::foreground_picture(run.snapshots[1].screen)));
}

}  // namespace
}  // namespace scenes::testing
