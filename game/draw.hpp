// The two pieces of arithmetic every part of the game shares: the clock-seeded draw and the
// 16-bit step that wraps.
#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace game {

// Every draw reseeds from the time of day first, so two draws within one hundredth of a second
// come from the same seed. The draw is kept in last_draw and read back from there.
inline std::int16_t draw(console::Console& con, GameState& state, std::uint16_t n) {
    con.reseed_from_clock();
    state.last_draw = static_cast<std::int16_t>(con.random_below(n));
    return state.last_draw;
}

// A counter moved by a step, modulo 2^16 as every number of the game: never clamped.
constexpr std::int16_t stepped(std::int16_t value, int step) {
    return static_cast<std::int16_t>(value + step);
}

}  // namespace game
