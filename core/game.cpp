// The start-up and the turn loop.
#include "core/game.hpp"

#include "core/end_checks.hpp"
#include "core/feeding.hpp"
#include "core/stage_choice.hpp"
#include "core/turn.hpp"
#include "game/draw.hpp"
#include "scenes/scene_player.hpp"
#include "title/splash.hpp"
#include "title/title_screen.hpp"

namespace core {

namespace {
constexpr int turn_columns = 80;
}  // namespace

void run_game(console::Console& con) {
    title::show_title(con);
    title::show_splash(con);
    // The key that ended the title is the first key of this line: Enter there ends it at once.
    con.read_line(0);
    game::GameState state;
    state.last_key = con.read_key();
    state.weight = 20;
    con.set_text_mode(turn_columns);
    state.stage = 1;
    state.thirst = 0;
    state.meals_without_meat = 0;
    state.chicken_streak = 0;
    state.meals = 0;
    turn_loop(con, state);
}

// Two points of entry: the top (mode and clear) after the start and after every menu, and the end
// checks after a turn without a menu, whose screen keeps the scene's brown on blue.
void turn_loop(console::Console& con, game::GameState& state) {
    for (;;) {
        con.set_text_mode(turn_columns);
        con.clear_screen();
        do {
            // A meal that kills shows its message here, at the head of the next turn.
            check_end(con, state);
            show_weight_screen(con, state);
            con.checkpoint(console::Checkpoint::turn(state.weight));
            state.stage = choose_stage(state.weight, state.stage);
            scenes::play_stage_scene(con, state, state.stage);
            drift(con, state);
        } while (!con.key_waiting());
        state.meals = game::stepped(state.meals, 1);
        serve_meal(con, state);
    }
}

}  // namespace core
