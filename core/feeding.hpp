// Feeding: the 40-column food menu, the choice, the meal and the screen after it.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace core {

// The menu, the choice (the waiting key is its first key), the meal and its screen.
void serve_meal(console::Console& con, game::GameState& state);

// Waits for a key whose digit value lies in [low, high] and leaves it in state.choice; every
// other key sounds 888 Hz for 300 ms.
void read_choice(console::Console& con, game::GameState& state, std::int16_t low, std::int16_t high);

// The screens below the menu's prompt after a meal eaten and after a spoiled one; each ends on a
// key read into state.last_key. The spoiled one also takes the 30 kg off.
void show_eating_screen(console::Console& con, game::GameState& state);
void show_spoiled_screen(console::Console& con, game::GameState& state);

}  // namespace core
