#include "web/screen_text.hpp"

#include <algorithm>

namespace web {

namespace {
// CP437's shades, box lines and blocks: pictures, not words.
constexpr console::Byte first_art = 0xB0;
constexpr console::Byte last_art = 0xDF;

bool is_art(console::Byte ch) { return ch >= first_art && ch <= last_art; }

bool in_its_background(const console::Cell& cell) {
    return (cell.attribute & 0x0F) == ((cell.attribute >> 4) & 0x07);
}
}  // namespace

std::string readable_row_utf8(const console::Screen& screen, int row) {
    // Whatever stands between two pieces of art on a row is part of the picture too (the
    // creature's eyes and mouth), so an animation frame is not news.
    int first_art_column = screen.columns() + 1;
    int last_art_column = 0;
    for (int column = 1; column <= screen.columns(); ++column) {
        if (is_art(screen.cell(column, row).ch)) {
            first_art_column = std::min(first_art_column, column);
            last_art_column = column;
        }
    }
    std::string text;
    for (int column = 1; column <= screen.columns(); ++column) {
        const console::Cell cell = screen.cell(column, row);
        const bool picture = column >= first_art_column && column <= last_art_column;
        text += picture || in_its_background(cell) ? std::string(" ") : console::glyph_utf8(cell.ch);
    }
    return text;
}

}  // namespace web
