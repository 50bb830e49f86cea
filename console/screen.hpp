// Screen: the PC colour text screen as data. 25 rows of 40 or 80 cells, each a CP437 byte and a
// colour attribute, a cursor and the current colours, with the rules by which text lands on it
// (wrap at the right edge, scroll at the bottom, the bytes that act). No I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/cp437.hpp"

namespace console {

inline constexpr int screen_rows = 25;
inline constexpr int max_columns = 80;

// The sixteen colours of the PC text palette; a foreground with `blink` added blinks, and
// backgrounds use the first eight.
namespace colour {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;
inline constexpr int blink = 128;
}  // namespace colour

// The bell: the console rings it, the screen shows nothing for it.
inline constexpr Byte bell_byte = 7;

// The VGA attribute byte: bit 7 blink, bits 4-6 background, bits 0-3 foreground.
using Attribute = std::uint8_t;

constexpr Attribute make_attribute(int foreground, bool blink, int background) {
    return static_cast<Attribute>((blink ? 0x80 : 0) | ((background & 7) << 4) | (foreground & 15));
}
constexpr int foreground_of(Attribute a) { return a & 15; }
constexpr int background_of(Attribute a) { return (a >> 4) & 7; }
constexpr bool blinks(Attribute a) { return (a & 0x80) != 0; }

// The VGA's blink, counted in its frames of 70.086 a second: blinking text is shown 16 frames and
// hidden 16, the cursor lit 8 and dark 8. The terminal and the page both blink by these.
inline constexpr int vga_frame_millihertz = 70'086;
inline constexpr int text_blink_frames = 16;
inline constexpr int cursor_blink_frames = 8;
constexpr std::int64_t vga_frames_in_nanoseconds(int frames) {
    return frames * std::int64_t{1'000'000'000'000} / vga_frame_millihertz;
}

// Light grey on black: the colours of an ordinary prompt, and ours wherever the screen under the
// cursor cannot be read at start-up.
inline constexpr Attribute normal_attribute = make_attribute(7, false, 0);

struct Cell {
    Byte ch = ' ';
    Attribute attribute = normal_attribute;

    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
public:
    Screen();

    int columns() const { return columns_; }
    // 1-based; a position off the screen is a programming error.
    const Cell& cell(int column, int row) const;
    int cursor_column() const { return cursor_column_; }
    int cursor_row() const { return cursor_row_; }
    Attribute attribute() const { return attribute_; }

    // 40 or 80 columns (anything but 40 is 80): blank screen in the normal colours, cursor home.
    void set_text_mode(int columns);
    // 0-15: that foreground without blinking; 16 and over: blinking, foreground mod 16.
    void set_text_colour(int colour);
    // Background mod 8; foreground and blinking stay.
    void set_background(int colour);
    // Every cell blank in the current colours; cursor home.
    void clear();
    // Off-screen positions are ignored.
    void go_to(int column, int row);
    // One byte at the cursor in the current colours. 8, 10 and 13 move the cursor instead of
    // showing; 7 does nothing here (the console rings the bell).
    void put(Byte b);
    // Column 1 of the next row; on the last row the screen scrolls up instead.
    void new_line();

    // The glyphs of one row as UTF-8 (byte 0 as a blank), for pictures of the screen.
    std::string row_utf8(int row) const;

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    Cell& at(int column, int row);
    void line_feed();

    int columns_ = max_columns;
    int cursor_column_ = 1;
    int cursor_row_ = 1;
    Attribute attribute_ = normal_attribute;
    std::array<std::array<Cell, max_columns>, screen_rows> cells_{};
};

}  // namespace console
