// The order in which the splash logo is put together, piece by piece.
#pragma once

#include <array>

#include "title/logo_font.hpp"

namespace title {

struct LogoStep {
    int letter;  // 1-6, left to right
    int row;     // screen row 5-9
    int pause_ms;
};

// The scattered order, so the word comes together instead of being written out.
// clang-format off
inline constexpr std::array<LogoStep, logo_letter_count * logo_rows> logo_order = {{
    // letter row pause
    {1, 5, 500},
    {2, 5, 500},
    {6, 9, 500},
    {3, 6, 300},
    {1, 9,   0},
    {2, 9, 500},
    {1, 6, 500},
    {5, 9, 500},
    {2, 7, 500},
    {2, 6, 500},
    {2, 8,   0},
    {3, 9, 500},
    {3, 7, 500},
    {3, 8, 500},
    {3, 5, 500},
    {4, 5, 500},
    {4, 7, 500},
    {6, 7, 500},
    {4, 9, 500},
    {4, 6,   0},
    {4, 8, 500},
    {5, 5, 500},
    {5, 7, 500},
    {1, 8, 500},
    {5, 8, 500},
    {5, 6,   0},
    {6, 5, 500},
    {1, 7, 500},
    {6, 8, 500},
    {6, 6,   0},
}};
// clang-format on

namespace detail {

consteval bool logo_order_draws_every_piece_once() {
    std::array<std::array<int, logo_rows>, logo_letter_count> drawn{};
    for (const LogoStep& step : logo_order) {
        if (step.letter < 1 || step.letter > logo_letter_count || step.row < logo_first_row ||
            step.row >= logo_first_row + logo_rows) {
            return false;
        }
        ++drawn[step.letter - 1][step.row - logo_first_row];
    }
    for (const auto& letter : drawn) {
        for (const int times : letter) {
            if (times != 1) {
                return false;
            }
        }
    }
    return true;
}

consteval int logo_order_ms() {
    int ms = 0;
    for (const LogoStep& step : logo_order) {
        ms += step.pause_ms;
    }
    return ms;
}

}  // namespace detail

static_assert(detail::logo_order_draws_every_piece_once(), "each of the thirty pieces is drawn once");
static_assert(detail::logo_order_ms() == 12300, "the logo takes 12300 ms to build");

}  // namespace title
