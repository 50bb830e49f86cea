// The program's main sequence: start-up (title, splash, the game's start values) and the turn
// loop, which ends the program inside end_game.
#pragma once

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace core {

// The program entry: the start-up, then turn_loop; the program ends inside end_game.
[[noreturn]] void run_game(console::Console& con);

// Turn after turn from the top: the end checks, the weight screen, the stage and its scene, the
// drift, and a menu when a key is waiting.
[[noreturn]] void turn_loop(console::Console& con, game::GameState& state);

}  // namespace core
