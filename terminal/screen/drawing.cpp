// What the terminal shows of the game's screen.
#include "terminal/screen/drawing.hpp"

#include <utility>

namespace terminal {

namespace {

constexpr Instant blink_half_period = console::vga_frames_in_nanoseconds(console::text_blink_frames);

bool has_blinking(const Screen& screen) {
    for (int row = 1; row <= shown_rows; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            if (console::blinks(screen.cell(column, row).attribute)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// terminal_ is declared before painter_, so it takes its copy before the parameter is moved from.
Drawing::Drawing(PaintedTerminal terminal, Instant epoch)
    : terminal_(terminal), painter_(std::move(terminal)), blink_epoch_(epoch) {}

std::string Drawing::present(const Screen& screen, Instant now, int columns, int rows) {
    // The terminal's size is not compared: after a resize, forget() must come first, or an
    // unchanged picture returns empty here.
    const bool same = have_shown_ && shown_ == screen && !repaint_ &&
                      (!shown_blinks_ || blink_phase(now) == blink_phase_shown_);
    if (same) {
        return "";
    }
    shown_ = screen;
    have_shown_ = true;
    return draw(now, columns, rows);
}

std::string Drawing::again(Instant now, int columns, int rows) {
    return have_shown_ ? draw(now, columns, rows) : "";
}

void Drawing::forget() {
    painter_.forget();
    repaint_ = true;
}

// Even half periods since the epoch show the blinking cells and odd ones hide them, so blinking
// starts with the cells shown.
bool Drawing::blink_phase(Instant now) const { return ((now - blink_epoch_) / blink_half_period) % 2 == 0; }

bool Drawing::blink_due(Instant now) const { return shown_blinks_ && blink_phase(now) != blink_phase_shown_; }

std::optional<Instant> Drawing::next_blink_edge(Instant now) const {
    if (!shown_blinks_) {
        return std::nullopt;
    }
    // The division drops the part of a half period already gone. With epoch 50 and half period
    // 100, a `now` of 270 gives 50 + (2 + 1) * 100 = 350; a `now` of 250, itself an edge, gives
    // 350 too.
    return blink_epoch_ + ((now - blink_epoch_) / blink_half_period + 1) * blink_half_period;
}

std::string Drawing::draw(Instant now, int columns, int rows) {
    if (repaint_) {
        painter_.forget();
    }
    std::string bytes;
    if (screen_origin(columns, rows)) {
        const bool phase = blink_phase(now);
        bytes = painter_.paint(screen_view(shown_, columns, rows, phase, terminal_.depth));
        shown_blinks_ = has_blinking(shown_);
        blink_phase_shown_ = phase;
    } else {
        bytes = painter_.paint(message_view(columns, rows));
        // The message has no blinking cells, so no blink edge falls due while it stands.
        shown_blinks_ = false;
    }
    repaint_ = false;
    return bytes;
}

std::string Drawing::leaving() const {
    // The pen is reset before the clear, since some terminals erase in the current background.
    return have_shown_ ? pen_change(terminal_.depth, std::nullopt, Pen{}) + "\x1b[H\x1b[2J" : "";
}

// Every cell in its colours, so that no cell shows the terminal's own background, as the PC left
// its screen. Blinking cells are shown.
std::string Drawing::last_picture() const {
    if (!have_shown_) {
        return "";
    }
    const ColourDepth depth = terminal_.own_depth;
    // At exactly 80x25 the origin is 0,0 and no row is left out, so view row 0 is screen row 1 and
    // the 1-based cursor row serves as the loop's end.
    const View view = screen_view(shown_, shown_columns, shown_rows, true, depth);
    std::string out;
    std::optional<Pen> pen;
    for (int row = 0; row < shown_.cursor_row(); ++row) {
        for (int column = 0; column < shown_columns; ++column) {
            const ViewCell& cell = view.at(column, row);
            Pen to{cell.foreground, cell.background, needs_bold(depth, cell.foreground)};
            if (cell.blank() && pen) {  // a blank shows no foreground
                to.foreground = pen->foreground;
                to.bold = pen->bold;
            }
            out += pen_change(depth, pen, to) + terminal_.encode(cell.glyph);
            pen = to;
        }
        // The pen is reset before the line feed, so that a row scrolled in does not fill with the
        // last cell's background.
        out += pen_change(depth, pen, Pen{}) + "\n";
        pen = Pen{};
    }
    return out;
}

}  // namespace terminal
