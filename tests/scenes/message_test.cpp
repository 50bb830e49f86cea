// The complaint of a scene: the draw that picks it, its colour, its blanks and the weight it carries.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "scene_run.hpp"
#include "scenes/scene_player.hpp"
#include "scenes/stage_scenes.hpp"
#include "sim/screen_compare.hpp"

namespace scenes::testing {
namespace {

using console::operator""_cp;

// Stage 1 writes its message in the brown of its opening wipe, on row 24 once the screen has
// scrolled; the other stages write theirs in red on row 3, below the weight line.
int message_row(std::int16_t stage) { return stage == 1 ? 24 : 3; }
int message_colour(std::int16_t stage) { return stage == 1 ? brown : red; }

// Rebuilds the line from the table entry. If the entry has an after_weight part, the weight goes
// between the two parts as plain decimal: for stage 3, draw 5 and weight 123 the result is "
// Ruokaa, painokin on pudonnut 123 kg!'". Without that part the weight has no effect on the text.
std::string expected_message(const Message& message, std::int16_t weight) {
    std::string text = console::to_utf8(message.text);
    if (message.after_weight) {
        text += std::to_string(weight) + console::to_utf8(*message.after_weight);
    }
    return text;
}

// Plays every pairing of nine stages and six draws, each on a new sim, and compares frame 1 with
// the stage's own table. Since the expected text comes from that table, this test proves the
// choice, place and colour of a message but not its spelling.
TEST(Messages, EachDrawPicksItsMessageInItsColour) {
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        for (int draw = 0; draw < 6; ++draw) {
            SCOPED_TRACE("stage " + std::to_string(stage) + " draw " + std::to_string(draw));
            const SceneRun run = play_in_turn(stage, 20, draw);
            // The draw is steered only through the start time, so this confirms that the intended
            // one came out; if it did not, the comparisons below would look at the wrong table
            // entry.
            EXPECT_EQ(run.state.last_draw, draw);
            // Must stop the test on failure, because the next line indexes the first snapshot.
            ASSERT_FALSE(run.snapshots.empty());
            const console::Screen& screen = run.snapshots[0].screen;
            const int row = message_row(stage);
            const Message& message = stage_scene(stage).messages[static_cast<std::size_t>(draw)];
            const std::string text = expected_message(message, 20);
            EXPECT_EQ(row_text(screen, row), text);
            // The three leading blanks of stages 2 to 9; stage 1 starts at column 1.
            EXPECT_EQ(first_ink_column(screen, row), stage == 1 ? 1 : 4);
            // Counts characters of the console's own text, one per cell. The length of the UTF-8
            // string would be too large, since a letter such as ä takes two bytes there. The
            // weight 20 played above adds two cells.
            const std::size_t cells =
                message.text.size() +
                (message.after_weight ? std::string("20").size() + message.after_weight->size() : 0);
            for (int column = 1; column <= static_cast<int>(cells); ++column) {
                // The leading blanks are checked too: their attribute must carry the message
                // colour although no glyph shows it.
                EXPECT_TRUE(sim::same_colours(screen.cell(column, row).attribute,
                                              console::make_attribute(message_colour(stage), false, blue)))
                    << "column " << column;
            }
            // A result of 0 means that no cell of the row shows ink.
            EXPECT_EQ(first_ink_column(screen, row + 1), 0) << "the message's line end leaves the next row";
        }
    }
}

// Here the rows are written out in full, independent of the stage tables, so an altered table text
// is noticed. The weights include both ends of the 16-bit range, -32768 and 32767.
struct WrittenMessage {
    std::int16_t stage;
    int draw;
    std::int16_t weight;
    const char* row;  // the message row as it reads on the screen
};

// clang-format off
constexpr std::array<WrittenMessage, 12> written_cases = {{
    // Stage Draw Weight  Message row
    {1,      5,      20,  "Painoni laski 20 k,g eli ruoki homo!"},
    {1,      5,     -10,  "Painoni laski -10 k,g eli ruoki homo!"},
    {1,      5,   32767,  "Painoni laski 32767 k,g eli ruoki homo!"},
    {1,      5,  -32768,  "Painoni laski -32768 k,g eli ruoki homo!"},
    {3,      5,     123,  "   Ruokaa, painokin on pudonnut 123 kg!'"},
    {3,      5,      20,  "   Ruokaa, painokin on pudonnut 20 kg!'"},
    {3,      5,     -10,  "   Ruokaa, painokin on pudonnut -10 kg!'"},
    {3,      5,   32767,  "   Ruokaa, painokin on pudonnut 32767 kg!'"},
    {2,      5,      75,  "   Kuolen kohta nälkään!"},
    {5,      2,     250,  "   Syötä mulle hiivaa!!"},
    {6,      4,     399,  "   Mä olen suo jo 20 kertaa isonpi joten.."},
    {9,      0,     600,  "   En pysty kunnolla liikkuu, hällä väliä kuhan ruokaa on!"},
}};
// clang-format on

TEST(Messages, AsTheyStandOnTheScreenWithTheWeightOfTheTurn) {
    for (const WrittenMessage& c : written_cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " draw " + std::to_string(c.draw) + " weight " +
                     std::to_string(c.weight));
        const SceneRun run = play_in_turn(c.stage, c.weight, c.draw);
        ASSERT_EQ(run.snapshots.size(), 2U);
        // The message has to stand unchanged in both frames, so drawing frame 2 may not overwrite
        // it.
        for (const sim::Snapshot& frame : run.snapshots) {
            EXPECT_EQ(row_text(frame.screen, message_row(c.stage)), c.row);
            // Stage 1 scrolls the screen, so its weight line cannot be expected on row 1.
            if (c.stage != 1) {
                EXPECT_EQ(row_text(frame.screen, 1),
                          "   Elukkasi painaa " + std::to_string(c.weight) + " kg");
            }
        }
    }
}

// Draws 0 to 4 of stage 2 are those of stage 1 behind three blanks, and stage 3 repeats stage 2.
// Draw 5 is left out of this comparison.
TEST(Messages, StagesShareTheirPlainComplaints) {
    for (std::size_t draw = 0; draw < 5; ++draw) {
        const std::string_view plain = stage_1_messages[draw].text;
        EXPECT_EQ(stage_2_messages[draw].text, "   " + std::string(plain)) << "draw " << draw;
        EXPECT_EQ(stage_3_messages[draw].text, stage_2_messages[draw].text) << "draw " << draw;
    }
    for (std::size_t draw = 0; draw < 6; ++draw) {
        // The equality itself is compared with this flag, so the test works both ways: draws 2, 3
        // and 4 must match between stages 8 and 9, while 0, 1 and 5 must differ.
        const bool shared = draw >= 2 && draw <= 4;
        EXPECT_EQ(stage_8_messages[draw].text == stage_9_messages[draw].text, shared) << "draw " << draw;
    }
}

// Skips prepare_turn, so the cursor is still on row 1 after clearing, and the message must appear
// there instead of on row 3.
TEST(Messages, OnARowOfTheirOwnTheyStartWhereTheCursorStands) {
    sim::Sim sim(start_for_draw(1));
    sim.keep_pictures();
    console::Console con(sim, sim, sim, sim.files());
    con.set_text_mode(80);
    con.set_background(blue);
    con.clear_screen();
    game::GameState state;
    state.weight = 175;
    play_stage_scene(con, state, 4);
    EXPECT_EQ(row_text(sim.snapshots().front().screen, 1), "   safkaa pöytään");
}

TEST(Messages, AKeyPressedDuringTheSceneStaysWaitingForTheTurnLoop) {
    sim::Sim sim(start_for_draw(0));
    // The key arrives one second into the scene, well before its end at 8000 ms.
    sim.key_at(1000, 'x');
    console::Console con(sim, sim, sim, sim.files());
    prepare_turn(con, 75);
    game::GameState state;
    state.weight = 75;
    play_stage_scene(con, state, 2);
    EXPECT_EQ(sim.now_ms(), 8000) << "the key does not cut the scene short";
    // Asked before read_key, which takes the key out of the queue.
    EXPECT_TRUE(con.key_waiting());
    EXPECT_EQ(con.read_key(), 'x');
}

}  // namespace
}  // namespace scenes::testing
