// The program's main sequence: start-up (title, splash, the game's start values) and the turn
// loop, which ends the program inside end_game.
#pragma once

#include "console/console.hpp"

namespace core {

[[noreturn]] void run_game(console::Console& con);

}  // namespace core
