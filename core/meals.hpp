// The meal table: the lines of the food menu and what each meal does to the creature.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.hpp"

namespace core {

using console::operator""_cp;
namespace colour = console::colour;

// How a meal moves one of the diet counters.
enum class Count { keeps, adds_one, resets };

struct Meal {
    std::optional<int> colour;  // set before the menu line; none: the line keeps the colour before
    std::string_view menu_line;
    std::array<std::int16_t, 3> weight_steps;                 // by weight draw 0, 1, 2
    bool can_spoil;                                           // the weight draw is of four, and draw 3 spoils
    std::optional<std::array<std::int16_t, 2>> thirst_steps;  // by thirst draw; none: thirst := 0
    Count meals_without_meat;
    Count chicken_streak;
};

inline constexpr int spoiled_draw = 3;
inline constexpr std::int16_t spoiled_loss = 30;

// clang-format off
inline constexpr std::array<Meal, 5> meals = {{
    // Colour         Menu line                                Weight by draw  Spoils  Thirst by draw  Without meat     Chicken streak
    {colour::blue,   "    1.  HAMBURGER TEHDAS "_cp,              {12, 15, 10},   true,   {{{1, 2}}},     Count::adds_one, Count::resets},
    {colour::yellow, "    2.  SPAGETTI VARASTO"_cp,               {14,  8, 12},   true,   {{{1, 2}}},     Count::adds_one, Count::keeps},
    {std::nullopt,   "    3.  LIHA TAVARAA"_cp,                   {17,  6, 13},   true,   {{{1, 2}}},     Count::resets,   Count::keeps},
    {std::nullopt,   "    4.  KANAN LIHAA JA PALJON"_cp,          {13, 14,  5},   true,   {{{2, 3}}},     Count::keeps,    Count::adds_one},
    {colour::brown,  "    5.  KALJAA, KALJAA PALJO!"_cp,          { 3,  4,  2},   false,  std::nullopt,   Count::keeps,    Count::keeps},
}};
// clang-format on

inline constexpr int menu_width = 40;
static_assert(
    [] {
        for (const Meal& meal : meals) {
            if (meal.menu_line.size() > menu_width || meal.can_spoil != meal.thirst_steps.has_value()) {
                return false;
            }
        }
        return true;
    }(),
    "every line fits the 40-column menu, and only the meal that never spoils quenches thirst");

}  // namespace core
