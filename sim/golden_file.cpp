// Golden pictures kept as text files.
#include "sim/golden_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "sim/screen_compare.hpp"

namespace sim {

namespace {

// Compares a drawn text with the one stored on disk or, in update mode, overwrites the stored one
// and passes without comparing. On a mismatch both texts are cut into lines. Short ones go whole
// to side_by_side; in longer ones the first differing line is found, then the heading at or above
// it and the next heading below, which bound the rows printed in full. Further differences are
// only counted.
bool updating() {
    const char* update = std::getenv("PALLEROKAMU_UPDATE_GOLDENS");
    return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

::testing::AssertionResult same_as_golden_file(const std::filesystem::path& folder, const std::string& name,
                                               const std::string& got) {
    const std::filesystem::path path = folder / name;
    if (updating()) {
        // Binary mode here and in the read below keeps line ends untranslated, so the comparison
        // is byte for byte.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << got;
        return ::testing::AssertionSuccess() << "updated " << path;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return ::testing::AssertionFailure()
               << "no golden picture " << path << " (PALLEROKAMU_UPDATE_GOLDENS=1 writes it)";
    }
    std::string want(std::filesystem::file_size(path), '\0');
    file.read(want.data(), static_cast<std::streamsize>(want.size()));
    if (got == want) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << path << " differs:\n" << first_difference(got, want);
}

namespace {
// The views point into `text`, which must outlive them. A final line end adds no empty line:
// "a\n\n" gives "a" and "".
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

bool heads_a_picture(std::string_view line) { return line.starts_with("@ "); }
}  // namespace

std::string first_difference(std::string_view got, std::string_view want) {
    // A picture and a little more: shown whole beside the other.
    constexpr std::size_t short_text_lines = 30;
    // The rows of one picture shown at most, expected over actual.
    constexpr std::size_t most_rows_shown = 6;
    const std::vector<std::string_view> actual = lines_of(got);
    const std::vector<std::string_view> expected = lines_of(want);
    if (std::max(actual.size(), expected.size()) <= short_text_lines) {
        return "(got | want)\n" + side_by_side(got, want);
    }
    // Past its end a text yields this marker, so the loops can run to the longer length without
    // reading out of range.
    const auto line = [](const std::vector<std::string_view>& lines, std::size_t i) {
        return i < lines.size() ? std::string(lines[i]) : std::string("(the text has ended)");
    };
    const std::size_t lines = std::max(actual.size(), expected.size());
    std::size_t first = 0;
    while (first < lines && line(actual, first) == line(expected, first)) {
        ++first;
    }
    // `head` is the heading's line number counted from 1, and so also the index of the row below
    // it; 0 means no heading. With the heading at index 32, `head` is 33 and index 40 is labelled
    // row 8 (40 - 33 + 1). Starting at first + 1 lets the differing line be the heading itself.
    std::size_t head = first + 1;
    while (head > 0 && !(head - 1 < expected.size() && heads_a_picture(expected[head - 1]))) {
        --head;
    }
    std::string out;
    std::size_t end = lines;  // of the picture that differs first
    if (head > 0) {
        out += "in the picture \"" + line(expected, head - 1) + "\" (line " + std::to_string(head) + ")\n";
        end = head;
        while (end < expected.size() && !heads_a_picture(expected[end])) {
            ++end;
        }
    }
    std::size_t shown = 0;
    std::size_t more = 0;
    for (std::size_t i = first; i < lines; ++i) {
        if (line(actual, i) == line(expected, i)) {
            continue;
        }
        // The maximum matters when the actual text is longer: with 40 expected lines and 45
        // actual, `first` and `end` are both 40, and without it no line would be shown.
        if (i < std::max(end, first + 1) && shown < most_rows_shown) {
            const std::string row = head > 0 && i >= head ? "row " + std::to_string(i - head + 1)
                                                          : "line " + std::to_string(i + 1);
            out += row + " expected: " + line(expected, i) + "\n" + std::string(row.size() + 1, ' ') +
                   "  actual: " + line(actual, i) + "\n";
            // Once a text has ended, the rest is the rest.
            shown = i < actual.size() && i < expected.size() ? shown + 1 : most_rows_shown;
        } else {
            ++more;
        }
    }
    if (more > 0) {
        out += "and " + std::to_string(more) + " more lines differ after these\n";
    }
    return out;
}

}  // namespace sim
