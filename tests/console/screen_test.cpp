// The screen model: colours, wrap, scroll and the bytes that act.
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sim/screen_compare.hpp"
#include "sim/sim.hpp"

namespace console {
namespace {

using sim::text_picture;

// Goes through put one byte at a time, so wraps, scrolls and control bytes take effect between
// bytes as they would in play.
void put_all(Screen& s, std::string_view bytes) {
    for (const char b : bytes) {
        s.put(static_cast<Byte>(b));
    }
}

TEST(Screen, TextColourAndBackgroundFollowThePcRules) {
    struct Case {
        int colour;
        int foreground;
        bool blink;
    };
    // The foreground is the colour mod 16 and anything above 15 blinks: 16 gives 0 blinking, 132
    // gives 4 and 143 gives 15, both blinking.
    const Case cases[] = {{0, 0, false},  {7, 7, false},   {15, 15, false}, {16, 0, true},
                          {132, 4, true}, {143, 15, true}, {255, 15, true}};
    for (const auto& c : cases) {
        Screen s;
        s.set_background(3);
        s.set_text_colour(c.colour);
        EXPECT_EQ(foreground_of(s.attribute()), c.foreground) << c.colour;
        EXPECT_EQ(blinks(s.attribute()), c.blink) << c.colour;
        EXPECT_EQ(background_of(s.attribute()), 3) << "text colour changed the background";
    }
    Screen s;
    // The reverse order of the loop above: the background is set last and must leave the
    // foreground 4 and its blink alone.
    s.set_text_colour(132);
    s.set_background(12);  // mod 8: red
    EXPECT_TRUE(sim::same_colours(s.attribute(), make_attribute(4, true, 4)));
}

// The VGA's 70.086 frames a second: text 16 frames shown and 16 hidden, the cursor 8 and 8, the
// rate both editions blink at (the terminal in nanoseconds, the page from the same numbers).
TEST(Screen, BlinkingKeepsTheVgaFrameRate) {
    // 16 frames x 10^12 / 70086 is 228290956.8, and the fraction is dropped.
    EXPECT_EQ(vga_frames_in_nanoseconds(text_blink_frames), 228'290'956);
    EXPECT_EQ(vga_frames_in_nanoseconds(cursor_blink_frames), 114'145'478);
    // Catches a rounded frame length being multiplied up: 14268184 ns x 70086 would fall 56176 ns
    // short.
    EXPECT_EQ(vga_frames_in_nanoseconds(70'086), 1'000'000'000'000);  // 1000 seconds
}

TEST(Screen, TextModeGivesABlankScreenInTheNormalColours) {
    for (const int columns : {40, 80}) {
        Screen s;
        // Colours, cursor and a cell are all changed first, so that anything the mode switch fails
        // to reset shows below.
        s.set_text_colour(14);
        s.set_background(1);
        s.go_to(5, 5);
        s.put('X');
        s.set_text_mode(columns);
        EXPECT_EQ(s.columns(), columns);
        EXPECT_TRUE(sim::same_colours(s.attribute(), normal_attribute));
        EXPECT_EQ(s.cursor_column(), 1);
        EXPECT_EQ(s.cursor_row(), 1);
        EXPECT_EQ(s.cell(5, 5), (Cell{' ', normal_attribute}));
    }
}

TEST(Screen, ClearFillsInTheCurrentColoursAndGoToIgnoresPositionsOffTheScreen) {
    Screen s;
    s.set_text_mode(40);
    s.set_background(1);
    s.set_text_colour(14);
    s.clear();
    EXPECT_EQ(s.cell(40, 25), (Cell{' ', make_attribute(14, false, 1)}));
    s.go_to(7, 9);
    // Positions count from 1, and the limit follows the mode: column 41 is off this screen though
    // an 80-column one has it.
    for (const auto& [column, row] : {std::pair{41, 1}, {0, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
        s.go_to(column, row);
        EXPECT_EQ(s.cursor_column(), 7) << column << "," << row;
        EXPECT_EQ(s.cursor_row(), 9) << column << "," << row;
    }
    s.go_to(40, 25);
    EXPECT_EQ(s.cursor_column(), 40);
}

TEST(Screen, AFullRowWrapsAtOnceAndALineEndAfterItLeavesABlankRow) {
    for (const int columns : {40, 80}) {
        Screen s;
        s.set_text_mode(columns);
        put_all(s, std::string(static_cast<std::size_t>(columns), 'x'));
        EXPECT_EQ(s.cursor_column(), 1);
        EXPECT_EQ(s.cursor_row(), 2);
        // The wrap has already moved the cursor to row 2, so this line end goes on to row 3; a
        // wrap put off until the next character would end on row 2.
        s.new_line();
        EXPECT_EQ(s.cursor_row(), 3);
        EXPECT_EQ(s.cell(1, 2).ch, ' ');
    }
}

TEST(Screen, TheLastCharacterOfRow25ScrollsAtOnceWithTheNewRowInTheCurrentColours) {
    Screen s;
    s.set_text_mode(40);
    s.put('T');  // row 1, lost by the scroll
    s.go_to(1, 2);
    s.put('S');
    // Set only after T and S are written, so that the new row 25 can be told from one filled in
    // the normal colours.
    s.set_background(1);
    s.set_text_colour(14);
    s.go_to(1, 25);
    put_all(s, std::string(39, 'a'));
    EXPECT_EQ(s.cell(1, 25).ch, 'a') << "no scroll before the 40th character";
    s.put('z');
    EXPECT_EQ(s.cursor_row(), 25);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.cell(1, 1).ch, 'S');
    EXPECT_EQ(s.cell(40, 24).ch, 'z');
    for (int column = 1; column <= 40; ++column) {
        ASSERT_EQ(s.cell(column, 25), (Cell{' ', make_attribute(14, false, 1)})) << column;
    }
}

TEST(Screen, ControlBytesActInsteadOfShowing) {
    Screen s;
    s.go_to(5, 3);
    // a and b take columns 5 and 6, and the 8 brings the cursor back from 7 to 6.
    put_all(s, "ab\b");
    EXPECT_EQ(s.cursor_column(), 6) << "8 moves one column left";
    s.put('\r');
    EXPECT_EQ(s.cursor_column(), 1) << "13 returns to column 1";
    s.put('\b');
    EXPECT_EQ(s.cursor_column(), 1) << "8 stops at column 1";
    s.go_to(4, 3);
    s.put('\n');
    EXPECT_EQ(s.cursor_column(), 4) << "10 keeps the column";
    EXPECT_EQ(s.cursor_row(), 4);
    s.put(7);
    EXPECT_EQ(s.cursor_column(), 4) << "7 does not show";
    // The b is still there because 8 moves the cursor without erasing.
    EXPECT_EQ(text_picture(s, 3, 4),
              std::string("    ab") + std::string(74, ' ') + "\n" + std::string(80, ' ') + "\n");

    s.go_to(9, 25);
    s.put('q');
    s.put('\n');
    EXPECT_EQ(s.cursor_row(), 25) << "10 on row 25 scrolls";
    EXPECT_EQ(s.cell(9, 24).ch, 'q');
}

TEST(Screen, EveryOtherByteShowsAsItsGlyph) {
    Screen s;
    // The length is given because the 0 byte would otherwise end the string after its first
    // character.
    put_all(s, std::string("\x1A\x00\x01\xDB\xB2\x7F", 6));
    // 16 counts UTF-8 bytes: five glyphs of three bytes each and one blank, which is how the 0
    // byte shows.
    EXPECT_EQ(s.row_utf8(1).substr(0, 16), "→ ☺█▓⌂");
    EXPECT_EQ(s.cursor_column(), 7);
}

}  // namespace
}  // namespace console
