// Where the screen stands in a terminal, the 40-column cells and the too-small message.
#include "terminal/screen/layout.hpp"

#include <gtest/gtest.h>

namespace terminal {
namespace {

// Half the spare room goes before the screen, rounded down: 100x30 gives (100-80)/2 = 10 and
// (30-25)/2 = 2. Rows may be missing down to 20, but a single missing column leaves no origin.
TEST(Layout, ScreenIsCentredInALargerTerminalAndAbsentFromASmallerOne) {
    EXPECT_EQ(screen_origin(80, 25), (Origin{0, 0}));
    EXPECT_EQ(screen_origin(100, 30), (Origin{10, 2}));
    EXPECT_EQ(screen_origin(81, 26), (Origin{0, 0}));
    EXPECT_EQ(screen_origin(79, 25), std::nullopt);
    EXPECT_EQ(screen_origin(80, 24), (Origin{0, 0})) << "24 rows show 24 of the 25";
    EXPECT_EQ(screen_origin(80, 20), (Origin{0, 0})) << "down to the least";
    EXPECT_EQ(screen_origin(80, 19), std::nullopt);
}

// Screen columns count from 1 and terminal columns from 0, so cell 40 of 40 starts at (40-1)*2 =
// 78 and also fills 79.
TEST(Layout, FortyColumnCellsTakeTwoTerminalColumns) {
    EXPECT_EQ(terminal_column_of(1, 80), 0);
    EXPECT_EQ(terminal_column_of(80, 80), 79);
    EXPECT_EQ(terminal_column_of(1, 40), 0);
    EXPECT_EQ(terminal_column_of(40, 40), 78);
    // code: first and second glyph
    EXPECT_EQ(doubled_glyphs(175), (std::array<char32_t, 2>{U'»', U' '}));
    // Codes 176 to 223 repeat their glyph, which keeps shades and bars unbroken across both
    // columns; the neighbours 175 and 224 get a blank.
    EXPECT_EQ(doubled_glyphs(176), (std::array<char32_t, 2>{U'░', U'░'}));
    EXPECT_EQ(doubled_glyphs(219), (std::array<char32_t, 2>{U'█', U'█'}));
    EXPECT_EQ(doubled_glyphs(223), (std::array<char32_t, 2>{U'▀', U'▀'}));
    EXPECT_EQ(doubled_glyphs(224), (std::array<char32_t, 2>{U'α', U' '}));
    EXPECT_EQ(doubled_glyphs('A'), (std::array<char32_t, 2>{U'A', U' '}));
    EXPECT_EQ(doubled_glyphs(132), (std::array<char32_t, 2>{U'ä', U' '}));
}

// Each line is centred by itself: the 56 characters start at (70-56)/2 = 7, and the broken lines
// of 21, 25 and 8 characters in 30 columns start at 4, 2 and 11.
TEST(Layout, TooSmallMessageIsCentredAndBrokenAtBlanksWhenNarrow) {
    EXPECT_EQ(too_small_lines(70, 20), (std::vector<MessageLine>{{7, 9, too_small_message}}));
    EXPECT_EQ(too_small_lines(30, 10), (std::vector<MessageLine>{{4, 3, U"Pääte on liian pieni:"},
                                                                 {2, 4, U"tarvitaan vähintään 80×20"},
                                                                 {11, 5, U"merkkiä."}}));
    // Too small for the whole message: no more lines than rows may come back, none wider than the
    // terminal.
    const auto tiny = too_small_lines(5, 2);
    ASSERT_EQ(tiny.size(), 2U);
    for (const auto& line : tiny) {
        EXPECT_LE(line.text.size(), 5U);
        EXPECT_GE(line.column, 0);
    }
}

}  // namespace
}  // namespace terminal
