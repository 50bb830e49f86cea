// The picture a terminal shows, cell by cell, and the bytes that turn one picture into the next:
// only the cells that changed, or a clear and the drawing where that is shorter; each colour
// change in its shortest SGR, a run of blanks erased and a run of one glyph repeated where that
// is shorter and the terminal has the control, the cursor moved the shortest way.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.hpp"
#include "terminal/screen/layout.hpp"
#include "terminal/screen/palette.hpp"

namespace terminal {

// One terminal cell as a person sees it: a blank shows only its background, whatever its
// foreground; colours are PC colours or own_colour.
struct ViewCell {
    char32_t glyph = U' ';
    std::int8_t foreground = own_colour;
    std::int8_t background = own_colour;

    bool blank() const { return glyph == U' '; }
    friend bool operator==(const ViewCell&, const ViewCell&) = default;
};

// What a terminal shows: the part of it that the program draws, cell by cell, row by row, and the
// cursor (0-based, in the part); everywhere else the terminal shows blanks in its own colours. The
// part is all the cells kept, however large the terminal.
struct View {
    int columns = 0;  // of the part
    int rows = 0;
    int left = 0;  // where the part stands in the terminal
    int top = 0;
    int terminal_columns = 0;
    int terminal_rows = 0;
    std::vector<ViewCell> cells;
    int cursor_column = 0;
    int cursor_row = 0;
    bool cursor_shown = false;

    // The whole of a terminal of `columns` x `rows`.
    View(int columns_, int rows_);
    // A part of `columns` x `rows` at `left`, `top` in a terminal of `terminal_columns` x
    // `terminal_rows`.
    View(int terminal_columns_, int terminal_rows_, int left_, int top_, int columns_, int rows_);
    bool whole() const { return columns == terminal_columns && rows == terminal_rows; }
    ViewCell& at(int column, int row) { return cells[index(column, row)]; }
    const ViewCell& at(int column, int row) const { return cells[index(column, row)]; }
    friend bool operator==(const View&, const View&) = default;

private:
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(column);
    }
};

// The screen (the part of the terminal it takes) in a terminal of `columns` x `rows` that can hold
// it (see screen_origin), blinking
// cells shown or hidden by `blink_shown`. A █ that does not blink is a blank in its colour, so no
// font leaves gaps between rows, wherever the terminal can show that colour as a background.
View screen_view(const console::Screen& screen, int columns, int rows, bool blink_shown, ColourDepth depth);

// The too-small message (the part of the terminal it takes) in the terminal's own colours,
// without a cursor.
View message_view(int columns, int rows);

// The controls beside the cursor's moves, the clear and SGR that the terminal's entry says it has,
// each in the ECMA-48 form that the painter writes; a terminal without one is drawn without it.
struct Controls {
    bool erase_characters = false;  // terminfo ech: CSI n X
    bool erase_to_row_end = false;  // terminfo el: CSI K
    bool column_move = false;       // terminfo hpa: CSI n G
    bool repeat = false;            // terminfo rep: the glyph, then CSI n b for n more

    friend bool operator==(const Controls&, const Controls&) = default;
};

// What the painter needs to know of the terminal.
struct PaintedTerminal {
    ColourDepth depth = ColourDepth::none;  // while the game plays
    // With the terminal's own palette, as the last picture is drawn after the palette is given back.
    ColourDepth own_depth = ColourDepth::none;
    bool erases_in_colour = false;  // an erase fills with the current background (terminfo bce)
    // A line feed moves the cursor down and no more: the driver adds no carriage return (curses'
    // nonl), and the terminal's own line feed is one (terminfo cud1).
    bool line_feed_moves_down = false;
    Controls controls;
    std::string show_cursor;  // terminfo cnorm
    std::string hide_cursor;  // terminfo civis
    // A glyph as the terminal's character set writes it.
    std::function<std::string(char32_t)> encode;
};

// The SGR that selects `cell`'s colours for the next output, from what the terminal has selected
// (nullopt: not known); the shorter of changing what differs and starting again from the reset.
struct Pen {
    int foreground = own_colour;
    int background = own_colour;
    bool bold = false;

    friend bool operator==(const Pen&, const Pen&) = default;
};
std::string pen_change(ColourDepth depth, const std::optional<Pen>& from, const Pen& to);

// Remembers what the terminal shows and sends only the difference.
class Painter {
public:
    explicit Painter(PaintedTerminal terminal);

    // The bytes that make the terminal show `next`, the fewest of its ways: the cells that changed,
    // or a clear and the drawing (always when what the terminal shows is not known: the first
    // picture, after forget(), or a new size).
    std::string paint(const View& next);
    // The terminal's content is no longer known (a resize, a stop, another program drew on it).
    void forget();

private:
    void clear_for(std::string& out, const View& next, int background);
    std::vector<std::pair<int, std::size_t>> clear_backgrounds(const View& next) const;
    bool draw(std::string& out, const View& next, std::size_t limit);
    std::optional<int> erase_run(std::string& out, const View& next, int column, int row);
    int repeat(std::string& out, const View& next, int column, int row, const std::string& glyph);
    void advance_to(std::string& out, int column, int row);
    void move_to(std::string& out, int column, int row);
    std::string way_to(int column, int row) const;
    std::string down_or_up(int row) const;
    std::string across(int column) const;
    void use_pen(std::string& out, const ViewCell& cell);
    bool draws_alike(const ViewCell& cell) const;

    PaintedTerminal terminal_;
    std::optional<View> known_;
    std::optional<Pen> pen_;
    int column_ = -1;  // the cursor's; -1: not known (after the last column, a terminal may wrap)
    int row_ = -1;
    std::optional<bool> cursor_shown_;
};

}  // namespace terminal
