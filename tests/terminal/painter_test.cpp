// The terminal's picture: solid blocks as blanks in their colour, the view of fewer rows and the
// game's pictures in it on the sim, and the bytes from one picture to the next.
#include "terminal/painter.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/game.hpp"
#include "game/game_state.hpp"
#include "scenes/scene_player.hpp"
#include "sim/sim.hpp"

namespace terminal {
namespace {

using console::Screen;

// The glyphs of one view row, trailing blanks dropped.
std::string view_row(const View& view, int row) {
    std::string text;
    for (int column = 0; column < view.columns; ++column) {
        text += console::utf8_of(view.at(column, row).glyph);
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

TEST(Painter, SolidBlocksThatDoNotBlinkAreBlanksInTheirColourWhereTheTerminalHasIt) {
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

// A screen in blue with the given rows holding a letter, the cursor on `cursor_row`.
Screen blue_with_letters_on(std::initializer_list<int> rows, int cursor_row) {
    Screen screen;
    screen.set_background(console::colour::blue);
    screen.clear();
    for (const int row : rows) {
        screen.go_to(1, row);
        screen.put('x');
    }
    screen.go_to(1, cursor_row);
    return screen;
}

TEST(Painter, FewerRowsLeaveOutBlankEdgeRowsFirstThenTheEdgeRowsFarthestFromTheCursor) {
    struct Case {
        const char* what;
        Screen screen;
        int terminal_rows;
        RowSpan shown;
    };
    Screen bar;  // a cyan bar on row 1 of a black screen
    bar.set_background(console::colour::cyan);
    for (int column = 1; column <= 80; ++column) {
        bar.put(' ');
    }
    bar.go_to(1, 24);
    bar.put('x');
    bar.go_to(1, 3);
    const Case cases[] = {
        {"25 rows show all", blue_with_letters_on({1, 25}, 5), 25, {1, 25}},
        {"both edges blank: row 25 first", blue_with_letters_on({2, 24}, 2), 24, {1, 24}},
        {"then row 1", blue_with_letters_on({2, 24}, 2), 23, {2, 24}},
        {"blank rows first, from either edge", blue_with_letters_on({3, 24}, 10), 22, {3, 24}},
        {"the cursor's blank row stays", blue_with_letters_on({2, 24}, 25), 24, {2, 25}},
        {"neither blank: farther from the cursor on row 5", blue_with_letters_on({1, 25}, 5), 24, {1, 24}},
        {"neither blank: farther from the cursor on row 20", blue_with_letters_on({1, 25}, 20), 24, {2, 25}},
        {"blank first, then farthest, then blank again", blue_with_letters_on({1, 24}, 20), 22, {3, 24}},
        {"the cursor at the top keeps the top", blue_with_letters_on({1, 2, 3, 23, 24, 25}, 1), 22, {1, 22}},
        {"no fewer than the least", blue_with_letters_on({1, 25}, 13), 10, {6, 25}},
        {"a bar of another colour is no blank", bar, 24, {1, 24}},
        {"row 1 cyan beside black", bar, 23, {1, 23}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows_in_view(c.screen, c.terminal_rows), c.shown) << c.what;
    }

    // the rows shown stand from the top, the cursor in its row
    const View view = screen_view(blue_with_letters_on({3, 24}, 10), 80, 22, true, ColourDepth::xterm256);
    EXPECT_EQ(view_row(view, 0), "x");
    EXPECT_EQ(view_row(view, 21), "x");
    EXPECT_EQ((std::pair{view.cursor_column, view.cursor_row}), (std::pair{0, 7}));
}

// A picture as terminals of the least rows to 24 show it: the rows kept, in order, with the
// cursor in them, and nothing a person would see left out.
void expect_whole_on_fewer_rows(const Screen& screen, sim::SimMs at_ms) {
    const auto blank = [](const View& view, int row) {
        for (int column = 0; column < view.columns; ++column) {
            if (!view.at(column, row).blank() ||
                view.at(column, row).background != view.at(0, row).background) {
                return false;
            }
        }
        return true;
    };
    const View whole = screen_view(screen, 80, 25, true, ColourDepth::xterm256);
    for (int rows = least_rows; rows < 25; ++rows) {
        SCOPED_TRACE(std::to_string(at_ms) + " ms, " + std::to_string(rows) + " rows");
        const View view = screen_view(screen, 80, rows, true, ColourDepth::xterm256);
        const RowSpan span = rows_in_view(screen, rows);
        ASSERT_EQ(span.last - span.first + 1, rows);
        EXPECT_TRUE(view.cursor_shown);
        EXPECT_EQ(view.cursor_row, screen.cursor_row() - span.first);
        for (int row = 1; row <= 25; ++row) {
            if (row >= span.first && row <= span.last) {
                EXPECT_EQ(view_row(view, row - span.first), view_row(whole, row - 1)) << "row " << row;
            } else {
                EXPECT_TRUE(blank(whole, row - 1)) << "row " << row << " left out";
            }
        }
    }
}

// Every picture of a whole game (the title, the splash, the scenes of stages 1 to 6, the eating
// screens, the menu, the end and the list), and the scenes of every stage.
TEST(Painter, EveryPictureOfTheGameIsWholeOnTheLeastRows) {
    std::string keys = "\rx";
    for (int meal = 0; meal < 30; ++meal) {
        keys += "1525354555"[meal % 10];
        keys += 'x';
    }
    keys += "kPALLERO\r\r";
    sim::Sim sim(sim::SimOptions{.start = {19, 1, 25, 0}});
    sim.keep_pictures();
    sim.keys_at(0, keys);
    sim.files().put("enkka.dat", "Enkkalista\r\n");
    sim::run_on_sim(sim, [](console::Console& con) { core::run_game(con); });
    ASSERT_NE(sim.files().contents(), "Enkkalista\r\n") << "the game reaches the list";
    ASSERT_GT(sim.snapshots().size(), 200U);
    for (const auto& [at_ms, screen] : sim.snapshots()) {
        expect_whole_on_fewer_rows(screen, at_ms);
    }

    using console::operator""_cp;
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        sim::Sim scene;
        scene.keep_pictures();
        console::Console con(scene, scene, scene, scene.files());
        con.set_text_mode(80);
        con.set_background(console::colour::blue);
        con.clear_screen();
        con.write_text("   Elukkasi painaa 300 kg"_cp);
        con.write_line();
        con.write_line();
        game::GameState state;
        state.weight = 300;
        state.stage = stage;
        scenes::play_stage_scene(con, state, stage);
        ASSERT_EQ(scene.snapshots().size(), 2U);
        for (const auto& [at_ms, screen] : scene.snapshots()) {
            expect_whole_on_fewer_rows(screen, at_ms);
        }
    }
}

TEST(Painter, SgrChangesOnlyWhatDiffersOrStartsAfreshWhereThatIsShorter) {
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

TEST(Painter, OnlyWhatChangedIsSentTheShortestWay) {
    Painter painter({ColourDepth::ansi16, ColourDepth::ansi16, true, "<show>", "<hide>", nullptr});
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
