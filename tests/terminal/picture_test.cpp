// The terminal's picture: solid blocks as blanks in their colour, the 24-row view of the game's
// pictures on the sim, and the bytes from one picture to the next.
#include "terminal/picture.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/game.hpp"
#include "sim/sim.hpp"

namespace terminal {
namespace {

using console::Screen;

// The glyphs of one view row, trailing blanks dropped.
std::string view_row(const View& view, int row) {
    std::string text;
    for (int column = 0; column < view.columns; ++column) {
        text += utf8_of(view.at(column, row).glyph);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

Screen screen_with(std::initializer_list<std::pair<int, console::Byte>> colour_and_byte) {
    Screen screen;
    for (const auto& [colour, byte] : colour_and_byte) {
        screen.set_text_colour(colour);
        screen.put(byte);
    }
    return screen;
}

TEST(Picture, SolidBlocksThatDoNotBlinkAreBlanksInTheirColourWhereTheTerminalHasIt) {
    using console::colour::blink;
    using console::colour::brown;
    using console::colour::yellow;
    const Screen screen = screen_with(
        {{brown, 219}, {yellow, 219}, {brown + blink, 219}, {brown, 223}, {brown, 177}, {brown, 'A'}});
    const std::array<ViewCell, 6> brown_on_black = {{{U' ', own_colour, brown},
                                                     {U' ', own_colour, yellow},
                                                     {U'█', brown, 0},
                                                     {U'▀', brown, 0},
                                                     {U'▒', brown, 0},
                                                     {U'A', brown, 0}}};
    const View view = screen_view(screen, 80, 25, true, ColourDepth::xterm256);
    for (int column = 0; column < 6; ++column) {
        EXPECT_EQ(view.at(column, 0), brown_on_black[static_cast<std::size_t>(column)]) << column;
    }
    // 8 colours have no bright background: a yellow block keeps its glyph, in bold
    const View ansi8 = screen_view(screen, 80, 25, true, ColourDepth::ansi8);
    EXPECT_EQ(ansi8.at(0, 0), (ViewCell{U' ', own_colour, brown}));
    EXPECT_EQ(ansi8.at(1, 0), (ViewCell{U'█', yellow, 0}));
    // a blinking cell in its hidden half shows its background only
    EXPECT_EQ(screen_view(screen, 80, 25, false, ColourDepth::xterm256).at(2, 0),
              (ViewCell{U' ', own_colour, 0}));
}

TEST(Picture, TwentyFourRowsLeaveOutABlankEdgeRowElseTheOneFarthestFromTheCursor) {
    Screen screen;
    screen.set_background(console::colour::blue);
    screen.clear();
    for (const int row : {2, 24}) {
        screen.go_to(1, row);
        screen.put('x');
    }
    screen.go_to(1, 2);
    EXPECT_EQ(left_out_row(screen), 25) << "both edges blank";
    screen.go_to(1, 25);
    EXPECT_EQ(left_out_row(screen), 1) << "not the cursor's row";
    screen.put('y');
    screen.go_to(1, 1);
    screen.put('z');
    screen.go_to(1, 5);
    EXPECT_EQ(left_out_row(screen), 25) << "neither blank: farther from the cursor on row 5";
    screen.go_to(1, 20);
    EXPECT_EQ(left_out_row(screen), 1) << "neither blank: farther from the cursor on row 20";
    // a bar of another colour is no blank
    Screen bar;
    bar.set_background(console::colour::cyan);
    for (int column = 1; column <= 80; ++column) {
        bar.put(' ');
    }
    bar.go_to(1, 24);
    bar.put('x');
    bar.go_to(1, 24);
    EXPECT_EQ(left_out_row(bar), 25);
    bar.go_to(1, 3);
    EXPECT_EQ(left_out_row(bar), 25) << "row 1 is cyan, row 2 black";

    const View view = screen_view(screen, 80, 24, true, ColourDepth::xterm256);
    EXPECT_EQ(view_row(view, 0), "x");  // row 1 left out: row 2 stands at the top
    EXPECT_EQ(view_row(view, 22), "x");
    EXPECT_EQ(view_row(view, 23), "y");
    EXPECT_EQ((std::pair{view.cursor_column, view.cursor_row}), (std::pair{0, 18}));
}

// Every picture of the start-up and the first turns, as a terminal of 24 rows shows it: the
// picture the person would see, with the cursor in it.
TEST(Picture, TheGamesPicturesOnTwentyFourRows) {
    sim::Sim sim({.start = {18, 30, 0, 0}, .time_limit_ms = 2500 + 2910 + 12300 + 10000 + 8000});
    sim.key_at(0, '\r').key_at(0, 'x');
    sim::run_on_sim(sim, [](console::Console& con) { core::run_game(con); });
    int pictures = 0;
    for (const auto& [at_ms, screen] : sim.snapshots()) {
        const View view = screen_view(screen, 80, 24, true, ColourDepth::xterm256);
        EXPECT_TRUE(view.cursor_shown) << at_ms;
        const int left_out = left_out_row(screen);
        // every row but the one left out, in order
        for (int row = 1, shown = 0; row <= 25; ++row) {
            if (row != left_out) {
                const View whole = screen_view(screen, 80, 25, true, ColourDepth::xterm256);
                EXPECT_EQ(view_row(view, shown++), view_row(whole, row - 1)) << at_ms << " row " << row;
            }
        }
        ++pictures;
    }
    EXPECT_GT(pictures, 20);
    // the title, the splash and the turns all keep row 25 blank
    for (const auto& [at_ms, screen] : sim.snapshots()) {
        EXPECT_EQ(left_out_row(screen), 25) << at_ms;
    }
}

TEST(Picture, SgrChangesOnlyWhatDiffersOrStartsAfreshWhereThatIsShorter) {
    using enum ColourDepth;
    EXPECT_EQ(pen_change(xterm256, std::nullopt, Pen{}), "\x1b[m");
    EXPECT_EQ(pen_change(xterm256, std::nullopt, Pen{6, 1, false}), "\x1b[0;38;5;130;48;5;19m");
    EXPECT_EQ(pen_change(xterm256, Pen{6, 1, false}, Pen{6, 1, false}), "");
    EXPECT_EQ(pen_change(xterm256, Pen{6, 1, false}, Pen{14, 1, false}), "\x1b[38;5;227m");
    EXPECT_EQ(pen_change(direct, Pen{6, 1, false}, Pen{6, 3, false}), "\x1b[48;2;0;170;170m");
    EXPECT_EQ(pen_change(ansi8, Pen{14, 1, true}, Pen{6, 1, false}), "\x1b[22;33m");
    EXPECT_EQ(pen_change(ansi8, Pen{14, 1, true}, Pen{}), "\x1b[m");
    EXPECT_EQ(pen_change(ansi16, Pen{6, 1, false}, Pen{14, 1, false}), "\x1b[93m");
}

TEST(Picture, OnlyWhatChangedIsSentTheShortestWay) {
    Painter painter({ColourDepth::ansi16, true, "<show>", "<hide>", nullptr});
    Screen screen;
    screen.set_background(console::colour::blue);
    screen.clear();
    const auto paint = [&] { return painter.paint(screen_view(screen, 80, 25, true, ColourDepth::ansi16)); };
    // cleared in blue from the reset; the cursor stays home
    EXPECT_EQ(paint(), "\x1b[0;44m\x1b[H\x1b[2J<show>");
    EXPECT_EQ(paint(), "") << "the same picture";
    screen.go_to(5, 3);
    screen.put('A');
    screen.put('B');
    EXPECT_EQ(paint(), "\x1b[3;5H\x1b[37mAB") << "the cursor stands after B";
    screen.go_to(1, 3);
    screen.put('C');
    screen.go_to(8, 3);
    screen.put('D');
    EXPECT_EQ(paint(), "\rC\x1b[6CD") << "back to column 1, then past the letters";
    screen.go_to(9, 3);
    screen.put('E');
    screen.put(' ');
    screen.put('F');
    screen.go_to(12, 3);
    EXPECT_EQ(paint(), "E F") << "a blank in the pen's colours is written over, not moved past";
    screen.set_text_colour(console::colour::brown);
    screen.go_to(1, 10);
    for (int i = 0; i < 30; ++i) {
        screen.put(219);
    }
    EXPECT_EQ(paint(), "\x1b[10H\x1b[43m\x1b[30X\x1b[30C") << "solid blocks erased in their colour";
    painter.forget();
    EXPECT_TRUE(paint().starts_with("\x1b[0;44m\x1b[H\x1b[2J")) << "not known: from a cleared terminal";
}

}  // namespace
}  // namespace terminal
