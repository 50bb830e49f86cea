// The start-up and the turn loop (in progress).
#include "core/game.hpp"

#include "core/game_state.hpp"
#include "scenes/scene_player.hpp"
#include "title/splash.hpp"
#include "title/title_screen.hpp"

namespace core {

void run_game(console::Console& con) {
    title::show_title(con);
    title::show_splash(con);
    con.read_line(0);
    GameState state;
    state.last_key = con.read_key();
    con.set_text_mode(80);
    for (;;) {
        scenes::play_stage_scene(con, state, state.stage);
        if (con.key_waiting()) {
            con.exit_program(0);
        }
    }
}

}  // namespace core
