// The terminal's picture and its painter: solid blocks as blanks in their colour, the view of
// fewer rows and the game's pictures in it on the sim, and the bytes from one picture to the
// next, fed to a model terminal: what it then shows, and how few they are.
#include "terminal/screen/painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    // For a row of blanks alone find_last_not_of gives npos, and adding 1 wraps it to 0, so the
    // result is an empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The bytes go one after the other from where a new screen has its cursor, so the pair at index n
// is read back at view column n of row 0.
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
    // A cell is its glyph, foreground and background. A block turned into a blank carries its
    // colour as the background and own_colour as the foreground, which nobody can see. The
    // blinking block must keep its glyph, since its hidden half shows the background, and the
    // blink itself is gone from the colour.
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
    // put() moves the cursor, so it is placed after the last letter.
    screen.go_to(1, cursor_row);
    return screen;
}

// The span shrinks a row at a time from its edges. With letters on 1 and 24, the cursor on 20 and
// 22 rows to fill, blank row 25 goes first, then row 1, which is 19 rows from the cursor against 4
// for row 24, then row 2, now a blank edge: 3 to 24 remain. The cursor's own row is kept even when
// blank. On a tie the top goes: with letters on 1 and 25 and the cursor on 13, both 12 away, row 1
// is dropped, then blank rows 2 to 5, which leaves 6 to 25.
TEST(Painter, FewerRowsLeaveOutBlankEdgeRowsFirstThenTheEdgeRowsFarthestFromTheCursor) {
    struct Case {
        const char* what;
        Screen screen;
        int terminal_rows;
        // First and last screen row, counted from 1 and both included.
        RowSpan shown;
    };
    Screen bar;  // a cyan bar on row 1 of a black screen
    bar.set_background(console::colour::cyan);
    for (int column = 1; column <= 80; ++column) {
        bar.put(' ');
    }
    // The letter keeps row 24 from being blank. With 23 rows the choice is then between row 1, two
    // rows from the cursor, and row 24, 21 rows from it. Were the cyan row taken for a blank, row
    // 1 would go instead.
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
    // Rows 3 to 24 are shown, so screen row 3 is view row 0 and the cursor's row 10 is view row 7.
    EXPECT_EQ((std::pair{view.cursor_column, view.cursor_row}), (std::pair{0, 7}));
}

// A picture as terminals of the least rows to 24 show it: the rows kept, in order, with the
// cursor in them, and nothing a person would see left out.
void expect_whole_on_fewer_rows(const Screen& screen, sim::SimMs at_ms) {
    // Blank glyphs are not enough: a row with two backgrounds shows a shape, so each cell must
    // match the background of the first.
    const auto blank = [](const View& view, int row) {
        for (int column = 0; column < view.columns; ++column) {
            if (!view.at(column, row).blank() ||
                view.at(column, row).background != view.at(0, row).background) {
                return false;
            }
        }
        return true;
    };
    // The view of all 25 rows is the measure for each smaller one. Screen rows count from 1 and
    // view rows from 0, hence the row - 1 when reading it.
    const View whole = screen_view(screen, 80, 25, true, ColourDepth::xterm256);
    for (int rows = least_rows; rows < 25; ++rows) {
        SCOPED_TRACE(std::to_string(at_ms) + " ms, " + std::to_string(rows) + " rows");
        const View view = screen_view(screen, 80, rows, true, ColourDepth::xterm256);
        const RowSpan span = rows_in_view(screen, rows);
        // Stops here on a wrong span, since the rows below are found by subtracting its first row.
        ASSERT_EQ(span.last - span.first + 1, rows);
        EXPECT_TRUE(view.cursor_shown);
        EXPECT_EQ(view.cursor_row, screen.cursor_row() - span.first);
        // Each of the 25 rows must pass one of two checks: it is in the smaller view with the same
        // glyphs, or it is blank in the whole one. A row that is dropped with something on it
        // therefore fails, even if the span has the right length.
        for (int row = 1; row <= 25; ++row) {
            if (row >= span.first && row <= span.last) {
                EXPECT_EQ(view_row(view, row - span.first), view_row(whole, row - 1)) << "row " << row;
            } else {
                EXPECT_TRUE(blank(whole, row - 1)) << "row " << row << " left out";
            }
        }
    }
}

// A whole game from the title to the list, every picture kept.
void play_a_whole_game(sim::Sim& sim) {
    // The keys for the whole game are made in advance: 30 meals, each a digit from a cycle of ten
    // and an 'x', then the keys for the end and the name for the list. They are all handed to the
    // sim before it runs, so a change in what the game asks for must be followed here.
    std::string keys = "\rx";
    for (int meal = 0; meal < 30; ++meal) {
        keys += "1525354555"[meal % 10];
        keys += 'x';
    }
    keys += "kPALLERO\r\r";
    sim.keep_pictures();
    sim.keys_at(0, keys);
    sim.files().put("enkka.dat", "Enkkalista\r\n");
    sim::run_on_sim(sim, [](console::Console& con) { core::run_game(con); });
    // The file starts with its heading alone, so changed contents show that the game got as far as
    // writing the list. A run that stopped early would otherwise go unnoticed, with its last
    // pictures missing from the tests.
    ASSERT_NE(sim.files().contents(), "Enkkalista\r\n") << "the game reaches the list";
}

// Every picture of a whole game (the title, the splash, the scenes of stages 1 to 6, the eating
// screens, the menu, the end and the list), and the scenes of every stage.
TEST(Painter, EveryPictureOfTheGameIsWholeOnTheLeastRows) {
    sim::Sim sim(sim::SimOptions{.start = {19, 1, 25, 0}});
    play_a_whole_game(sim);
    // Guards the loop below, which would pass without checking a thing if no pictures had been
    // kept.
    ASSERT_GT(sim.snapshots().size(), 200U);
    for (const auto& [at_ms, screen] : sim.snapshots()) {
        expect_whole_on_fewer_rows(screen, at_ms);
    }

    using console::operator""_cp;
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        // A new sim for each stage, so that its snapshots hold the pictures of one scene.
        sim::Sim scene;
        scene.keep_pictures();
        console::Console con(scene, scene, scene, scene.files());
        // play_stage_scene is called here without the game around it, so the blue screen and the
        // weight line are set up by hand first.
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
        // An exact count, so a scene that draws nothing or stops after one picture fails before
        // the rows are looked at.
        ASSERT_EQ(scene.snapshots().size(), 2U);
        for (const auto& [at_ms, screen] : scene.snapshots()) {
            expect_whole_on_fewer_rows(screen, at_ms);
        }
    }
}

// An unknown pen must start with a reset, as nothing can be left out against it. From a known pen
// only the differing parts are sent, unless a reset is shorter: leaving bold yellow on blue for
// the terminal's own colours takes 3 bytes as ESC[m, against 11 for ESC[22;39;49m.
TEST(Painter, SgrChangesOnlyWhatDiffersOrStartsAfreshWhereThatIsShorter) {
    using enum ColourDepth;
    EXPECT_EQ(pen_change(xterm256, std::nullopt, Pen{}), "\x1b[m");
    EXPECT_EQ(pen_change(xterm256, std::nullopt, Pen{6, 1, false}), "\x1b[0;38;5;130;48;5;19m");
    EXPECT_EQ(pen_change(xterm256, Pen{6, 1, false}, Pen{6, 1, false}), "");
    EXPECT_EQ(pen_change(xterm256, Pen{6, 1, false}, Pen{14, 1, false}), "\x1b[38;5;227m");
    EXPECT_EQ(pen_change(direct, Pen{6, 1, false}, Pen{6, 3, false}), "\x1b[48;2;0;170;170m");
    // With 8 colours a bright foreground is made with bold, so going from 14 to 6 has to end it
    // with 22.
    EXPECT_EQ(pen_change(ansi8, Pen{14, 1, true}, Pen{6, 1, false}), "\x1b[22;33m");
    EXPECT_EQ(pen_change(ansi8, Pen{14, 1, true}, Pen{}), "\x1b[m");
    // 16 colours have codes for bright foregrounds, so 93 does it without bold.
    EXPECT_EQ(pen_change(ansi16, Pen{6, 1, false}, Pen{14, 1, false}), "\x1b[93m");
}

constexpr Controls every_control = {
    .erase_characters = true, .erase_to_row_end = true, .column_move = true, .repeat = true};

// A terminal of the xterm kind that the painter's bytes drive: the cursor controls it sends, the
// erases (in the current background), the repeat and SGR colours, kept as the parameters that
// selected them. A control that its entry does not have is a fault.
class ModelTerminal {
public:
    struct Cell {
        char32_t glyph = U' ';
        std::string foreground = "39";
        std::string background = "49";
        bool bold = false;
    };

    ModelTerminal(int columns, int rows, Controls controls = every_control)
        : columns_(columns),
          rows_(rows),
          cells_(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows)),
          controls_(controls) {}

    // A new size, the content lost; the cursor's showing and the pen stay.
    void resize(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
        cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
        // The cursor is brought inside the new size, which also ends a wrap that was waiting after
        // the last column.
        column_ = std::min(column_, columns - 1);
        row_ = std::min(row_, rows - 1);
    }

    void feed(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\x1b') {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI";
                const std::size_t final = bytes.find_first_not_of("0123456789;?", i + 2);
                ASSERT_NE(final, std::string::npos);
                csi(bytes.substr(i + 2, final - i - 2), bytes[final]);
                i = final;
            } else if (c == '\r') {
                column_ = 0;
            } else if (c == '\n') {
                row_ = std::min(row_ + 1, rows_ - 1);
            } else if (c == '\b') {
                column_ = std::max(std::min(column_, columns_ - 1) - 1, 0);
            } else if (const auto glyph = utf8_.feed(static_cast<console::Byte>(c))) {
                put(*glyph);
            }
        }
    }

    // How many bytes went to control sequences of each final.
    int used(char final) const { return static_cast<int>(std::count(finals_.begin(), finals_.end(), final)); }

    // Whether the terminal shows `view` as a person sees it: each glyph in its colours, a blank in
    // its background, and the cursor where the view has it.
    void expect_shows(const View& view, ColourDepth depth) const {
        ASSERT_EQ((std::pair{view.terminal_columns, view.terminal_rows}), (std::pair{columns_, rows_}));
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const int x = column - view.left;
                const int y = row - view.top;
                const bool in_part = x >= 0 && x < view.columns && y >= 0 && y < view.rows;
                const ViewCell want = in_part ? view.at(x, y) : ViewCell{};
                const Cell& got = cells_[index(column, row)];
                SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
                EXPECT_EQ(got.glyph, want.glyph);
                EXPECT_EQ(got.background, colour_parameters(depth, want.background, true));
                if (!want.blank()) {
                    EXPECT_EQ(got.foreground, colour_parameters(depth, want.foreground, false));
                    EXPECT_EQ(got.bold, needs_bold(depth, want.foreground));
                }
            }
        }
        if (view.cursor_shown) {
            EXPECT_EQ((std::pair{column_, row_}),
                      (std::pair{view.left + view.cursor_column, view.top + view.cursor_row}));
        }
        EXPECT_EQ(cursor_shown_, view.cursor_shown);
    }

private:
    void put(char32_t glyph) {
        if (column_ == columns_) {  // after the last column the next glyph wraps
            column_ = 0;
            row_ = std::min(row_ + 1, rows_ - 1);
        }
        at(column_, row_) = {glyph, pen_.foreground, pen_.background, pen_.bold};
        ++column_;
        last_glyph_ = glyph;
    }

    Cell& at(int column, int row) { return cells_[index(column, row)]; }
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(column);
    }

    void csi(const std::string& parameters, char final) {
        std::vector<int> n;
        std::stringstream in(parameters.starts_with('?') ? parameters.substr(1) : parameters);
        for (std::string part; std::getline(in, part, ';');) {
            n.push_back(part.empty() ? 0 : std::stoi(part));
        }
        const int count = n.empty() || n[0] == 0 ? 1 : n[0];
        const int column = std::min(column_, columns_ - 1);
        finals_ += final;
        const bool missing = (final == 'X' && !controls_.erase_characters) ||
                             (final == 'K' && !controls_.erase_to_row_end) ||
                             (final == 'G' && !controls_.column_move) || (final == 'b' && !controls_.repeat);
        if (missing) {
            ADD_FAILURE() << "CSI " << parameters << final << " on a terminal without it";
        }
        switch (final) {
            case 'b':
                ASSERT_TRUE(last_glyph_) << "a repeat with nothing before it";
                for (int k = 0; k < count; ++k) {
                    put(*last_glyph_);
                }
                break;
            case 'H':
                row_ = std::clamp(count, 1, rows_) - 1;
                column_ = std::clamp(n.size() > 1 && n[1] > 0 ? n[1] : 1, 1, columns_) - 1;
                break;
            case 'A':
                row_ = std::max(row_ - count, 0);
                column_ = column;
                break;
            case 'B':
                row_ = std::min(row_ + count, rows_ - 1);
                column_ = column;
                break;
            case 'C':
                column_ = std::min(column + count, columns_ - 1);
                break;
            case 'D':
                column_ = std::max(column - count, 0);
                break;
            case 'G':
                column_ = std::clamp(count, 1, columns_) - 1;
                break;
            case 'K':
                erase(column, row_, columns_ - column);
                break;
            case 'X':
                erase(column, row_, std::min(count, columns_ - column));
                break;
            case 'J':
                for (int row = 0; row < rows_; ++row) {
                    erase(0, row, columns_);
                }
                break;
            case 'h':
                cursor_shown_ = true;
                break;
            case 'l':
                cursor_shown_ = false;
                break;
            case 'm':
                sgr(n.empty() ? std::vector<int>{0} : n);
                break;
            default:
                ADD_FAILURE() << "CSI " << parameters << final;
        }
    }

    void erase(int column, int row, int count) {
        for (int k = 0; k < count; ++k) {
            at(column + k, row) = {U' ', pen_.foreground, pen_.background, pen_.bold};
        }
    }

    void sgr(const std::vector<int>& n) {
        for (std::size_t i = 0; i < n.size(); ++i) {
            const int p = n[i];
            if (p == 0) {
                pen_ = Cell{};
            } else if (p == 1 || p == 22) {
                pen_.bold = p == 1;
            } else if (p == 38 || p == 48) {  // 5;N or 2;R;G;B, as the parameters said it
                const std::size_t taken = n.at(i + 1) == 5 ? 2 : 4;
                std::string form = std::to_string(p);
                for (std::size_t k = 1; k <= taken; ++k) {
                    form += ";" + std::to_string(n.at(i + k));
                }
                (p == 38 ? pen_.foreground : pen_.background) = form;
                i += taken;
            } else if ((p >= 30 && p <= 39) || (p >= 90 && p <= 97)) {
                pen_.foreground = std::to_string(p);
            } else if ((p >= 40 && p <= 49) || (p >= 100 && p <= 107)) {
                pen_.background = std::to_string(p);
            } else {
                ADD_FAILURE() << "SGR " << p;
            }
        }
    }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    int column_ = 0;
    int row_ = 0;
    bool cursor_shown_ = true;
    Cell pen_;
    console::Utf8Decoder utf8_;
    Controls controls_;
    std::optional<char32_t> last_glyph_;
    std::string finals_;
};

PaintedTerminal xterm_like(ColourDepth depth, bool line_feed_moves_down, bool erases_in_colour = true,
                           Controls controls = every_control) {
    return {.depth = depth,
            .own_depth = depth,
            .erases_in_colour = erases_in_colour,
            .line_feed_moves_down = line_feed_moves_down,
            .controls = controls,
            .show_cursor = "\x1b[?25h",
            .hide_cursor = "\x1b[?25l",
            .encode = nullptr};
}

// Every picture of a whole game, painted one after the other as the terminal gets them, in each
// colour form: the terminal shows each one, whatever it showed before.
TEST(Painter, EachPictureOfAGameIsWhatTheTerminalShowsAfterItsBytes) {
    sim::Sim sim(sim::SimOptions{.start = {19, 1, 25, 0}});
    play_a_whole_game(sim);
    struct Kind {
        ColourDepth depth;
        bool line_feed;
        int columns;
        int rows;
        bool erases_in_colour = true;
        Controls controls = every_control;
    };
    // the whole terminal, a larger one (the screen a part in the middle), one of fewer rows; one
    // of the vt100's controls (no erase of characters, no column move, no repeat), 8 colours and
    // 24 rows, and one without colours; one of GNU screen's (no erase in colour, no erase of characters, no
    // repeat)
    constexpr Controls vt100{.erase_to_row_end = true};
    constexpr Controls gnu_screen{.erase_to_row_end = true, .column_move = true};
    for (const Kind& k :
         {Kind{ColourDepth::ansi16, true, 80, 25}, Kind{ColourDepth::ansi16, false, 80, 25},
          Kind{ColourDepth::xterm256, true, 100, 30}, Kind{ColourDepth::direct, false, 81, 22},
          Kind{ColourDepth::ansi8, true, 80, 24, false, vt100},
          Kind{ColourDepth::none, false, 80, 25, false, vt100},
          Kind{ColourDepth::xterm256, false, 80, 25, false, gnu_screen}}) {
        SCOPED_TRACE("depth " + std::to_string(static_cast<int>(k.depth)) +
                     (k.line_feed ? ", line feeds, " : ", ") + std::to_string(k.columns) + "x" +
                     std::to_string(k.rows) + (k.erases_in_colour ? "" : ", erases in its own colours") +
                     (k.controls == every_control ? "" : ", fewer controls"));
        Painter painter(xterm_like(k.depth, k.line_feed, k.erases_in_colour, k.controls));
        ModelTerminal terminal(k.columns, k.rows, k.controls);
        for (const auto& [at_ms, screen] : sim.snapshots()) {
            SCOPED_TRACE(std::to_string(at_ms) + " ms");
            const View view = screen_view(screen, k.columns, k.rows, true, k.depth);
            terminal.feed(painter.paint(view));
            terminal.expect_shows(view, k.depth);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    // the too-small message, in a terminal that grows and shrinks
    Painter painter(xterm_like(ColourDepth::ansi16, true));
    ModelTerminal terminal(80, 25);
    for (const auto& [columns, rows] : {std::pair{60, 10}, std::pair{79, 40}, std::pair{30, 5}}) {
        terminal.resize(columns, rows);
        const View view = message_view(columns, rows);
        terminal.feed(painter.paint(view));
        terminal.expect_shows(view, ColourDepth::ansi16);
    }
}

// The bytes the painter sends for `screen` on an 80×25 terminal of 16 colours, fed to `terminal`,
// which must then show the picture.
std::string painted_and_shown(Painter& painter, ModelTerminal& terminal, const Screen& screen) {
    const View view = screen_view(screen, 80, 25, true, ColourDepth::ansi16);
    std::string sent = painter.paint(view);
    terminal.feed(sent);
    terminal.expect_shows(view, ColourDepth::ansi16);
    return sent;
}

// The bytes of small changes, bounded by what the shortest way takes.
TEST(Painter, OnlyWhatChangedIsSentTheShortestWay) {
    Painter painter(xterm_like(ColourDepth::ansi16, true));
    ModelTerminal terminal(80, 25);
    Screen screen;
    screen.set_background(console::colour::blue);
    screen.clear();
    std::string sent;
    const auto paint = [&] {
        sent = painted_and_shown(painter, terminal, screen);
        return sent.size();
    };
    EXPECT_LE(paint(), 20U) << "cleared in blue from the reset: " << sent;
    EXPECT_EQ(paint(), 0U) << "the same picture";
    screen.go_to(5, 3);
    screen.put('A');
    screen.put('B');
    EXPECT_LE(paint(), 13U) << "a move, the colour and two letters: " << sent;
    screen.go_to(1, 3);
    screen.put('C');
    screen.go_to(8, 3);
    screen.put('D');
    EXPECT_LE(paint(), 7U) << "back to column 1, then past the letters: " << sent;
    screen.go_to(9, 3);
    screen.put('E');
    screen.put(' ');
    screen.put('F');
    screen.go_to(12, 3);
    EXPECT_EQ(paint(), 3U) << "a blank in the pen's colours is written over, not moved past: " << sent;
    screen.go_to(10, 4);
    screen.put('G');
    screen.go_to(12, 5);
    EXPECT_LE(paint(), 8U) << "line feeds and backspaces are the ways one row down: " << sent;
    screen.set_text_colour(console::colour::brown);
    screen.go_to(1, 10);
    for (int i = 0; i < 30; ++i) {
        screen.put(219);
    }
    EXPECT_LE(paint(), 20U) << "solid blocks erased in their colour: " << sent;
    painter.forget();
    terminal = ModelTerminal(80, 25);
    paint();
    EXPECT_TRUE(sent.starts_with("\x1b[0;44m\x1b[H\x1b[2J")) << "not known: from a cleared terminal";
}

// Every change of a whole game takes the cheaper of its ways: never more than a clear and the
// drawing (the cells changed, where they are fewer), and a clear only where that is less. Each
// change between a menu and a turn is one: the cells changed there are most of the screen.
TEST(Painter, EachChangeOfAGameIsTheCellsChangedOrAClearAndTheDrawingWhicheverIsLess) {
    sim::Sim sim(sim::SimOptions{.start = {19, 1, 25, 0}});
    play_a_whole_game(sim);
    Painter painter(xterm_like(ColourDepth::ansi16, true));
    ModelTerminal terminal(80, 25);
    int clears = 0;
    int mode_changes = 0;
    int columns = 0;
    for (const auto& [at_ms, screen] : sim.snapshots()) {
        SCOPED_TRACE(std::to_string(at_ms) + " ms");
        const View view = screen_view(screen, 80, 25, true, ColourDepth::ansi16);
        Painter from_a_clear = painter;
        from_a_clear.forget();
        const std::string cleared = from_a_clear.paint(view);
        const std::string sent = painter.paint(view);
        terminal.feed(sent);
        terminal.expect_shows(view, ColourDepth::ansi16);
        EXPECT_LE(sent.size(), cleared.size());
        const bool clear = sent.find("\x1b[2J") != std::string::npos;
        clears += clear ? 1 : 0;
        if (columns != 0 && screen.columns() != columns) {
            ++mode_changes;
            EXPECT_TRUE(clear) << "a change of mode is a clear and the drawing: " << sent;
        }
        columns = screen.columns();
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
    EXPECT_GE(mode_changes, 50);
    EXPECT_LT(clears, static_cast<int>(sim.snapshots().size()) / 2) << "the small changes are no clears";
}

// A run of one glyph is the glyph and a repeat where the terminal repeats and that is shorter,
// the glyphs themselves elsewhere; the run ends at its last cell that changes.
TEST(Painter, ARunOfOneGlyphIsRepeatedWhereTheTerminalRepeatsAndThatIsShorter) {
    struct Case {
        const char* what;
        bool repeats;
        console::Byte glyph;
        int count;
        std::string sent;  // the run as it goes out
    };
    const Case cases[] = {
        {"eight half blocks", true, 223, 8, "\u2580\x1b[7b"},
        {"without the repeat", false, 223, 8, "\u2580\u2580\u2580\u2580\u2580\u2580\u2580\u2580"},
        {"twelve letters", true, 'a', 12, "a\x1b[11b"},
        {"four letters are shorter as they are", true, 'a', 4, "aaaa"},
        {"two half blocks: the repeat is no shorter", true, 223, 2, "\u2580\u2580"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Controls controls = every_control;
        controls.repeat = c.repeats;
        Painter painter(xterm_like(ColourDepth::ansi16, true, true, controls));
        ModelTerminal terminal(80, 25, controls);
        Screen screen;
        screen.set_background(console::colour::blue);
        screen.clear();
        const auto paint = [&] { return painted_and_shown(painter, terminal, screen); };
        paint();
        screen.go_to(5, 3);
        for (int i = 0; i < c.count; ++i) {
            screen.put(c.glyph);
        }
        EXPECT_NE(paint().find(c.sent), std::string::npos);
        EXPECT_EQ(terminal.used('b'), c.sent.find("\x1b[") == std::string::npos ? 0 : 1);
    }
    // Over a run that stays but for its first and last cells, the repeat goes to the last.
    Painter painter(xterm_like(ColourDepth::ansi16, true));
    ModelTerminal terminal(80, 25);
    Screen screen;
    screen.go_to(1, 2);
    screen.put('-');
    for (int i = 0; i < 10; ++i) {
        screen.put('=');
    }
    const auto paint = [&] { return painted_and_shown(painter, terminal, screen); };
    paint();
    screen.go_to(1, 2);
    screen.put('=');
    screen.go_to(12, 2);
    screen.put('=');
    EXPECT_NE(paint().find("=\x1b[11b"), std::string::npos);
}

}  // namespace
}  // namespace terminal
