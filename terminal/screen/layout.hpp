// Where the 25 rows of the PC screen stand in a terminal: 80 terminal columns in both modes (a
// 40-column cell takes two), centred in a larger terminal, as many as fit in a terminal of fewer
// rows; and the message a smaller one shows.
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
// The fewest rows that show every picture whole. 80x24 is the first size of most terminals, and
// tmux's status line takes one more; the last stages' scenes use rows 1 to 19 and leave the
// cursor on row 20, and no other picture needs more.
inline constexpr int least_rows = 20;

// Our own words, not the game's, so they are shown in UTF-8 as they are.
inline constexpr char32_t too_small_message[] = U"Pääte on liian pieni: tarvitaan vähintään 80×20 merkkiä.";

// The 0-based terminal position of the screen's top left corner; nullopt when the terminal is
// too small to show the screen.
struct Origin {
    int column;
    int row;

    friend bool operator==(const Origin&, const Origin&) = default;
};
std::optional<Origin> screen_origin(int terminal_columns, int terminal_rows);

// The rows of the screen (1-based, first to last) that a terminal of `terminal_rows` rows shows of
// this picture. Rows are left out at the edges one at a time: a blank edge row that does not hold
// the cursor (row 25 before row 1), else the edge row farther from the cursor. Blank is as a
// person sees it: the whole row one colour (blanks by their background, a █ by its colour), the
// colour that the row beside it mostly shows; a bar of another colour is part of the picture.
struct RowSpan {
    int first;
    int last;

    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};
RowSpan rows_in_view(const console::Screen& screen, int terminal_rows);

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
