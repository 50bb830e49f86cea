// The rules by which text lands on the PC text screen.
#include "console/screen.hpp"

#include <algorithm>
#include <cassert>

namespace console {

namespace {
constexpr Byte backspace_byte = 8;
constexpr Byte line_feed_byte = 10;
constexpr Byte carriage_return_byte = 13;
}  // namespace

Screen::Screen() { set_text_mode(max_columns); }

const Cell& Screen::cell(int column, int row) const {
    assert(column >= 1 && column <= columns_ && row >= 1 && row <= screen_rows);
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

Cell& Screen::at(int column, int row) {
    return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

void Screen::set_text_mode(int columns) {
    // The attribute is reset before clear, which fills the cells with it.
    columns_ = columns == 40 ? 40 : max_columns;
    attribute_ = normal_attribute;
    clear();
}

void Screen::set_text_colour(int colour) {
    const bool blink = colour >= 16;
    // Colour 20 gives foreground 4 blinking, and 142 (yellow with blink) gives 14 blinking.
    attribute_ = make_attribute(colour & 15, blink, background_of(attribute_));
}

void Screen::set_background(int colour) {
    attribute_ = make_attribute(foreground_of(attribute_), blinks(attribute_), colour & 7);
}

void Screen::clear() {
    for (auto& row : cells_) {
        // All 80 cells are filled even with 40 columns, as the comparison of screens looks at the
        // hidden ones too.
        row.fill(Cell{' ', attribute_});
    }
    cursor_column_ = 1;
    cursor_row_ = 1;
}

void Screen::go_to(int column, int row) {
    // A bad column or row leaves both coordinates as they were, so the cursor stays within the
    // bounds that put relies on.
    if (column >= 1 && column <= columns_ && row >= 1 && row <= screen_rows) {
        cursor_column_ = column;
        cursor_row_ = row;
    }
}

// The column stays. On row 25 the rows move up by one, the top one is lost, and the new bottom row
// takes the current colours, not those of the text above.
void Screen::line_feed() {
    if (cursor_row_ < screen_rows) {
        ++cursor_row_;
        return;
    }
    std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
    cells_.back().fill(Cell{' ', attribute_});
}

void Screen::new_line() {
    cursor_column_ = 1;
    line_feed();
}

void Screen::put(Byte b) {
    switch (b) {
        case bell_byte:
            return;
        case backspace_byte:
            // Backspace erases nothing and stops at column 1, without going back to the row above.
            cursor_column_ = std::max(1, cursor_column_ - 1);
            return;
        case line_feed_byte:
            line_feed();
            return;
        case carriage_return_byte:
            cursor_column_ = 1;
            return;
        default:
            break;
    }
    at(cursor_column_, cursor_row_) = Cell{b, attribute_};
    // The wrap comes at once, not with the next byte: a byte put at column 80 of row 25 scrolls
    // the screen and leaves the cursor at column 1.
    if (cursor_column_ < columns_) {
        ++cursor_column_;
    } else {
        new_line();
    }
}

std::string Screen::row_utf8(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        text += glyph_utf8(cell(column, row).ch);
    }
    return text;
}

}  // namespace console
