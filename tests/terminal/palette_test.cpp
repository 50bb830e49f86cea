// The PC palette in the SGR forms that every terminal reads.
#include "terminal/screen/palette.hpp"

#include <gtest/gtest.h>

#include <string>

namespace terminal {

namespace {

// Checks what each of the sixteen PC colours becomes at every colour depth, then that the
// xterm-256 match stays close to the colour it stands for. The first test walks a table whose row
// number is the PC colour, so its rows must keep PC order, where blue is 1 and red 4, while SGR
// has them the other way round. The second needs no table: it goes from palette colour to index
// and back.
TEST(Palette, EachPcColourInTheFormsEveryTerminalReads) {
    // PC colour: direct foreground, xterm-256 foreground, 16-colour fg/bg, 8-colour fg (bold)
    struct Row {
        const char* direct;
        const char* xterm256;
        const char* ansi16_foreground;
        const char* ansi16_background;
        const char* ansi8;
    };
    // clang-format off
    const std::array<Row, 16> expected = {{
        {"38;2;0;0;0",       "38;5;16",  "30", "40",  "30"}, {"38;2;0;0;170",     "38;5;19",  "34", "44",  "34"},
        {"38;2;0;170;0",     "38;5;34",  "32", "42",  "32"}, {"38;2;0;170;170",   "38;5;37",  "36", "46",  "36"},
        {"38;2;170;0;0",     "38;5;124", "31", "41",  "31"}, {"38;2;170;0;170",   "38;5;127", "35", "45",  "35"},
        {"38;2;170;85;0",    "38;5;130", "33", "43",  "33"}, {"38;2;170;170;170", "38;5;248", "37", "47",  "37"},
        {"38;2;85;85;85",    "38;5;240", "90", "100", "30"}, {"38;2;85;85;255",   "38;5;63",  "94", "104", "34"},
        {"38;2;85;255;85",   "38;5;83",  "92", "102", "32"}, {"38;2;85;255;255",  "38;5;87",  "96", "106", "36"},
        {"38;2;255;85;85",   "38;5;203", "91", "101", "31"}, {"38;2;255;85;255",  "38;5;207", "95", "105", "35"},
        {"38;2;255;255;85",  "38;5;227", "93", "103", "33"}, {"38;2;255;255;255", "38;5;231", "97", "107", "37"},
    }};
    // clang-format on
    for (int pc = 0; pc < 16; ++pc) {
        const Row& row = expected[static_cast<std::size_t>(pc)];
        EXPECT_EQ(colour_parameters(ColourDepth::direct, pc, false), row.direct) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::xterm256, pc, false), row.xterm256) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi16, pc, false), row.ansi16_foreground) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi16, pc, true), row.ansi16_background) << pc;
        EXPECT_EQ(colour_parameters(ColourDepth::ansi8, pc, false), row.ansi8) << pc;
        // Colours 8 to 15 share their parameter with the dark ones here: 14 and 6 both give 33,
        // and only bold tells them apart.
        EXPECT_EQ(needs_bold(ColourDepth::ansi8, pc), pc >= 8) << pc;
        EXPECT_FALSE(needs_bold(ColourDepth::ansi16, pc)) << pc;
    }
    EXPECT_EQ(colour_parameters(ColourDepth::direct, 6, true), "48;2;170;85;0");
    EXPECT_EQ(colour_parameters(ColourDepth::xterm256, 6, true), "48;5;130");
    // No palette entry: 49 is SGR's default background.
    EXPECT_EQ(colour_parameters(ColourDepth::xterm256, own_colour, true), "49");
    EXPECT_EQ(colour_parameters(ColourDepth::none, 14, false), "39");
    // bright backgrounds only where the terminal has sixteen colours or more
    EXPECT_TRUE(shows_background(ColourDepth::ansi16, 14));
    // Bold brightens the foreground only, so background 14 could not be told from 6.
    EXPECT_FALSE(shows_background(ColourDepth::ansi8, 14));
    EXPECT_TRUE(shows_background(ColourDepth::ansi8, 6));
    EXPECT_FALSE(shows_background(ColourDepth::none, 0));
}

TEST(Palette, NearestXterm256EntryIsNeverAThemeColour) {
    for (const Rgb& c : pc_palette) {
        const int index = nearest_xterm256(c);
        // Themes may redefine entries 0 to 15; the colour cube and greys start at 16.
        EXPECT_GE(index, 16);
        const Rgb got = xterm256_rgb(index);
        // The bound is on the sum of the three channels: brown 170,85,0 against 175,95,0 is off by
        // 15.
        EXPECT_LE(std::abs(got.r - c.r) + std::abs(got.g - c.g) + std::abs(got.b - c.b), 3 * 20);
    }
    // 130 - 16 = 114 = 3*36 + 1*6 + 0, cube levels 175, 95 and 0.
    EXPECT_EQ(xterm256_rgb(130), (Rgb{0xAF, 0x5F, 0x00}));  // brown stays brown
    // The first step of the grey ramp, just past the cube's last entry, 231.
    EXPECT_EQ(xterm256_rgb(232), (Rgb{8, 8, 8}));
}

}  // namespace
}  // namespace terminal
