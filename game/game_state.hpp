// GameState: the one record of game variables that lives for the whole run. Every number is a
// signed 16-bit value that wraps and is never clamped.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.hpp"

namespace game {

struct GameState {
    console::Byte last_key = 0;           // the last key awaited with read_key
    std::int16_t last_draw = 0;           // the most recent random draw
    std::int16_t weight = 20;             // kilograms; may fall to 0 or below
    std::int16_t meals = 0;               // food menus opened so far
    std::int16_t stage = 1;               // 1 to 9, picked from the weight
    std::int16_t thirst = 0;              // raised by every meal that can spoil, reset by beer
    std::int16_t chicken_streak = 0;      // chicken meals since the last hamburger
    std::int16_t meals_without_meat = 0;  // hamburger and spaghetti meals since the last meat
    std::int16_t choice = 0;              // the accepted menu choice, one of the menu's keys
    std::string player_name;              // at most 10 characters, for the high-score list
};

}  // namespace game
