// Comparisons of screens for tests that say, when they fail, what a reader wants to know: the
// colours by name ("light grey on blue") and the two pictures row by row with the differing
// cells marked. Each returns a GoogleTest AssertionResult: EXPECT_TRUE(sim::same_colours(a, b)).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace sim {

using console::Attribute;
using console::screen_rows;

// "light grey", "brown", ... for PC colour 0-15.
std::string_view colour_name(int colour);
// "yellow on blue", with ", blinking" for a blinking foreground.
std::string colours_name(Attribute attribute);

// The same attribute; else both named.
::testing::AssertionResult same_colours(Attribute got, Attribute want);

// The foregrounds (or backgrounds) of rows first_row to last_row as foreground_picture (or
// background_picture) draws them, against the picture `want`; else both pictures row by row,
// the differing cells marked, and the first of them named with their colours.
::testing::AssertionResult same_foregrounds(const console::Screen& screen, std::string_view want,
                                            int first_row = 1, int last_row = screen_rows);
::testing::AssertionResult same_backgrounds(const console::Screen& screen, std::string_view want,
                                            int first_row = 1, int last_row = screen_rows);

// Two pictures of equal shape, one character a cell: `got` and `want` side by side, row by row,
// with a line of '^' under each row that differs, marking its differing cells.
std::string side_by_side(std::string_view got, std::string_view want);

}  // namespace sim
