// Where the 25 rows of the PC screen stand in a terminal: 80 terminal columns in both modes (a
// 40-column cell takes two), centred in a larger terminal, 24 of them in a terminal of 24 rows;
// and the message a smaller one shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/screen.hpp"

namespace terminal {

using console::Byte;
using console::cp437_glyphs;

inline constexpr int shown_columns = 80;
inline constexpr int shown_rows = 25;
// The fewest rows that show the screen: 80x24 is the first size of most terminals.
inline constexpr int least_rows = 24;

// Our own words, not the game's, so they are shown in UTF-8 as they are.
inline constexpr char32_t too_small_message[] = U"Pääte on liian pieni: tarvitaan vähintään 80×24 merkkiä.";

// The 0-based terminal position of the screen's top left corner; nullopt when the terminal is
// too small to show the screen.
struct Origin {
    int column;
    int row;

    friend bool operator==(const Origin&, const Origin&) = default;
};
std::optional<Origin> screen_origin(int terminal_columns, int terminal_rows);

// The row (1 or 25) that a terminal of 24 rows leaves out of this picture: a blank row 1 or 25
// that does not hold the cursor, else the one farther from the cursor. Blank is as a person sees
// it: the whole row one colour (blanks by their background, a █ by its colour), the colour that
// the row beside it mostly shows; a bar of another colour is part of the picture.
int left_out_row(const console::Screen& screen);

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
