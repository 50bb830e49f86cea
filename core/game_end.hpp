// The end of every game: the high-score entry above 200 kg, the head of "enkka.dat", the final
// Enter and the exit.
#pragma once

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace core {

// Entered with the cursor at column 1 of row 2, below the end message; exits with status 0, or
// through error_stop when the high-score file is missing or fails.
[[noreturn]] void end_game(console::Console& con, game::GameState& state);

}  // namespace core
