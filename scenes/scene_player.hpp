// The scene player: one stage scene per turn (message, frame 1, pause, wipe, frame 2, pause).
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace scenes {

// Plays the scene of `stage` (1 to 9); reads state.weight and writes state.last_draw only.
void play_stage_scene(console::Console& con, game::GameState& state, std::int16_t stage);

// Paints rows 5 to 22 with blue bars from column 10 of row 5; ends brown at column 1 of row 23.
void wipe(console::Console& con);

}  // namespace scenes
