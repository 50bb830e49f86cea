// Screen comparisons that name colours and mark the differing cells.
#include "sim/screen_compare.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "sim/pictures.hpp"

namespace sim {

namespace {
// clang-format off
constexpr std::array<std::string_view, 16> colour_names = {
    "black",     "blue",        "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue",  "light green", "light cyan", "light red", "light magenta", "yellow", "white",
};
// clang-format on
constexpr int named_differences = 5;  // enough to see the pattern, few enough to read

// The line ends are dropped, and a final one adds no empty row: "ab\ncd\n" gives two rows. The
// rows are views into `picture`, so its text must outlive them.
std::vector<std::string_view> rows_of(std::string_view picture) {
    std::vector<std::string_view> rows;
    while (!picture.empty()) {
        const auto end = picture.find('\n');
        rows.push_back(picture.substr(0, end));
        // Without the test for npos, end + 1 would wrap to 0 and the last row would be taken again
        // without end.
        picture = end == std::string_view::npos ? std::string_view() : picture.substr(end + 1);
    }
    return rows;
}

// Takes the capital digits that the colour pictures are written in: 'C' gives 12, 'c' gives -1.
int digit_value(char c) {
    const auto at = std::string_view("0123456789ABCDEF").find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The test for -1 must come before colour_name, whose mask would turn it into 15, "white".
std::string_view digit_name(char c) {
    const int value = digit_value(c);
    return value < 0 ? std::string_view("not a colour") : colour_name(value);
}

::testing::AssertionResult same_colour_picture(const std::string& got, std::string_view want, int first_row,
                                               std::string_view layer) {
    // The whole texts are compared, so a final line end missing on one side fails too, though no
    // cell is then named.
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    auto failure = ::testing::AssertionFailure();
    failure << "the " << layer << " differ (got | want):\n" << side_by_side(got, want);
    const std::vector<std::string_view> got_rows = rows_of(got);
    const std::vector<std::string_view> want_rows = rows_of(want);
    int named = 0;
    // Both loops run to the longer side, so missing or extra rows and cells count as differences.
    // Both also test the limit, so the naming stops right after the fifth.
    for (std::size_t r = 0; r < std::max(got_rows.size(), want_rows.size()) && named < named_differences;
         ++r) {
        const std::string_view g = r < got_rows.size() ? got_rows[r] : std::string_view();
        const std::string_view w = r < want_rows.size() ? want_rows[r] : std::string_view();
        for (std::size_t c = 0; c < std::max(g.size(), w.size()) && named < named_differences; ++c) {
            // A blank stands for a cell that one side lacks, and is reported as "not a colour".
            const char gc = c < g.size() ? g[c] : ' ';
            const char wc = c < w.size() ? w[c] : ' ';
            if (gc != wc) {
                // `r` and `c` count from 0 and the screen from 1: with `first_row` 5, r = 2 and c
                // = 9 are row 7, column 10. This holds because each cell is one byte in a colour
                // picture.
                failure << "row " << first_row + static_cast<int>(r) << ", column " << c + 1 << ": "
                        << digit_name(gc) << ", expected " << digit_name(wc) << "\n";
                ++named;
            }
        }
    }
    return failure;
}
}  // namespace

// The mask keeps any int within the table: 20 gives colour 4, "red".
std::string_view colour_name(int colour) { return colour_names[static_cast<std::size_t>(colour & 15)]; }

std::string colours_name(Attribute attribute) {
    std::string name = std::string(colour_name(console::foreground_of(attribute))) + " on " +
                       std::string(colour_name(console::background_of(attribute)));
    return console::blinks(attribute) ? name + ", blinking" : name;
}

::testing::AssertionResult same_colours(Attribute got, Attribute want) {
    // The whole attribute is compared, so equal colours still fail when only one side blinks;
    // colours_name adds the blinking so that the message shows it.
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << colours_name(got) << ", expected " << colours_name(want);
}

::testing::AssertionResult same_foregrounds(const console::Screen& screen, std::string_view want,
                                            int first_row, int last_row) {
    // `first_row` goes in twice: to choose the rows drawn, and to turn row offsets back into
    // screen rows. `want` must hold just the rows from `first_row` to `last_row`.
    return same_colour_picture(foreground_picture(screen, first_row, last_row), want, first_row,
                               "foregrounds");
}

::testing::AssertionResult same_backgrounds(const console::Screen& screen, std::string_view want,
                                            int first_row, int last_row) {
    return same_colour_picture(background_picture(screen, first_row, last_row), want, first_row,
                               "backgrounds");
}

std::string side_by_side(std::string_view got, std::string_view want) {
    const std::vector<std::string_view> got_rows = rows_of(got);
    const std::vector<std::string_view> want_rows = rows_of(want);
    // Only the left picture is padded, so only its rows set the width. It is at least the size of
    // each of them, which keeps the subtraction below from wrapping.
    std::size_t width = 0;
    for (const std::string_view row : got_rows) {
        width = std::max(width, row.size());
    }
    std::string out;
    for (std::size_t r = 0; r < std::max(got_rows.size(), want_rows.size()); ++r) {
        const std::string_view g = r < got_rows.size() ? got_rows[r] : std::string_view();
        const std::string_view w = r < want_rows.size() ? want_rows[r] : std::string_view();
        out += std::string(g) + std::string(width - g.size(), ' ') + " | " + std::string(w) + "\n";
        // A line of marks follows only a row that differs: "17" against "1F" puts one '^' under
        // the 7.
        if (g != w) {
            std::string marks;
            for (std::size_t c = 0; c < std::max(g.size(), w.size()); ++c) {
                // A missing cell counts as a blank here, so rows that differ only in trailing
                // blanks get an empty line of marks.
                marks += (c < g.size() ? g[c] : ' ') != (c < w.size() ? w[c] : ' ') ? '^' : ' ';
            }
            marks.erase(marks.find_last_not_of(' ') + 1);
            out += marks + "\n";
        }
    }
    return out;
}

}  // namespace sim
