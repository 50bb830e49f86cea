// The terminal's picture and the bytes between two pictures.
#include "terminal/screen/painter.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>
#include <utility>

#include "console/cp437.hpp"

namespace terminal {

using console::Byte;
using console::Cell;

namespace {
constexpr Byte solid_block = 219;

// A cell as the terminal draws it, in the `width` terminal columns it takes. A terminal without
// colours shows every cell in its own, a bright foreground in bold.
std::array<ViewCell, 2> cells_of(const Cell& cell, int width, bool blink_shown, ColourDepth depth) {
    const auto a = cell.attribute;
    const bool colours = depth != ColourDepth::none;
    const int bright = console::foreground_of(a) >= 8 ? console::colour::white : own_colour;
    const auto foreground = static_cast<std::int8_t>(colours ? console::foreground_of(a) : bright);
    const auto background = static_cast<std::int8_t>(colours ? console::background_of(a) : own_colour);
    const auto blank = ViewCell{U' ', own_colour, background};
    if ((console::blinks(a) && !blink_shown) || cell.ch == 0 || cell.ch == ' ' || cell.ch == 255) {
        return {blank, blank};
    }
    if (cell.ch == solid_block && !console::blinks(a) && shows_background(depth, foreground)) {
        const auto solid = ViewCell{U' ', own_colour, foreground};
        return {solid, solid};
    }
    const std::array<char32_t, 2> glyphs =
        width == 2 ? doubled_glyphs(cell.ch) : std::array<char32_t, 2>{console::cp437_glyphs[cell.ch], U' '};
    const auto second = glyphs[1] == U' ' ? blank : ViewCell{glyphs[1], foreground, background};
    return {ViewCell{glyphs[0], foreground, background}, second};
}

std::string number(int n) { return std::to_string(n); }

std::string shortest(std::initializer_list<std::string> choices) {
    return *std::min_element(choices.begin(), choices.end(),
                             [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
}

// A count after CSI: 1 is the default, and goes without.
std::string csi_count(int n, char final) { return "\x1b[" + (n == 1 ? std::string() : number(n)) + final; }
}  // namespace

View::View(int columns_, int rows_) : View(columns_, rows_, 0, 0, columns_, rows_) {}

View::View(int terminal_columns_, int terminal_rows_, int left_, int top_, int columns_, int rows_)
    : columns(columns_),
      rows(rows_),
      left(left_),
      top(top_),
      terminal_columns(terminal_columns_),
      terminal_rows(terminal_rows_),
      cells(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

View screen_view(const console::Screen& screen, int columns, int rows, bool blink_shown, ColourDepth depth) {
    const auto origin = screen_origin(columns, rows);
    if (!origin) {
        return View(columns, rows, 0, 0, 0, 0);
    }
    // In a terminal of fewer rows the rows left out at the edges move the picture up.
    const RowSpan span = rows_in_view(screen, rows);
    View view(columns, rows, origin->column, origin->row, shown_columns, span.last - span.first + 1);
    const int width = shown_columns / screen.columns();
    for (int row = span.first; row <= span.last; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            const auto cells = cells_of(screen.cell(column, row), width, blink_shown, depth);
            for (int k = 0; k < width; ++k) {
                view.at(terminal_column_of(column, screen.columns()) + k, row - span.first) =
                    cells[static_cast<std::size_t>(k)];
            }
        }
    }
    view.cursor_column = terminal_column_of(screen.cursor_column(), screen.columns());
    const int cursor_row = std::clamp(screen.cursor_row(), 1, shown_rows);
    view.cursor_row = std::clamp(cursor_row, span.first, span.last) - span.first;
    view.cursor_shown = cursor_row >= span.first && cursor_row <= span.last;
    return view;
}

View message_view(int columns, int rows) {
    const std::vector<MessageLine> lines = too_small_lines(columns, rows);
    int left = columns;
    int right = 0;
    for (const MessageLine& line : lines) {
        left = std::min(left, std::max(line.column, 0));
        right = std::max(right, std::min(line.column + static_cast<int>(line.text.size()), columns));
    }
    const int top = lines.empty() ? 0 : std::min(lines.front().row, rows);
    const int bottom = lines.empty() ? 0 : std::min(lines.back().row + 1, rows);
    View view(columns, rows, left, top, std::max(right - left, 0), std::max(bottom - top, 0));
    for (const MessageLine& line : lines) {
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const int column = line.column + static_cast<int>(i);
            if (column >= left && column < right && line.row < bottom) {
                view.at(column - left, line.row - top).glyph = line.text[i];
            }
        }
    }
    return view;
}

std::string pen_change(ColourDepth depth, const std::optional<Pen>& from, const Pen& to) {
    if (from == to) {
        return "";
    }
    const auto sgr = [](const std::vector<std::string>& parameters) {
        std::string out = "\x1b[";
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            out += (i > 0 ? ";" : "") + parameters[i];
        }
        return out + "m";
    };
    // From the reset: "0" goes without when it is all.
    std::vector<std::string> afresh = {"0"};
    if (to.bold) {
        afresh.emplace_back("1");
    }
    if (to.foreground != own_colour) {
        afresh.push_back(colour_parameters(depth, to.foreground, false));
    }
    if (to.background != own_colour) {
        afresh.push_back(colour_parameters(depth, to.background, true));
    }
    std::string reset = afresh.size() == 1 ? "\x1b[m" : sgr(afresh);
    if (!from) {
        return reset;
    }
    std::vector<std::string> changes;
    if (from->bold != to.bold) {
        changes.emplace_back(to.bold ? "1" : "22");
    }
    if (from->foreground != to.foreground) {
        changes.push_back(colour_parameters(depth, to.foreground, false));
    }
    if (from->background != to.background) {
        changes.push_back(colour_parameters(depth, to.background, true));
    }
    return shortest({reset, sgr(changes)});
}

Painter::Painter(PaintedTerminal terminal) : terminal_(std::move(terminal)) {
    if (!terminal_.encode) {
        terminal_.encode = console::utf8_of;
    }
}

void Painter::forget() {
    known_.reset();
    pen_.reset();
    column_ = row_ = -1;
    cursor_shown_.reset();
}

void Painter::move_to(std::string& out, int column, int row) {
    out += way_to(column, row);
    column_ = column;
    row_ = row;
}

std::string Painter::way_to(int column, int row) const {
    if (column == column_ && row == row_) {
        return "";
    }
    const int terminal_column = known_->left + column;
    const int terminal_row = known_->top + row;
    std::string way =
        "\x1b[" +
        (terminal_row == 0 && terminal_column == 0 ? std::string()
         : terminal_column == 0                    ? number(terminal_row + 1)
                                : number(terminal_row + 1) + ";" + number(terminal_column + 1)) +
        "H";
    if (column_ >= 0 && row_ >= 0) {
        // A line feed goes down a row (and, where the terminal's driver adds a carriage return, to
        // its start): after a carriage return it is the next row's start either way.
        const bool row_start = column == 0 && known_->left == 0;
        way = shortest(
            {way, row_start && row == row_ + 1 ? std::string("\r\n") : down_or_up(row) + across(column)});
    }
    return way;
}

// From the cursor's row to `row`, in the same column.
std::string Painter::down_or_up(int row) const {
    constexpr int most_line_feeds = 3;  // more are longer than CSI n B
    if (row < row_) {
        return csi_count(row_ - row, 'A');
    }
    const int rows = row - row_;
    return terminal_.line_feed_moves_down && rows <= most_line_feeds
               ? std::string(static_cast<std::size_t>(rows), '\n')
           : rows == 0 ? std::string()
                       : csi_count(rows, 'B');
}

// From the cursor's column to `column`, in the same row.
std::string Painter::across(int column) const {
    constexpr int most_backspaces = 3;  // more are longer than CSI n D
    if (column == column_) {
        return "";
    }
    if (column == 0 && known_->left == 0) {
        return "\r";
    }
    const int left = column_ - column;
    std::string relative = column > column_          ? csi_count(column - column_, 'C')
                           : left <= most_backspaces ? std::string(static_cast<std::size_t>(left), '\b')
                                                     : csi_count(left, 'D');
    if (!terminal_.controls.column_move) {
        return relative;
    }
    return shortest({relative, "\x1b[" + number(known_->left + column + 1) + "G"});
}

// Whether `cell` looks the same drawn with the pen as it is, so it can be written over as it is
// instead of moving past it.
bool Painter::draws_alike(const ViewCell& cell) const {
    if (!pen_ || cell.background != pen_->background) {
        return false;
    }
    return cell.blank() || (cell.foreground == pen_->foreground &&
                            pen_->bold == needs_bold(terminal_.depth, cell.foreground));
}

void Painter::use_pen(std::string& out, const ViewCell& cell) {
    Pen to{cell.foreground, cell.background, needs_bold(terminal_.depth, cell.foreground)};
    if (cell.blank() && pen_) {  // a blank shows no foreground
        to.foreground = pen_->foreground;
        to.bold = pen_->bold;
    }
    out += pen_change(terminal_.depth, pen_, to);
    pen_ = to;
}

// From a cleared terminal, in `background` (own_colour: the terminal's own).
void Painter::clear_for(std::string& out, const View& next, int background) {
    const Pen clear{.background = background};
    out += pen_change(terminal_.depth, pen_, clear) + "\x1b[H\x1b[2J";
    known_.emplace(next.terminal_columns, next.terminal_rows, next.left, next.top, next.columns, next.rows);
    for (ViewCell& cell : known_->cells) {
        cell.background = static_cast<std::int8_t>(clear.background);
    }
    pen_ = clear;
    // The cursor stands at the terminal's top left corner, where the part may not begin.
    column_ = next.left == 0 ? 0 : -1;
    row_ = next.top == 0 ? 0 : -1;
}

// The backgrounds a clear may leave, each with the fewest bytes a clear in it and the drawing can
// take (the clear, and a byte at least for each run of one kind of cell that the clear does not
// leave), fewest first: the terminal's own, and where an erase fills with the current background,
// the two that the picture has most (a clear in one that few cells have is never the cheapest).
// Outside the part the terminal shows its own colours, as only a clear in them leaves it.
std::vector<std::pair<int, std::size_t>> Painter::clear_backgrounds(const View& next) const {
    std::vector<int> backgrounds = {own_colour};
    if (terminal_.erases_in_colour && next.whole()) {
        std::array<int, 17> count{};
        for (const ViewCell& cell : next.cells) {
            ++count[static_cast<std::size_t>(cell.background + 1)];
        }
        for (int most = 0; most < 2; ++most) {
            const auto at = std::max_element(count.begin(), count.end());
            const int background = static_cast<int>(at - count.begin()) - 1;
            if (*at > 0 && background != own_colour) {
                backgrounds.push_back(background);
            }
            *at = 0;
        }
    }
    std::vector<std::pair<int, std::size_t>> least;
    for (const int background : backgrounds) {
        const ViewCell cleared{.background = static_cast<std::int8_t>(background)};
        std::size_t runs = 0;
        for (int row = 0; row < next.rows; ++row) {
            for (int column = 0; column < next.columns; ++column) {
                const ViewCell& cell = next.at(column, row);
                runs += cell != cleared && (column == 0 || next.at(column - 1, row) != cell) ? 1 : 0;
            }
        }
        least.emplace_back(background, std::string_view("\x1b[H\x1b[2J").size() + runs);
    }
    std::sort(least.begin(), least.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return least;
}

// A run of blanks of one colour from `column`, to the last one that changes in it, erased where
// that is shorter than writing it; returns the last column done, or nullopt when not erased.
std::optional<int> Painter::erase_run(std::string& out, const View& next, int column, int row) {
    const ViewCell& cell = next.at(column, row);
    View& known = *known_;
    int end = column;
    int changed_end = column;
    while (end < next.columns && next.at(end, row) == cell) {
        changed_end = known.at(end, row) == cell ? changed_end : end + 1;
        ++end;
    }
    // An erase to the end of the row would reach past the part where the terminal is wider.
    const bool to_row_end = end == next.columns && next.left + next.columns == next.terminal_columns &&
                            terminal_.controls.erase_to_row_end;
    if (!to_row_end && !terminal_.controls.erase_characters) {
        return std::nullopt;
    }
    const int count = changed_end - column;
    const std::string erase = to_row_end ? std::string("\x1b[K") : "\x1b[" + number(count) + "X";
    // After an erase in the row the cursor stands where it was: a move follows.
    if (count <= static_cast<int>(erase.size()) + (to_row_end ? 0 : 4)) {
        return std::nullopt;
    }
    // An erase to the end of the row may as well begin earlier, over cells that stay as they are,
    // where the way there is shorter (the row's start after a line feed).
    int from = column;
    while (to_row_end && from > 0 && next.at(from - 1, row) == cell && known.at(from - 1, row) == cell) {
        --from;
    }
    if (way_to(from, row).size() >= way_to(column, row).size()) {
        from = column;
    }
    move_to(out, from, row);
    use_pen(out, cell);
    out += erase;
    const int erased_end = to_row_end ? end : changed_end;
    for (int k = column; k < erased_end; ++k) {
        known.at(k, row) = cell;
    }
    return erased_end - 1;
}

// After `glyph` was written at `column`, the run of cells like it from there to the last one that
// changes, repeated where the terminal repeats and that is shorter than writing them; returns the
// last column done.
int Painter::repeat(std::string& out, const View& next, int column, int row, const std::string& glyph) {
    if (!terminal_.controls.repeat) {
        return column;
    }
    const ViewCell& cell = next.at(column, row);
    int changed_end = column;
    for (int k = column + 1; k < next.columns && next.at(k, row) == cell; ++k) {
        changed_end = known_->at(k, row) == cell ? changed_end : k;
    }
    const int more = changed_end - column;
    const std::string control = csi_count(more, 'b');
    if (more == 0 || control.size() >= glyph.size() * static_cast<std::size_t>(more)) {
        return column;
    }
    out += control;
    for (int k = column + 1; k <= changed_end; ++k) {
        known_->at(k, row) = cell;
    }
    return changed_end;
}

// To `column` of the cursor's row: the cells that stay as they are between the cursor and it are
// written again, where that is shorter than moving past them.
void Painter::advance_to(std::string& out, int column, int row) {
    if (row != row_ || column_ < 0 || column <= column_) {
        return;
    }
    std::string again;
    bool alike = true;
    for (int k = column_; k < column && alike; ++k) {
        alike = draws_alike(known_->at(k, row));
        again += terminal_.encode(known_->at(k, row).glyph);
    }
    const std::string move = way_to(column, row);
    out += alike && again.size() < move.size() ? again : move;
    column_ = column;
}

// The cheapest way to `next`: the cells that changed, or a clear in one of its backgrounds and the
// drawing. Either is one string, sent in one write, so a clear is never seen without its drawing.
std::string Painter::paint(const View& next) {
    const auto frame = [](const View& v) {
        return std::tuple(v.terminal_columns, v.terminal_rows, v.left, v.top, v.columns, v.rows);
    };
    std::optional<Painter> best_way;
    std::string best;
    if (known_ && frame(*known_) == frame(next)) {
        best_way = *this;
        best_way->draw(best, next, std::string::npos);
    }
    for (const auto& [background, least] : clear_backgrounds(next)) {
        if (best_way && least >= best.size()) {
            break;
        }
        Painter way = *this;
        std::string out;
        way.clear_for(out, next, background);
        // A way that is no shorter than the best is left as soon as it is known not to be.
        if (!way.draw(out, next, best_way ? best.size() : std::string::npos)) {
            continue;
        }
        if (!best_way || out.size() < best.size()) {
            best = std::move(out);
            best_way = std::move(way);
        }
    }
    *this = std::move(*best_way);
    return best;
}

// The cells of `next` that differ from what the terminal shows, then the cursor; false, and the
// picture left half drawn, once the bytes reach `limit`.
bool Painter::draw(std::string& out, const View& next, std::size_t limit) {
    View& known = *known_;
    for (int row = 0; row < next.rows; ++row) {
        if (out.size() >= limit) {
            return false;
        }
        for (int column = 0; column < next.columns; ++column) {
            const ViewCell& cell = next.at(column, row);
            if (known.at(column, row) == cell) {
                continue;
            }
            if (cell.blank() && (terminal_.erases_in_colour || cell.background == own_colour)) {
                if (const std::optional<int> done = erase_run(out, next, column, row)) {
                    column = *done;
                    continue;
                }
            }
            advance_to(out, column, row);
            move_to(out, column, row);
            use_pen(out, cell);
            const std::string glyph = terminal_.encode(cell.glyph);
            out += glyph;
            known.at(column, row) = cell;
            column = repeat(out, next, column, row, glyph);
            // After the last column a terminal may wrap at the next character or not.
            column_ = next.left + column + 1 < next.terminal_columns ? column + 1 : -1;
        }
    }
    if (next.cursor_shown) {
        move_to(out, next.cursor_column, next.cursor_row);
    }
    if (cursor_shown_ != next.cursor_shown) {
        out += next.cursor_shown ? terminal_.show_cursor : terminal_.hide_cursor;
        cursor_shown_ = next.cursor_shown;
    }
    known.cursor_column = next.cursor_column;
    known.cursor_row = next.cursor_row;
    known.cursor_shown = next.cursor_shown;
    return out.size() < limit;
}

}  // namespace terminal
