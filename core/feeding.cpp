// Feeding: the food menu, read_choice, the meals and the eating and spoiled-food screens.
#include "core/feeding.hpp"

#include <cstddef>

#include "core/meals.hpp"
#include "game/draw.hpp"

namespace core {

namespace {

using console::colour::black;
using console::colour::blue;
using console::colour::cyan;
using console::colour::red;
using console::colour::white;
constexpr int wrong_key_hz = 888;
constexpr int wrong_key_ms = 300;

// After text the first line end only closes that row, so a count of 3 leaves two blank rows; a
// count of 0 or less writes nothing.
void line_ends(console::Console& con, int count) {
    for (int i = 0; i < count; ++i) {
        con.write_line();
    }
}

// Rows 2 and 5 to 9 of the 40-column screen; the prompt waits at column 13 of row 11, in cyan.
void show_menu(console::Console& con) {
    con.set_text_mode(menu_width);
    con.set_background(black);
    con.clear_screen();
    con.write_line();
    con.set_text_colour(white);
    con.write_text(" NO MITÄS TUNGETAAN SUUHUN!?"_cp);
    line_ends(con, 3);
    for (const Meal& meal : meals) {
        if (meal.colour) {
            con.set_text_colour(*meal.colour);
        }
        con.write_text(meal.menu_line);
        con.write_line();
    }
    con.set_text_colour(cyan);
    con.write_line();
    con.write_text(" Yes sööör? "_cp);
}

// Turns a counter's table entry into its new value. The step goes through stepped, so 32767 plus
// one wraps to -32768.
std::int16_t counted(std::int16_t value, Count count) {
    switch (count) {
        case Count::adds_one:
            return game::stepped(value, 1);
        case Count::resets:
            return 0;
        case Count::keeps:
            break;
    }
    return value;
}

}  // namespace

// Every key overwrites state.choice, a refused one too, so the value is within the limits only
// once this returns. Both limits are accepted; with low above high no key could end the loop.
void read_choice(console::Console& con, game::GameState& state, std::int16_t low, std::int16_t high) {
    for (;;) {
        // An arrow or function key sends two codes, so it is judged as two keys and beeps twice.
        const console::Byte ch = con.read_key();
        state.choice = static_cast<std::int16_t>(console::digit_value(ch));
        if (state.choice >= low && state.choice <= high) {
            return;
        }
        con.tone_on(wrong_key_hz);
        con.pause_ms(wrong_key_ms);
        con.tone_off();
    }
}

void serve_meal(console::Console& con, game::GameState& state) {
    show_menu(con);
    read_choice(con, state, 1, static_cast<std::int16_t>(meals.size()));
    // The choice counts from 1 and the table from 0: key 5 picks meals[4]. The limits given to
    // read_choice keep the index inside the table.
    const Meal& meal = meals[static_cast<std::size_t>(state.choice - 1)];
    // With a range of 3 the draw can't reach spoiled_draw, which is 3, so beer never spoils and
    // the index into the three weight steps stays valid.
    const std::int16_t weight_draw = game::draw(con, state, meal.can_spoil ? 4 : 3);
    // Leaves before the diet counters: a spoiled meal changes neither thirst, meals_without_meat
    // nor chicken_streak. The weight loss happens inside the screen function.
    if (weight_draw == spoiled_draw) {
        show_spoiled_screen(con, state);
        return;
    }
    state.weight = game::stepped(state.weight, meal.weight_steps[static_cast<std::size_t>(weight_draw)]);
    if (meal.thirst_steps) {
        // This draw replaces last_draw, which is why the weight draw is held in a local. For meal
        // 4 at thirst 3, draw 1 adds 3 and gives 6, over the limit of 5 that check_end tests next
        // turn.
        const std::int16_t thirst_draw = game::draw(con, state, 2);
        state.thirst =
            game::stepped(state.thirst, (*meal.thirst_steps)[static_cast<std::size_t>(thirst_draw)]);
    } else {
        // No second draw is made here, so last_draw still holds the weight draw.
        state.thirst = 0;
    }
    state.meals_without_meat = counted(state.meals_without_meat, meal.meals_without_meat);
    state.chicken_streak = counted(state.chicken_streak, meal.chicken_streak);
    // Reported once weight and counters are final, and before the screen's long pauses.
    con.checkpoint(console::Checkpoint::meal_eaten(state.choice, state.weight));
    show_eating_screen(con, state);
}

void show_spoiled_screen(console::Console& con, game::GameState& state) {
    line_ends(con, 3);
    con.write_text("       AAUUHH, mahaan koskee, ruokahan"_cp);
    con.write_line();
    con.write_text("       on pilaantunutta perkele!!!!!!!"_cp);
    line_ends(con, 2);
    con.write_text("       Nyt mää laihun!"_cp);
    con.write_line();
    // Weight may go below zero: 20 kg becomes -10. Calling this function again would take the loss
    // again.
    state.weight = game::stepped(state.weight, -spoiled_loss);
    con.checkpoint(console::Checkpoint::meal_spoiled(state.choice, state.weight));
    state.last_key = con.read_key();
}

// Thirteen seconds of pauses in all; keys pressed meanwhile wait, and the first closes the screen.
void show_eating_screen(console::Console& con, game::GameState& state) {
    line_ends(con, 2);
    con.set_text_colour(blue);
    con.pause_ms(2000);
    con.write_text(" Rouskis, nam, hyvää, aahhh, orkkujen "_cp);
    con.write_line();
    con.write_text(" verosta. Ellei peräti parenpaaa!!!!!"_cp);
    con.write_line();
    con.set_text_colour(red);
    con.pause_ms(5000);
    con.write_line();
    con.write_text(" Ihan helvetin hyvää, aaahhhh, namii!"_cp);
    con.write_line();
    con.pause_ms(5000);
    con.set_text_colour(blue);
    con.write_line();
    con.write_text(" Annathan pian lisää!!"_cp);
    con.write_line();
    con.pause_ms(1000);
    state.last_key = con.read_key();
}

}  // namespace core
