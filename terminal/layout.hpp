// Where the 25 rows of the PC screen stand in a terminal: 80 terminal columns in both modes (a
// 40-column cell takes two), centred in a larger terminal; and the message a smaller one shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"

namespace terminal {

using console::Byte;
using console::cp437_glyphs;

inline constexpr int shown_columns = 80;
inline constexpr int shown_rows = 25;

// Our own words, not the game's, so they are shown in UTF-8 as they are.
inline constexpr char32_t too_small_message[] = U"Pääte on liian pieni: tarvitaan vähintään 80×25 merkkiä.";

// The 0-based terminal position of the screen's top left corner; nullopt when the terminal is
// too small to hold the screen.
struct Origin {
    int column;
    int row;

    friend bool operator==(const Origin&, const Origin&) = default;
};
std::optional<Origin> screen_origin(int terminal_columns, int terminal_rows);

// The terminal columns of cell `column` (1-based) in a mode of `columns`, from the origin.
constexpr int terminal_column_of(int column, int columns) { return (column - 1) * (shown_columns / columns); }

// The two glyphs of a 40-column cell: block graphics and shades (176-223) twice, so a bar stays a
// bar; any other character followed by a blank in the cell's background.
constexpr std::array<char32_t, 2> doubled_glyphs(Byte ch) {
    const char32_t glyph = cp437_glyphs[ch];
    return {glyph, ch >= 176 && ch <= 223 ? glyph : U' '};
}

// One line of the too-small message, placed (0-based) in the terminal.
struct MessageLine {
    int column;
    int row;
    std::u32string text;

    friend bool operator==(const MessageLine&, const MessageLine&) = default;
};
// The message broken at blanks into lines no wider than the terminal, each centred, the block
// centred vertically; a word wider than the terminal is cut.
std::vector<MessageLine> too_small_lines(int terminal_columns, int terminal_rows);

}  // namespace terminal
