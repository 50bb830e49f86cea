// Feeding: the menu and its choice, every meal and draw, and the two screens after a meal.
#include "core/feeding.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/meals.hpp"
#include "core_sim.hpp"
#include "game/game_state.hpp"

namespace core {
namespace {

using console::operator""_cp;
using testing::golden;
using testing::start_for;

// The state a meal is served on: counters away from their start so that every change shows.
game::GameState fed_state() {
    game::GameState state;
    state.weight = 100;
    state.thirst = 3;
    state.meals_without_meat = 2;
    state.chicken_streak = 3;
    state.meals = 7;
    return state;
}

// Serves one meal on the sim, as the turn loop does after a scene, and ends there.
game::GameState serve(sim::Sim& sim, game::GameState state) {
    sim::run_on_sim(sim, [&](console::Console& con) {
        con.set_text_mode(80);
        con.set_background(1);
        con.set_text_colour(6);
        con.write_text("the scene before"_cp);
        serve_meal(con, state);
        con.exit_program(0);
    });
    return state;
}

const std::string prompt = " Yes sööör?";

// The row of the menu's prompt: the screens after a meal are written below it.
int prompt_row(const console::Screen& screen) { return sim::row_showing(screen, prompt).value_or(0); }

// The menu as the meal table makes it: the heading, a blank row, each meal's line on the next row
// in the table's order, a blank row, and the prompt waiting in cyan, all on a black screen.
TEST(Menu, TheFoodMenuOnAFortyColumnBlackScreenWithThePromptWaitingInCyan) {
    sim::Sim sim;
    sim.keep_pictures();
    sim.key_at(1000, '5').key_at(1000, 'x');
    serve(sim, fed_state());
    const console::Screen& menu = sim.screen_at(0);
    EXPECT_EQ(menu.columns(), 40);
    std::string black;
    for (int row = 1; row <= console::screen_rows; ++row) {
        black += std::string(40, '0') + "\n";
    }
    EXPECT_EQ(sim::background_picture(menu), black);

    const std::optional<int> heading = sim::row_showing(menu, " NO MITÄS TUNGETAAN SUUHUN!?");
    ASSERT_TRUE(heading.has_value());
    EXPECT_EQ(console::foreground_of(menu.cell(2, *heading).attribute), console::colour::white);
    int row = *heading + 3;
    for (const Meal& meal : meals) {
        std::string line = console::to_utf8(meal.menu_line);
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(sim::row_text(menu, row), line) << "row " << row;
        ++row;
    }
    EXPECT_EQ(sim::row_text(menu, row), "");
    EXPECT_EQ(sim::row_text(menu, row + 1), prompt);
    EXPECT_EQ(console::foreground_of(menu.cell(2, row + 1).attribute), console::colour::cyan);
    EXPECT_EQ(menu.cursor_column(), 13);
    EXPECT_EQ(menu.cursor_row(), row + 1);
    EXPECT_EQ(console::foreground_of(menu.attribute()), console::colour::cyan);
    EXPECT_EQ(console::background_of(menu.attribute()), console::colour::black);
}

// Each meal's line in its colour, the blanks before its number too: a line without a colour of
// its own keeps the one before it.
TEST(Menu, EachMealLineInItsColour) {
    struct Line {
        const char* text;
        int colour;
    };
    const Line lines[] = {{"    1.  HAMBURGER TEHDAS", console::colour::blue},
                          {"    2.  SPAGETTI VARASTO", console::colour::yellow},
                          {"    3.  LIHA TAVARAA", console::colour::yellow},
                          {"    4.  KANAN LIHAA JA PALJON", console::colour::yellow},
                          {"    5.  KALJAA, KALJAA PALJO!", console::colour::brown}};
    sim::Sim sim;
    sim.keep_pictures();
    sim.key_at(1000, '5').key_at(1000, 'x');
    serve(sim, fed_state());
    const console::Screen& menu = sim.screen_at(0);
    for (const Line& line : lines) {
        SCOPED_TRACE(line.text);
        const std::optional<int> row = sim::row_showing(menu, line.text);
        ASSERT_TRUE(row.has_value());
        const std::string_view written = meals[static_cast<std::size_t>(line.text[4] - '1')].menu_line;
        for (int column = 1; column <= static_cast<int>(written.size()); ++column) {
            EXPECT_EQ(console::foreground_of(menu.cell(column, *row).attribute), line.colour)
                << "column " << column;
        }
        EXPECT_EQ(console::foreground_of(menu.cell(40, *row).attribute), console::colour::light_grey)
            << "the rest of the row keeps the grey of the clear";
    }
}

// Each meal with each of its weight draws. Both draws of a meal read the same hundredth of a
// second, so the thirst draw is the weight draw modulo 2 (the smaller step for draws 0 and 2).
struct MealCase {
    char key;
    std::uint16_t draws;  // the weight draw is random_below(draws)
    std::uint16_t weight_draw;
    int weight;  // from 100, after thirst 3, without meat 2, chicken streak 3
    int thirst;
    int meals_without_meat;
    int chicken_streak;
    bool spoiled;
};

// clang-format off
const std::vector<MealCase> meal_cases = {
    // Key Draws Draw  Weight Thirst Without meat Chicken  Spoiled
    {'1',  4,    0,    112,   4,     3,           0,       false},
    {'1',  4,    1,    115,   5,     3,           0,       false},
    {'1',  4,    2,    110,   4,     3,           0,       false},
    {'1',  4,    3,     70,   3,     2,           3,       true},
    {'2',  4,    0,    114,   4,     3,           3,       false},
    {'2',  4,    1,    108,   5,     3,           3,       false},
    {'2',  4,    2,    112,   4,     3,           3,       false},
    {'2',  4,    3,     70,   3,     2,           3,       true},
    {'3',  4,    0,    117,   4,     0,           3,       false},
    {'3',  4,    1,    106,   5,     0,           3,       false},
    {'3',  4,    2,    113,   4,     0,           3,       false},
    {'3',  4,    3,     70,   3,     2,           3,       true},
    {'4',  4,    0,    113,   5,     2,           4,       false},
    {'4',  4,    1,    114,   6,     2,           4,       false},
    {'4',  4,    2,    105,   5,     2,           4,       false},
    {'4',  4,    3,     70,   3,     2,           3,       true},
    {'5',  3,    0,    103,   0,     2,           3,       false},
    {'5',  3,    1,    104,   0,     2,           3,       false},
    {'5',  3,    2,    102,   0,     2,           3,       false},
};
// clang-format on

TEST(Meals, EveryMealWithEveryDrawMovesWeightThirstAndCountersAsTheTableSays) {
    for (const MealCase& c : meal_cases) {
        SCOPED_TRACE(std::string("key ") + c.key + " draw " + std::to_string(c.weight_draw));
        sim::Sim sim(start_for({{0, c.draws, c.weight_draw}}));
        sim.key_at(0, static_cast<console::Byte>(c.key)).key_at(0, 'x');
        const game::GameState after = serve(sim, fed_state());
        EXPECT_EQ(after.weight, c.weight);
        EXPECT_EQ(after.thirst, c.thirst);
        EXPECT_EQ(after.meals_without_meat, c.meals_without_meat);
        EXPECT_EQ(after.chicken_streak, c.chicken_streak);
        EXPECT_EQ(after.meals, 7) << "the turn loop counts the menu, not the meal";
        EXPECT_EQ(after.choice, c.key - '0');
        EXPECT_EQ(after.last_key, 'x');
        EXPECT_EQ(after.last_draw, c.spoiled || c.key == '5' ? c.weight_draw : c.weight_draw % 2);
        EXPECT_TRUE(sim.tones().empty()) << "the key that opened the menu is a valid first choice";
    }
}

TEST(Meals, TwoReseedsInOneHundredthGiveTheThirstDrawFromTheWeightDraw) {
    // Over a run of start times the larger thirst step of chicken comes exactly with weight draw 1.
    for (int hundredths = 0; hundredths < 100; ++hundredths) {
        sim::Sim sim(sim::SimOptions{.start = {9, 41, 17, hundredths}});
        sim.key_at(0, '4').key_at(0, 'x');
        game::GameState state = fed_state();
        state.thirst = 0;
        const game::GameState after = serve(sim, state);
        const int step = after.weight - 100;
        if (step == -30) {
            EXPECT_EQ(after.thirst, 0);
        } else {
            EXPECT_EQ(after.thirst, step == 14 ? 3 : 2) << "weight step " << step;
        }
    }
}

TEST(Meals, ASpoiledMealCostsThirtyKiloAndCanTakeTheWeightBelowZero) {
    sim::Sim sim(start_for({{0, 4, 3}}));
    sim.keep_pictures();
    sim.key_at(0, '2').key_at(500, 'q');
    game::GameState state = fed_state();
    state.weight = 20;
    const game::GameState after = serve(sim, state);
    EXPECT_EQ(after.weight, -10);
    EXPECT_EQ(after.last_key, 'q');
    EXPECT_EQ(sim.now_ms(), 500) << "no pause: the screen waits only for its key";
    const console::Screen& seen = sim.screen_at(0);
    const int p = prompt_row(seen);
    EXPECT_EQ(sim::text_picture(seen, p, p + 7), golden(R"(
 Yes sööör?                             
                                        
                                        
       AAUUHH, mahaan koskee, ruokahan  
       on pilaantunutta perkele!!!!!!!  
                                        
       Nyt mää laihun!                  
                                        
)"));
    EXPECT_EQ(sim::foreground_picture(seen, p + 3, p + 6), golden(R"(
3333333333333333333333333333333333333377
3333333333333333333333333333333333333377
7777777777777777777777777777777777777777
3333333333333333333333777777777777777777
)"));
}

TEST(Meals, TheEatingScreenPausesThirteenSecondsBeforeItsClosingKey) {
    sim::Sim sim(start_for({{0, 3, 1}}));
    sim.keep_pictures();
    sim.key_at(0, '5').key_at(0, 'z');
    const game::GameState after = serve(sim, fed_state());
    EXPECT_EQ(sim.now_ms(), 13000) << "the key typed at once closes the screen when the pauses end";
    EXPECT_EQ(after.last_key, 'z');
    const auto& shots = sim.snapshots();
    ASSERT_EQ(shots.size(), 4U);
    EXPECT_EQ(shots[0].at_ms, 0);
    EXPECT_EQ(shots[1].at_ms, 2000);
    EXPECT_EQ(shots[2].at_ms, 7000);
    EXPECT_EQ(shots[3].at_ms, 12000);
    const int p = prompt_row(shots[0].screen);
    ASSERT_GT(p, 0);
    EXPECT_EQ(sim::text_picture(shots[0].screen, p + 1, p + 7), golden(R"(
                                        
                                        
                                        
                                        
                                        
                                        
                                        
)"));
    EXPECT_EQ(sim::text_picture(shots[3].screen, p, p + 8), golden(R"(
 Yes sööör?                             
                                        
 Rouskis, nam, hyvää, aahhh, orkkujen   
 verosta. Ellei peräti parenpaaa!!!!!   
                                        
 Ihan helvetin hyvää, aaahhhh, namii!   
                                        
 Annathan pian lisää!!                  
                                        
)"));
    EXPECT_EQ(sim::foreground_picture(shots[3].screen, p + 2, p + 7), golden(R"(
1111111111111111111111111111111111111177
1111111111111111111111111111111111111777
7777777777777777777777777777777777777777
4444444444444444444444444444444444444777
7777777777777777777777777777777777777777
1111111111111111111111777777777777777777
)"));
    EXPECT_EQ(sim::text_picture(shots[1].screen, p + 5, p + 5), std::string(40, ' ') + "\n")
        << "the red line waits five seconds";
}

TEST(Meals, WithoutAWaitingKeyTheEatingScreenWaitsForOne) {
    sim::Sim sim(start_for({{0, 3, 0}}));
    sim.key_at(0, '5').key_at(20000, 'k');
    serve(sim, fed_state());
    EXPECT_EQ(sim.now_ms(), 20000);
}

// The menu takes the digit of each meal in the table, and only those: every other key sounds
// 888 Hz for 300 ms, is otherwise ignored, and the menu waits on.
TEST(MenuChoice, EveryWrongKeySoundsTheToneOnceAndTheMenuWaitsOn) {
    const auto past_the_last = static_cast<console::Byte>('1' + meals.size());
    std::string wrong = "0";
    for (console::Byte digit = past_the_last; digit <= '9'; ++digit) {
        wrong += static_cast<char>(digit);
    }
    wrong += "aZ";
    sim::Sim sim;
    sim.keep_pictures();
    sim.keys_at(0, wrong).extended_at(0, 72).key_at(0, 'x');  // an arrow is two keys
    sim.key_at(5000, '5').key_at(5000, 'k');
    const game::GameState after = serve(sim, fed_state());
    EXPECT_EQ(after.choice, 5);
    const auto wrong_keys = static_cast<int>(wrong.size()) + 3;
    std::vector<sim::ToneChange> expected;
    for (int k = 0; k < wrong_keys; ++k) {
        expected.push_back({k * 300, 888});
        expected.push_back({k * 300 + 300, 0});
    }
    EXPECT_EQ(sim.tones(), expected);
    ASSERT_GE(sim.snapshots().size(), 2U);
    EXPECT_EQ(sim.snapshots()[1].at_ms, 5000)
        << "nothing is echoed and the menu does not change until the digit";
}

TEST(MenuChoice, TheDigitOfEveryMealInTheTableIsAccepted) {
    for (std::size_t meal = 0; meal < meals.size(); ++meal) {
        const auto key = static_cast<console::Byte>('1' + meal);
        SCOPED_TRACE(std::string(1, static_cast<char>(key)));
        sim::Sim sim;
        sim.key_at(0, key).key_at(0, 'x');
        const game::GameState after = serve(sim, fed_state());
        EXPECT_EQ(after.choice, static_cast<std::int16_t>(meal + 1));
        EXPECT_TRUE(sim.tones().empty());
    }
}

}  // namespace
}  // namespace core
