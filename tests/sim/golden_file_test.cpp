// A golden text that differs is told in a few lines: the first picture that differs, its differing
// rows expected over actual, and a count of the rest.
#include "sim/golden_file.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sim {
namespace {

// Three pictures of five rows each, named by their moments.
std::string pictures(const std::string& second_row_4, const std::string& third_head) {
    std::string text;
    for (const std::string& head :
         {std::string("@ 0 ms: 40 columns"), std::string("@ 200 ms: 40 columns"), third_head}) {
        text += head + "\n";
        for (int row = 1; row <= 5; ++row) {
            text += head == "@ 200 ms: 40 columns" && row == 4 ? second_row_4 + "\n"
                                                               : "row " + std::to_string(row) + "\n";
        }
    }
    return text + std::string(20, '\n');
}

TEST(GoldenFile, ALongTextNamesTheFirstPictureThatDiffersAndItsRowsExpectedOverActual) {
    EXPECT_EQ(first_difference(pictures("creature", "@ 900 ms: 80 columns"),
                               pictures("row 4", "@ 900 ms: 80 columns")),
              "in the picture \"@ 200 ms: 40 columns\" (line 7)\n"
              "row 4 expected: row 4\n"
              "        actual: creature\n");
    EXPECT_EQ(first_difference(pictures("creature", "@ 950 ms: 80 columns"),
                               pictures("row 4", "@ 900 ms: 80 columns")),
              "in the picture \"@ 200 ms: 40 columns\" (line 7)\n"
              "row 4 expected: row 4\n"
              "        actual: creature\n"
              "and 1 more lines differ after these\n");
    const std::string want = pictures("row 4", "@ 900 ms: 80 columns");
    EXPECT_EQ(first_difference(want.substr(0, want.find("@ 900")), want),
              "in the picture \"@ 900 ms: 80 columns\" (line 13)\n"
              "line 13 expected: @ 900 ms: 80 columns\n"
              "          actual: (the text has ended)\n"
              "and 25 more lines differ after these\n");
}

TEST(GoldenFile, AShortPictureIsShownBesideTheOther) {
    EXPECT_EQ(first_difference("ab\ncd\n", "ab\ncx\n"), "(got | want)\nab | ab\ncd | cx\n ^\n");
}

}  // namespace
}  // namespace sim
