// The turn: the weight screen, the stage tests, the drift, the menu decision and the end checks.
#include "core/turn.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/end_checks.hpp"
#include "core/game.hpp"
#include "core/stage_choice.hpp"
#include "core_sim.hpp"
#include "game/draw.hpp"
#include "game/game_state.hpp"
#include "sim/screen_compare.hpp"

namespace core {
namespace {

using console::operator""_cp;
using testing::golden;
using testing::scene_ms;
using testing::start_for;
using testing::weight_shown;

// The values that the start-up gives.
game::GameState started() {
    // Only the weight and the stage are set. The meal, thirst and meat counters keep the defaults
    // of GameState, which is why tests can set one counter and know that the others trigger
    // nothing.
    game::GameState state;
    state.weight = 20;
    state.stage = 1;
    return state;
}

TEST(WeightScreen, TheFirstTurnShowsTwentyKiloInTheNormalColourOnBlue) {
    sim::Sim sim;
    console::Console con(sim, sim, sim, sim.files());
    // The mode and the cleared screen are set up here because show_weight_screen is called by
    // itself, without the turn loop around it.
    con.set_text_mode(80);
    con.clear_screen();
    const game::GameState state = started();
    show_weight_screen(con, state);
    // Rows 1 to 3 are compared with their trailing blanks, so stray text to the right of "kg" or
    // on the two rows below also fails.
    EXPECT_EQ(sim::text_picture(con.screen(), 1, 3), golden(R"(
   Elukkasi painaa 20 kg                                                        
                                                                                
                                                                                
)"));
    // One digit stands for the colour of one cell: 80 sevens say that the whole of row 1 is in
    // colour 7, blanks included.
    EXPECT_TRUE(sim::same_foregrounds(con.screen(), std::string(80, '7') + "\n", 1, 1));
    // Row 25 is the last row, so a background of 1 there shows that the blue reaches the bottom of
    // the screen and not just the line of text.
    EXPECT_TRUE(sim::same_backgrounds(con.screen(), std::string(80, '1') + "\n", 25, 25));
    EXPECT_EQ(con.screen().cursor_column(), 1);
    // The cursor rests two rows under the weight line.
    EXPECT_EQ(con.screen().cursor_row(), 3);
    EXPECT_EQ(choose_stage(state.weight, state.stage), 1);
}

TEST(WeightScreen, ANegativeWeightShowsItsMinusSign) {
    sim::Sim sim;
    console::Console con(sim, sim, sim, sim.files());
    game::GameState state;
    // This is the lowest 16-bit value. Its magnitude, 32768, does not fit in 16 bits, so printing
    // it by negating a 16-bit number would go wrong here.
    state.weight = -32768;
    show_weight_screen(con, state);
    EXPECT_EQ(weight_shown(con.screen()), -32768);
}

// Each row is the weight of a turn after a turn that chose `previous`.
struct StageCase {
    // Held as an int and narrowed to 16 bits at the call, so a weight in the table must lie
    // between -32768 and 32767.
    int weight;
    std::int16_t previous;
    std::int16_t stage;
};

// Each band is tested at its upper bound and one above it: 100 gives stage 2 and 101 gives stage
// 3. Exactly 50 belongs to no band and keeps the previous stage, so it needs a row for each
// neighbour. The rows from 0 downward come after stage 9 to show that the previous stage has no
// say there.
TEST(StageChoice, EveryStageTestAndEveryBound) {
    // clang-format off
    const std::vector<StageCase> cases = {
        // Weight  After stage  Stage
        {49,       5,           1},
        {50,       1,           1},  // after a turn at 45 kg
        {50,       2,           2},  // after a turn at 55 kg
        {51,       1,           2},
        {100,      1,           2},
        {101,      1,           3},
        {150,      1,           3},
        {151,      1,           4},
        {200,      1,           4},
        {201,      1,           5},
        {300,      1,           5},
        {301,      1,           6},
        {400,      1,           6},
        {401,      1,           7},
        {500,      1,           7},
        {501,      1,           8},
        {550,      1,           8},
        {551,      1,           9},
        {32767,    1,           9},
        {0,        9,           1},
        {-1,       9,           1},
        {-30,      9,           1},
        {-32759,   9,           1},  // 32767 + 10, wrapped
    };
    // clang-format on
    EXPECT_EQ(game::stepped(32767, 10), -32759);
    for (const StageCase& c : cases) {
        EXPECT_EQ(choose_stage(static_cast<std::int16_t>(c.weight), c.previous), c.stage)
            << c.weight << " kg after stage " << c.previous;
    }
    // The inner call plays the turn before: 45 kg gives stage 1 whatever came earlier, and that 1
    // is then handed on as the previous stage for 50 kg. The 3 must not come through in either
    // line.
    EXPECT_EQ(choose_stage(50, choose_stage(45, 3)), 1);
    EXPECT_EQ(choose_stage(50, choose_stage(55, 3)), 2);
}

TEST(Drift, EachDrawMovesTheWeightByItsStepOnAClearedScreen) {
    // By draw 0 to 4 (+10, -5, +8, -3, +2) from 32765 kg, wrapping past 32767.
    const std::vector<int> weights = {-32761, 32760, -32763, 32762, 32767};
    // The wanted draw is also the index into the weights, so their order must stay that of the
    // draws.
    for (std::uint16_t d = 0; d < 5; ++d) {
        // The start is picked so that a draw out of five at 0 ms gives d. The check of last_draw
        // below confirms that this draw was the one made.
        sim::Sim sim(start_for({{0, 5, d}}));
        console::Console con(sim, sim, sim, sim.files());
        game::GameState state;
        // Close enough to the upper limit for two of the steps to wrap: 32765 + 10 = 32775, less
        // 65536 is -32761, and 32765 + 8 comes to -32763 in the same way. A step of +2 lands
        // exactly on 32767 and does not wrap.
        state.weight = 32765;
        // A background other than black and some text on row 1 make the clearing visible: the text
        // must go, while the cleared cell must take the background that was set.
        con.set_background(1);
        con.write_text("the scene"_cp);
        drift(con, state);
        EXPECT_EQ(state.weight, weights[d]);
        EXPECT_EQ(state.last_draw, d);
        EXPECT_EQ(testing::row_text(con.screen(), 1), "");
        EXPECT_EQ(console::background_of(con.screen().cell(1, 1).attribute), 1);
    }
}

// Runs the turn loop from its top on `state` until the time limit stops it.
sim::SimRun loop(sim::Sim& sim, game::GameState& state) {
    // A run that the time limit stops has no status; a run in which the game ended has one. The
    // tests tell the two apart by run.status. The caller keeps the state and can read it after the
    // run.
    return sim::run_on_sim(sim, [&](console::Console& con) { turn_loop(con, state); });
}

// The stage stays at 50 kg in play: a drift of -5 from 55 kg and of +2 from 48 kg.
TEST(TurnLoop, FiftyKiloKeepsTheStageOfThePreviousTurn) {
    struct Case {
        std::int16_t weight;
        std::int16_t stage;
        std::uint16_t drift_draw;
    };
    // 55 kg is stage 2 and draw 1 takes 5 off; 48 kg is stage 1 and draw 4 adds 2. Both reach 50
    // kg from different sides, so the same weight must give two different stages.
    for (const Case& c : {Case{55, 2, 1}, Case{48, 1, 4}}) {
        SCOPED_TRACE(c.weight);
        const sim::SimMs first_scene = scene_ms(c.stage);
        // The drift draws at the moment the first scene ends, so the start is chosen for a draw at
        // that moment and not at 0 ms.
        sim::SimOptions options = start_for({{first_scene, 5, c.drift_draw}});
        // One millisecond more lets the second turn choose its stage and stops the run long before
        // another drift could move the weight off 50.
        options.time_limit_ms = first_scene + 1;
        sim::Sim sim(options);
        game::GameState state = started();
        state.weight = c.weight;
        // A stage that neither case expects. If the first turn did not store its own choice, the 9
        // would survive at 50 kg and the check below would fail.
        state.stage = 9;
        const auto run = loop(sim, state);
        EXPECT_FALSE(run.status.has_value());
        EXPECT_EQ(state.weight, 50);
        EXPECT_EQ(state.stage, c.stage);
    }
}

// After a turn without a menu the weight line keeps the scene's brown; after the start and after
// a meal it is in the normal colour.
TEST(TurnLoop, TheWeightLineIsBrownOnlyAfterATurnWithoutAMenu) {
    // 200 kg is the top of the band of stage 4, and the drift of -3 gives 197 kg, which is still
    // stage 4.
    const std::int16_t stage = 4;  // 200 kg, whose scene leaves the weight line in view
    const sim::SimMs scene = scene_ms(stage);
    struct Case {
        bool meal;
        int colour;
    };
    for (const Case& c : {Case{false, 6}, Case{true, 7}}) {
        SCOPED_TRACE(c.meal ? "after a meal" : "after a turn without a menu");
        sim::SimOptions options;
        // The drift of -3 (and the beer) keep the weight far above stage 1, which scrolls its line away.
        options = start_for({{scene, 5, 3}});
        // The turn with a meal reaches the next weight screen 13000 ms later than the one without,
        // so the moment to look at depends on the case.
        const sim::SimMs second_turn = scene + (c.meal ? 13000 : 0);
        options.time_limit_ms = second_turn + 1;
        sim::Sim sim(options);
        // Must come before the run: screen_at below looks back at the pictures kept during it.
        sim.keep_pictures();
        if (c.meal) {
            // Both keys arrive during the first pause of the scene, which lasts 3000 ms, and wait
            // there until the loop looks for a key after the scene.
            sim.key_at(1000, '5').key_at(1000, 'x');
        }
        game::GameState state = started();
        state.weight = 200;
        loop(sim, state);
        const console::Screen& first = sim.screen_at(0);
        const console::Screen& next = sim.screen_at(second_turn);
        ASSERT_EQ(weight_shown(first), 200);
        // The new weight need not be checked here. It is enough that the line is there, since the
        // colour of an empty cell would prove nothing.
        ASSERT_TRUE(weight_shown(next).has_value());
        // Column 4 holds the first letter of the line, after its three leading blanks.
        EXPECT_EQ(console::foreground_of(first.cell(4, 1).attribute), 7) << "the first turn after the start";
        EXPECT_EQ(console::foreground_of(next.cell(4, 1).attribute), c.colour);
        EXPECT_EQ(console::background_of(next.cell(4, 1).attribute), 1);
        EXPECT_EQ(state.meals, c.meal ? 1 : 0);
    }
}

TEST(TurnLoop, NoKeyMeansNoMenuTurnAfterTurnForEver) {
    sim::SimOptions options;
    // 7,200,000 ms of virtual time, so the test does not wait for two real hours.
    options.time_limit_ms = 2LL * 60 * 60 * 1000;
    sim::Sim sim(options);
    sim.keep_pictures();
    game::GameState state = started();
    const auto run = loop(sim, state);
    EXPECT_FALSE(run.status.has_value()) << "the run never ends by itself";
    EXPECT_EQ(state.meals, 0);
    int turns = 0;
    std::optional<int> last;
    for (const sim::Snapshot& shot : sim.snapshots()) {
        // The menu uses a mode of another width, so 80 columns in each picture means that no menu
        // was shown.
        ASSERT_EQ(shot.screen.columns(), 80) << "no menu at " << shot.at_ms << " ms";
        // A turn is counted when a weight appears that differs from the one in the picture before.
        // The two frames of a scene show the same weight and count once, and no drift step is
        // zero, so the next turn shows another number.
        turns += weight_shown(shot.screen) && weight_shown(shot.screen) != last ? 1 : 0;
        // Stored even when no weight is in view, as in stage 1. The next weight line then counts
        // as a new turn.
        last = weight_shown(shot.screen);
    }
    // A loose floor: 200 turns in two hours would be 36 seconds each.
    EXPECT_GT(turns, 200) << "two hours of turns";
}

// Each end check at its limit, one below it, and the thirty menus before every death. The message
// stands at column 1 of row 1 of a cleared 80-column screen, in the normal colours.
TEST(EndChecks, EachMessageAtItsLimitAndNotOneBelow) {
    // The rows with several counters over their limits fix the order of the checks: meals come
    // before thirst, thirst before missing meat, and missing meat before chicken.
    struct Case {
        std::int16_t meals, thirst, meals_without_meat, chicken_streak;
        const char* message;  // nullptr: the game goes on
    };
    // clang-format off
    const std::vector<Case> cases = {
        // Meals Thirst Without meat Chicken  Message
        {29,     5,     3,           4,       nullptr},
        {30,     0,     0,           0,       "Aikasi loppu äjjä!"},
        {30,     9,     7,           8,       "Aikasi loppu äjjä!"},
        {31,     5,     0,           0,       nullptr},  // only thirty itself ends the game
        {0,      6,     0,           0,       " Nyt mää kuolen jannoon!!!"},
        {0,      6,     4,           5,       " Nyt mää kuolen jannoon!!!"},
        {0,      0,     4,           0,       " Nyt mää kuolen lihan puutteeseen!!"},
        {0,      0,     4,           5,       " Nyt mää kuolen lihan puutteeseen!!"},
        {0,      0,     0,           5,       " Nyt mää kuolen lihan hamporgerin puutteeseen!!"},
        {0,      -1,    -32768,      -5,      nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "no end");
        sim::SimOptions options;
        // At 100 kg the first scene alone pauses for 8000 ms, so a game that ends within this
        // limit was ended before its scene was over. The same limit stops the cases that go on.
        options.time_limit_ms = 1000;
        sim::Sim sim(options);
        sim.keep_pictures();
        // The keys are ready from the start because the runs that end must reach their status
        // inside the 1000 ms limit.
        sim.key_at(0, 'k').key_at(0, '\r');
        // A short list whose lines can be recognised under the message: H on row 2 and A on row 3.
        sim.files().put("enkka.dat", "H\r\nA\r\n");
        game::GameState state = started();
        state.weight = 100;
        state.meals = c.meals;
        state.thirst = c.thirst;
        state.meals_without_meat = c.meals_without_meat;
        state.chicken_streak = c.chicken_streak;
        const auto run = loop(sim, state);
        if (!c.message) {
            EXPECT_FALSE(run.status.has_value());
            EXPECT_EQ(weight_shown(sim.screen_at(0)), 100);
            // What follows describes the screen of a game that has ended and does not apply to one
            // that goes on.
            continue;
        }
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(state.last_key, 'H') << "end_game keeps the file's first character";
        EXPECT_EQ(run.screen.columns(), 80);
        // Rows 4 to 7 must be empty, so nothing of a weight line or scene is left under the list.
        EXPECT_EQ(testing::trimmed_rows(run.screen, 1, 7), std::string(c.message) + "\nH\nA\n\n\n\n\n");
        // Blank cells are checked as well, since a coloured background left behind would not show
        // up in the text of the rows.
        for (int row = 1; row <= console::screen_rows; ++row) {
            for (int column = 1; column <= 80; ++column) {
                ASSERT_TRUE(
                    sim::same_colours(run.screen.cell(column, row).attribute, console::normal_attribute));
            }
        }
    }
}

TEST(EndChecks, OnlyTheThirtyMenusLeaveTheScreenAsItWas) {
    struct Case {
        // A pointer to a member lets one loop body set whichever counter the case is about.
        std::int16_t game::GameState::* counter;
        std::int16_t value;
        const char* message;
        bool clears;
    };
    const Case cases[] = {
        {&game::GameState::meals, 30, "Aikasi loppu äjjä!", false},
        {&game::GameState::thirst, 6, " Nyt mää kuolen jannoon!!!", true},
        {&game::GameState::meals_without_meat, 4, " Nyt mää kuolen lihan puutteeseen!!", true},
        {&game::GameState::chicken_streak, 5, " Nyt mää kuolen lihan hamporgerin puutteeseen!!", true},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.message);
        // There is no time limit here, as each of the four values must end the game.
        sim::Sim sim;
        sim.key_at(0, 'k').key_at(0, '\r');
        sim.files().put("enkka.dat", "H\r\n");
        game::GameState state = started();
        state.*check.counter = check.value;
        const auto run = sim::run_on_sim(sim, [&](console::Console& con) {
            con.set_text_mode(80);
            // Row 20 lies well below the message and the one-line list, so nothing overwrites the
            // text and only a clearing can remove it.
            con.go_to(1, 20);
            con.write_text("left over"_cp);
            // Without a clearing the message is written where the cursor stands, so the cursor
            // must be back at the top for the case of thirty meals to show it on row 1.
            con.go_to(1, 1);
            check_end(con, state);
        });
        EXPECT_EQ(testing::row_text(run.screen, 1), check.message);
        EXPECT_EQ(testing::row_text(run.screen, 20), check.clears ? "" : "left over");
        EXPECT_EQ(state.last_key, 'H');
    }
}

}  // namespace
}  // namespace core
