// The screen's place in the terminal and the too-small message.
#include "terminal/screen/layout.hpp"

#include <algorithm>

namespace terminal {

std::optional<Origin> screen_origin(int terminal_columns, int terminal_rows) {
    if (terminal_columns < shown_columns || terminal_rows < least_rows) {
        return std::nullopt;
    }
    // Halving rounds down, so an odd column or row left over goes to the right or the bottom:
    // 100x30 gives column 10, row 2. With 20 to 24 rows the difference is negative and the row is
    // 0.
    return Origin{(terminal_columns - shown_columns) / 2, std::max(terminal_rows - shown_rows, 0) / 2};
}

namespace {
// The one colour a cell shows, or nullopt for a cell with a glyph in it.
std::optional<int> colour_seen(const console::Cell& cell) {
    const int foreground = console::foreground_of(cell.attribute) & 15;
    const int background = console::background_of(cell.attribute);
    if (cell.ch == 0 || cell.ch == ' ' || cell.ch == 255 || foreground == background) {
        return background;
    }
    // A blinking block alternates with its background, so it has no single colour.
    if (cell.ch == 219 && !console::blinks(cell.attribute)) {
        return foreground;
    }
    return std::nullopt;
}

bool blank_row(const console::Screen& screen, int row, int beside) {
    std::array<int, 16> seen_beside{};
    for (int column = 1; column <= screen.columns(); ++column) {
        if (const auto colour = colour_seen(screen.cell(column, beside))) {
            ++seen_beside[static_cast<std::size_t>(*colour)];
        }
    }
    // Cells with a glyph were not counted. A tie goes to the lowest colour number, and a row of
    // glyphs alone gives colour 0.
    const auto most = std::max_element(seen_beside.begin(), seen_beside.end());
    const int colour = static_cast<int>(most - seen_beside.begin());
    for (int column = 1; column <= screen.columns(); ++column) {
        // A cell with a glyph gives nullopt, which equals no colour, so one such cell makes the
        // row not blank.
        if (colour_seen(screen.cell(column, row)) != colour) {
            return false;
        }
    }
    return true;
}
}  // namespace

RowSpan rows_in_view(const console::Screen& screen, int terminal_rows) {
    const int cursor = screen.cursor_row();
    RowSpan span{1, shown_rows};
    // A terminal of 22 rows leaves out 3; one of 25 or more leaves out none.
    for (int left_out = shown_rows - std::max(terminal_rows, least_rows); left_out > 0; --left_out) {
        const bool last_blank = cursor != span.last && blank_row(screen, span.last, span.last - 1);
        const bool first_blank = cursor != span.first && blank_row(screen, span.first, span.first + 1);
        // With the cursor on row 20 of 1 to 25 the distances are 19 and 5, so row 1 goes unless
        // row 25 is blank. A cursor on an edge row is at distance 0, so the other edge goes and
        // the cursor stays in the span.
        const bool last_farther = cursor - span.first < span.last - cursor;
        if (last_blank || (!first_blank && last_farther)) {
            --span.last;
        } else {
            ++span.first;
        }
    }
    return span;
}

std::vector<MessageLine> too_small_lines(int terminal_columns, int terminal_rows) {
    const std::u32string message = too_small_message;
    const auto width = static_cast<std::size_t>(std::max(terminal_columns, 1));
    std::vector<std::u32string> lines;
    std::u32string line;
    std::size_t start = 0;
    while (start < message.size()) {
        std::size_t end = message.find(U' ', start);
        if (end == std::u32string::npos) {
            end = message.size();
        }
        // The rest of a cut word is dropped, not carried over: `start` moves past the whole word.
        const std::u32string word = message.substr(start, std::min(end - start, width));
        // The 1 is the blank between words. At width 16, "Pääte on liian" has 14 characters and
        // "pieni:" would make 21, so a new line begins.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? U"" : U" ") + word;
        start = end + 1;
    }
    lines.push_back(line);

    std::vector<MessageLine> placed;
    // Lines that do not fit are dropped from the end, so the message's beginning stays.
    const int rows = std::min(static_cast<int>(lines.size()), std::max(terminal_rows, 1));
    const int top = (std::max(terminal_rows, 1) - rows) / 2;
    for (int i = 0; i < rows; ++i) {
        const auto& text = lines[static_cast<std::size_t>(i)];
        placed.push_back({(terminal_columns - static_cast<int>(text.size())) / 2, top + i, text});
    }
    return placed;
}

}  // namespace terminal
