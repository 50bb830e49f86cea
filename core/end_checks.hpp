// The four end checks at the head of every turn: the first that holds shows its message and ends
// the game.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "game/game_state.hpp"

namespace core {

using console::operator""_cp;

struct EndCheck {
    std::int16_t game::GameState::* counter;
    bool exact;  // the counter equals the limit; otherwise it is over it
    std::int16_t limit;
    bool clears_first;
    std::string_view message;
};

// clang-format off
inline constexpr std::array<EndCheck, 4> end_checks = {{
    // Counter                          Exact  Limit  Clears  Message
    {&game::GameState::meals,                 true,  30,    false,  "Aikasi loppu äjjä!"_cp},
    {&game::GameState::thirst,                false, 5,     true,   " Nyt mää kuolen jannoon!!!"_cp},
    {&game::GameState::meals_without_meat,    false, 3,     true,   " Nyt mää kuolen lihan puutteeseen!!"_cp},
    {&game::GameState::chicken_streak,        false, 4,     true,   " Nyt mää kuolen lihan hamporgerin puutteeseen!!"_cp},
}};
// clang-format on
static_assert(end_checks[0].counter == &game::GameState::meals, "thirty menus are checked before any death");

// Returns when no check holds; otherwise shows the message, reads a key and never returns.
void check_end(console::Console& con, game::GameState& state);

}  // namespace core
