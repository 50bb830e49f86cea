// Pictures of a screen for golden tests: rows of glyphs, and rows of colour digits (hex), with
// trailing blanks kept, so a test can compare whole screens as literal multi-line strings.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.hpp"

namespace sim {

using console::screen_rows;

std::string text_picture(const console::Screen& screen, int first_row = 1, int last_row = screen_rows);
std::string foreground_picture(const console::Screen& screen, int first_row = 1, int last_row = screen_rows);
std::string background_picture(const console::Screen& screen, int first_row = 1, int last_row = screen_rows);
// One row as UTF-8 glyphs without its trailing blanks.
std::string row_text(const console::Screen& screen, int row);
// The first row whose row_text is `text`, if one is: a test finds a line by what it says, so
// that a line added above it moves nothing that the test reads.
std::optional<int> row_showing(const console::Screen& screen, std::string_view text);
// A golden picture written as R"(<line end>...)": the text after its first line end.
std::string golden(std::string_view literal);
// '*' where a cell blinks, '.' elsewhere.
std::string blink_picture(const console::Screen& screen, int first_row = 1, int last_row = screen_rows);

}  // namespace sim

namespace console {
// Test output: a screen as its mode, cursor and rows of glyphs.
void PrintTo(const Screen& screen, std::ostream* out);
}  // namespace console
