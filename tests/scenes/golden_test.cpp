// The art of all nine stages as a person sees it in a turn, both frames, blank by blank: whole
// screens for stages 1, 5 and 9, and the frames of the other six.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "scene_run.hpp"
#include "sim/screen_compare.hpp"

namespace scenes::testing {
namespace {

// clang-format off
const std::string stage_1_frame_1 = golden(R"(















                                  █▀▀▀▀█
                                  █ 00 █
                                  █ -- █
                                  █▄▄▄▄█




Painoni laski 20 k,g eli ruoki homo!

)");

const std::string stage_1_frame_2 = golden(R"(















                                   █▀▀▀▀█
                                   █ 00 █
                                   █ -- █
                                   █▄▄▄▄█




Painoni laski 20 k,g eli ruoki homo!

)");

const std::string stage_5_frame_1 = golden(R"(
   Elukkasi painaa 250 kg

   Syötä mulle hiivaa!!








                                 █▀▀▀▀▀▀▀▀█
                                █    o o   █
                               █            █
                               █    /---\   █
                               █    \---/   █
                               █            █
                                █          █
                                 █▄▄▄▄▄▄▄▄█






)");

const std::string stage_5_frame_2 = golden(R"(
   Elukkasi painaa 250 kg

   Syötä mulle hiivaa!!







                                 █▀▀▀▀▀▀▀▀█
                                █    o o   █
                               █            █
                               █    /---\   █
                               █    \---/   █
                               █            █
                                █          █
                                 █▄▄▄▄▄▄▄▄█







)");

const std::string stage_5_frame_2_colours = golden(R"(
77777777777777777777777777777777777777777777777777777777777777777777777777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
44444444444444444444444777777777777777777777777777777777777777777777777777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
77777777711111111111111111111111111111111111111111111111111111111111111111111177
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
66666666666666666666666666666666666666666666111111111111111111111111177777777777
66666666666666666666666666666666666666666666611111111111111111111111177777777777
66666666666666666666666666666666666666666666661111111111111111111111177777777777
66666666666666666666666666666666666666666666661111111111111111111111177777777777
66666666666666666666666666666666666666666666661111111111111111111111177777777777
66666666666666666666666666666666666666666666661111111111111111111111177777777777
66666666666666666666666666666666666666666666111111111111111111111111177777777777
66666666666666666666666666666666666666666666111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
11111111111111111111111111111111111111111111111111111111111111111111177777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
77777777777777777777777777777777777777777777777777777777777777777777777777777777
)");

const std::string stage_9_frame_1 = golden(R"(
   Elukkasi painaa 600 kg

   En pysty kunnolla liikkuu, hällä väliä kuhan ruokaa on!

                           █▀▀▀▀▀▀▀▀▀▀█
                           █   0  0   █
                           █            █
                           █     o      █
                          █              █
                         █                █
                        █                  █
                      ▄█       /     %      █
                     █    \   *  *   **      █
                     █    \   *  *   **      █
                      █    \   *  *   **  //  █
                       █    \   *  *   **     █
                      █          *   ~ *     █
                 █▀▀▀▀█    *              █▀▀▀▀▀█
                 █▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█






)");

const std::string stage_9_frame_2 = golden(R"(
   Elukkasi painaa 600 kg

   En pysty kunnolla liikkuu, hällä väliä kuhan ruokaa on!

                            █▀▀▀▀▀▀▀▀▀▀█
                            █   0  0   █
                            █            █
                           █     o      █
                          █              █
                         █                █
                        █                  █
                      ▄█       /     %      █
                     █    \   *  *   **      █
                     █    \   *  *   **      █
                      █    \   *  *   **  //  █
                      █    \   *  *   **     █
                     █          *   ~ *     █
                █▀▀▀▀█    *              █▀▀▀▀▀█
                █▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█






)");

// The creature rows of the other six stages, from its top row to row 19: frame 1, then frame 2.
struct Art {
    std::int16_t stage;
    int draw;
    std::int16_t weight;
    int top_row;
    std::string_view frame_1;
    std::string_view frame_2;
};

const std::array<Art, 6> art_of_other_stages = {{
    {2, 1, 75, 15, R"(
                                  █▀▀▀▀▀█
                                 █   00  █
                                 █       █
                                  █  -- █
                                  █▄▄▄▄▄█
)",
        R"(
                                   █▀▀▀▀▀█
                                  █   00  █
                                  █       █
                                   █  -- █
                                  █▄▄▄▄▄█
)"},
    {3, 2, 123, 14, R"(
                                  █▀▀▀▀▀▀▀█
                                 █    00   █
                                 █         █
                                  █   --  █
                                  █       █
                                   █▄▄▄▄▄█
)",
        R"(
                                    █▀▀▀▀▀▀▀█
                                   █    00   █
                                   █         █
                                    █   --  █
                                    █       █
                                     █▄▄▄▄▄█
)"},
    {4, 3, 175, 13, R"(
                                 █▀▀▀▀▀▀▀▀█
                                █     oo   █
                                 █         █
                                 █   ---  █
                                █          █
                                 █        █
                                  █▄▄▄▄▄▄█
)",
        R"(
                               █▀▀▀▀▀▀▀▀█
                              █    00    █
                               █         █
                               █   ---  █
                              █          █
                               █        █
                                █▄▄▄▄▄▄█
)"},
    {6, 5, 350, 11, R"(
                              █▀▀▀▀▀▀▀▀█
                             █    0 0   █
                            █            █
                           █       /      █
                          █      \---/     █
                         █       \---/  *   █
                          █                █
                           █         *    █
                            █▄▄▄▄▄▄▄▄▄▄▄▄█
)",
        R"(
                             █▀▀▀▀▀▀▀▀█
                            █    0 0   █
                           █            █
                          █       /      █
                         █      \---/     █
                        █       \---/  *   █
                         █               ██
                          █        *    █
                         █▄▄▄▄▄▄▄▄▄▄▄▄▄█
)"},
    {7, 0, 450, 8, R"(
                              █▀▀▀▀▀▀▀▀█
                             █   O  O   █
                            █            █
                             █     o    █
                            █            █
                           █              █
                          █                █
                         █                  █
                         █        *         █
                          █          *     █
                           █    *         █
                            █▄▄▄▄▄▄▄▄▄▄▄▄█
)",
        R"(
                             █▀▀▀▀▀▀▀▀█
                            █   O  O   █
                           █            █
                            █     o    █
                           █            █
                          █              █
                         █                █
                        █                  █
                        █        *         █
                         █          *     █
                          █    *         █
                           █▄▄▄▄▄▄▄▄▄▄▄▄█
)"},
    {8, 1, 525, 8, R"(
                              █▀▀▀▀▀▀▀▀█
                             █   0  0   █
                             █          █
                            █     o      █
                           █              █
                          █                █
                         █                  █
                        █       /            █
                       █    \   *  *          █
                      █          *   ~ *      █
                   █▀▀▀▀█    *              █▀▀▀▀▀█
                   █▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█
)",
        R"(
                             █▀▀▀▀▀▀▀▀█
                            █   0  0   █
                            █          █
                           █     o      █
                          █              █
                         █                █
                        █                  █
                       █       /            █
                      █    \   *  *          █
                     █          *   ~ *      █
                  █▀▀▀▀█    *              █▀▀▀▀▀█
                  █▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█
)"},
}};
// clang-format on

TEST(Goldens, TheArtOfTheOtherSixStages) {
    for (const Art& art : art_of_other_stages) {
        SCOPED_TRACE("stage " + std::to_string(art.stage));
        const SceneRun run = play_in_turn(art.stage, art.weight, art.draw);
        ASSERT_EQ(run.snapshots.size(), 2U);
        EXPECT_EQ(seen_picture(run.snapshots[0].screen, art.top_row, 19), golden(art.frame_1));
        EXPECT_EQ(seen_picture(run.snapshots[1].screen, art.top_row, 19), golden(art.frame_2));
    }
}

TEST(Goldens, Stage1AtItsFirstTurnWithItsWeightMessage) {
    const SceneRun run = play_in_turn(1, 20, 5);
    ASSERT_EQ(run.snapshots.size(), 2U);
    EXPECT_EQ(seen_picture(run.snapshots[0].screen), stage_1_frame_1);
    EXPECT_EQ(seen_picture(run.snapshots[1].screen), stage_1_frame_2);
}

TEST(Goldens, Stage5StandsOneRowHigherInFrame2) {
    const SceneRun run = play_in_turn(5, 250, 2);
    ASSERT_EQ(run.snapshots.size(), 2U);
    EXPECT_EQ(seen_picture(run.snapshots[0].screen), stage_5_frame_1);
    EXPECT_EQ(seen_picture(run.snapshots[1].screen), stage_5_frame_2);
    // Blue bars under everything the wipe reached, the weight line in light grey, the message red.
    EXPECT_TRUE(sim::same_foregrounds(run.snapshots[1].screen, stage_5_frame_2_colours));
}

TEST(Goldens, Stage9FromRow5ToRow19) {
    const SceneRun run = play_in_turn(9, 600, 0);
    ASSERT_EQ(run.snapshots.size(), 2U);
    EXPECT_EQ(seen_picture(run.snapshots[0].screen), stage_9_frame_1);
    EXPECT_EQ(seen_picture(run.snapshots[1].screen), stage_9_frame_2);
}

}  // namespace
}  // namespace scenes::testing
