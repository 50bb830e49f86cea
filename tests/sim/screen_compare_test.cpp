// What a failing screen comparison says: colours by name, both pictures, the differing cells.
#include "sim/screen_compare.hpp"

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "sim/sim.hpp"

namespace sim {
namespace {

using console::make_attribute;
using console::operator""_cp;

TEST(ScreenCompare, ColoursAreNamed) {
    EXPECT_TRUE(same_colours(make_attribute(7, false, 1), make_attribute(7, false, 1)));
    const auto differ = same_colours(make_attribute(7, false, 1), make_attribute(7, false, 0));
    EXPECT_FALSE(differ);
    // The actual colours come first and the expected ones second, following the order of the
    // arguments.
    EXPECT_STREQ(differ.message(), "light grey on blue, expected light grey on black");
    EXPECT_EQ(colours_name(make_attribute(14, true, 6)), "yellow on brown, blinking");
    EXPECT_EQ(colour_name(8), "dark grey");
}

TEST(ScreenCompare, PicturesStandSideBySideWithTheDifferingCellsMarked) {
    // One line of carets serves all rows: b and X differ in column 2 of the second row, so a caret
    // stands under column 2 of the left picture.
    EXPECT_EQ(side_by_side("abc\nabc\n", "abc\naXc\n"),
              "abc | abc\n"
              "abc | aXc\n"
              " ^\n");
    // The missing row is filled with blanks to the picture's width, and both of its columns count
    // as different.
    EXPECT_EQ(side_by_side("ab\n", "ab\nzz\n"), "ab | ab\n   | zz\n^^\n") << "a row missing on one side";
}

TEST(ScreenCompare, ColourPicturesNameTheirDifferences) {
    Sim sim;
    console::Console con(sim, sim, sim, sim.files());
    con.set_text_mode(80);
    con.set_text_colour(6);
    con.go_to(3, 2);
    con.write_text("X"_cp);
    const std::string grey_row(80, '7');
    // A colour picture has one digit per cell. The X written at column 3 of row 2 in colour 6
    // turns the third digit from 7 to 6.
    const std::string brown_row = "776" + std::string(77, '7');
    EXPECT_TRUE(same_foregrounds(con.screen(), grey_row + "\n" + brown_row + "\n", 1, 2));
    const auto differ = same_foregrounds(con.screen(), grey_row + "\n" + grey_row + "\n", 1, 2);
    EXPECT_FALSE(differ);
    const std::string message = differ.message();
    EXPECT_NE(message.find(brown_row + " | " + grey_row + "\n  ^\n"), std::string::npos) << message;
    EXPECT_NE(message.find("row 2, column 3: brown, expected light grey"), std::string::npos) << message;
    // The expected picture holds just the rows asked for, here row 2 alone.
    EXPECT_TRUE(same_backgrounds(con.screen(), std::string(80, '0') + "\n", 2, 2));
}

}  // namespace
}  // namespace sim
