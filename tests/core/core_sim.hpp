// Running pieces of the game on the sim and reading back what the screen showed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.hpp"
#include "sim/pictures.hpp"
#include "sim/seed_search.hpp"
#include "sim/sim.hpp"

namespace core::testing {

// How long the scene of `stage` plays, measured on the sim.
sim::SimMs scene_ms(std::int16_t stage);

using sim::row_text;
using sim::start_for;

// The weight shown on row 1 of a turn's screen ("   Elukkasi painaa <weight> kg"), if it shows.
std::optional<int> weight_shown(const console::Screen& screen);

using sim::golden;

// A list file that holds nothing but its title line.
inline const std::string list_header = "Enkkalista\r\n";

// Rows first to last of a picture without their trailing blanks, each ended by a line end.
std::string trimmed_rows(const console::Screen& screen, int first_row, int last_row);

}  // namespace core::testing
