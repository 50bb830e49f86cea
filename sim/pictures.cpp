// Pictures of a screen for golden tests.
#include "sim/pictures.hpp"

#include <ostream>

namespace sim {

using console::background_of;
using console::blinks;
using console::Cell;
using console::foreground_of;
using console::glyph_utf8;
using console::Screen;

namespace {

// Turns a range of screen rows into text by asking a per-cell function for each cell's characters;
// the glyph, colour and blink pictures differ only in that function. Rows and columns count from
// 1, both ends of the range are included, and the last row too ends with a line end. The other
// helpers find a row by its text and prepare literals for comparison with these pictures.
template <typename CellDigit>
std::string picture(const Screen& screen, int first_row, int last_row, CellDigit digit) {
    std::string out;
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            out += digit(screen.cell(column, row));
        }
        out += '\n';
    }
    return out;
}

// The mask keeps the index within the 16 digits whatever the value.
char hex_digit(int value) { return "0123456789ABCDEF"[value & 15]; }

}  // namespace

std::string text_picture(const Screen& screen, int first_row, int last_row) {
    return picture(screen, first_row, last_row, [](const Cell& c) { return glyph_utf8(c.ch); });
}

std::string foreground_picture(const Screen& screen, int first_row, int last_row) {
    return picture(screen, first_row, last_row,
                   [](const Cell& c) { return std::string(1, hex_digit(foreground_of(c.attribute))); });
}

std::string background_picture(const Screen& screen, int first_row, int last_row) {
    return picture(screen, first_row, last_row,
                   [](const Cell& c) { return std::string(1, hex_digit(background_of(c.attribute))); });
}

std::string row_text(const Screen& screen, int row) {
    std::string text = screen.row_utf8(row);
    // On a row of blanks alone the search gives npos, and adding 1 wraps it to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Rows are compared without their trailing blanks, so a `text` that ends in a blank matches none,
// and an empty one finds the first blank row.
std::optional<int> row_showing(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= screen_rows; ++row) {
        if (row_text(screen, row) == text) {
            return row;
        }
    }
    return std::nullopt;
}

// Whatever stands before the first line end is dropped with it; a literal without one comes back
// whole.
std::string golden(std::string_view literal) {
    const auto first_end = literal.find('\n');
    return std::string(first_end == std::string_view::npos ? literal : literal.substr(first_end + 1));
}

std::string blink_picture(const Screen& screen, int first_row, int last_row) {
    return picture(screen, first_row, last_row,
                   [](const Cell& c) { return std::string(1, blinks(c.attribute) ? '*' : '.'); });
}

}  // namespace sim

namespace console {
// It stands in the namespace of Screen because GoogleTest finds PrintTo by argument-dependent
// lookup.
void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.columns() << " columns, cursor " << screen.cursor_column() << "," << screen.cursor_row()
         << ":\n"
         << sim::text_picture(screen);
}
}  // namespace console
