// The steps of one turn around the scene: the weight screen before it and the drift after it.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace core {

// The weight step of each drift draw.
inline constexpr std::array<std::int16_t, 5> drift_steps = {
    // Draw 0  1   2   3   4
    10, -5, 8, -3, 2,
};

// Blue screen, "   Elukkasi painaa <weight> kg" on row 1, the cursor at column 1 of row 3. No
// colour is set: after a turn without a menu the line keeps the scene's brown.
void show_weight_screen(console::Console& con, const game::GameState& state);

// Clears the scene away and moves the weight by a random drift step.
void drift(console::Console& con, game::GameState& state);

}  // namespace core
