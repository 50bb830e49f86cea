// The block-letter font of the splash logo PALLER and the thirty pieces it is drawn from.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.hpp"

namespace title {

using console::operator""_cp;

inline constexpr int logo_first_row = 5;
inline constexpr int logo_rows = 5;
inline constexpr int logo_first_column = 3;
inline constexpr int logo_letter_count = 6;

inline constexpr char full_block = "█"_cp[0];
inline constexpr char dark_shade = "▓"_cp[0];

// One letter: five rows of its full width, blank where the letter is open. Every run of full
// blocks carries one dark shade on its right, the stroke's shadow.
struct LogoLetter {
    std::array<std::string_view, logo_rows> rows;

    constexpr int width() const { return static_cast<int>(rows[0].size()); }
};

// clang-format off
inline constexpr LogoLetter letter_p = {{
    "████▓ "_cp,
    "█▓  █▓"_cp,
    "████▓ "_cp,
    "█▓    "_cp,
    "█▓    "_cp,
}};

inline constexpr LogoLetter letter_a = {{
    " ███▓ "_cp,
    "█▓  █▓"_cp,
    "█████▓"_cp,
    "█▓  █▓"_cp,
    "█▓  █▓"_cp,
}};

inline constexpr LogoLetter letter_l = {{
    "█▓  "_cp,
    "█▓  "_cp,
    "█▓  "_cp,
    "█▓  "_cp,
    "███▓"_cp,
}};

inline constexpr LogoLetter letter_e = {{
    "████▓"_cp,
    "█▓   "_cp,
    "███▓ "_cp,
    "█▓   "_cp,
    "████▓"_cp,
}};

inline constexpr LogoLetter letter_r = {{
    "████▓ "_cp,
    "█▓  █▓"_cp,
    "████▓ "_cp,
    "█▓ █▓ "_cp,
    "█▓  █▓"_cp,
}};
// clang-format on

// The logo left to right; both L's are the one letter.
inline constexpr std::array<LogoLetter, logo_letter_count> logo_letters = {
    letter_p, letter_a, letter_l, letter_l, letter_e, letter_r,
};

// One row of one letter as it is written: from the letter's left column, with the blanks before
// an indented stroke and between strokes, but none after the last stroke.
struct LogoPiece {
    int column;
    int row;
    std::string_view text;
};

namespace detail {

consteval std::array<int, logo_letter_count> make_logo_columns() {
    std::array<int, logo_letter_count> columns{};
    int column = logo_first_column;
    for (int i = 0; i < logo_letter_count; ++i) {
        columns[i] = column;
        column += logo_letters[i].width() + 1;  // one blank column between two letters
    }
    return columns;
}

}  // namespace detail

// The left column of each letter.
inline constexpr std::array<int, logo_letter_count> logo_columns = detail::make_logo_columns();

namespace detail {

consteval std::array<std::array<LogoPiece, logo_rows>, logo_letter_count> make_logo_pieces() {
    std::array<std::array<LogoPiece, logo_rows>, logo_letter_count> pieces{};
    for (int letter = 0; letter < logo_letter_count; ++letter) {
        for (int row = 0; row < logo_rows; ++row) {
            const std::string_view text = logo_letters[letter].rows[row];
            pieces[letter][row] = {logo_columns[letter], logo_first_row + row,
                                   text.substr(0, text.find_last_not_of(' ') + 1)};
        }
    }
    return pieces;
}

// Blanks, full blocks and shades only; every run of full blocks is followed by exactly one shade,
// and a shade stands nowhere else.
consteval bool shadows_every_run(std::string_view row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char here = row[i];
        const char before = i > 0 ? row[i - 1] : ' ';
        const char after = i + 1 < row.size() ? row[i + 1] : ' ';
        if (here == full_block && after != full_block && after != dark_shade) {
            return false;
        }
        if (here == dark_shade && (before != full_block || after != ' ')) {
            return false;
        }
        if (here != ' ' && here != full_block && here != dark_shade) {
            return false;
        }
    }
    return true;
}

consteval bool follows_font_rules(const LogoLetter& letter) {
    const int width = letter.width();
    if (width < 2 || width > 8) {
        return false;
    }
    bool left_used = false;
    bool right_used = false;
    for (const std::string_view row : letter.rows) {
        if (static_cast<int>(row.size()) != width || !shadows_every_run(row)) {
            return false;
        }
        left_used = left_used || row.front() != ' ';
        right_used = right_used || row.back() != ' ';
    }
    // A blank edge column would widen the gap to the next letter.
    return left_used && right_used;
}

consteval bool logo_follows_font_rules() {
    for (const LogoLetter& letter : logo_letters) {
        if (!follows_font_rules(letter)) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

// The thirty pieces, by letter (0-5) and row (0-4 for screen rows 5-9).
inline constexpr auto logo_pieces = detail::make_logo_pieces();

static_assert(detail::logo_follows_font_rules(),
              "letters are 2-8 columns of blocks, each run closed by one shade");
// The last column is kept free so that no piece ends in it and wraps the cursor by itself.
static_assert(logo_columns.back() + logo_letters.back().width() - 1 < 40, "the logo fits in 39 columns");

}  // namespace title
