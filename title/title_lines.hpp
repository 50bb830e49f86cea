// The lines of the title screen, with their colours, line ends and pauses, as constant data.
#pragma once

#include <array>
#include <string_view>

#include "console/console.hpp"

namespace title {

using console::operator""_cp;
namespace colour = console::colour;

struct TitleLine {
    int colour;
    std::string_view text;  // written at column 1 of its row
    int line_ends;          // a second line end leaves a blank row beneath
    int pause_ms;           // 0: the next line follows at once
};

// The title is written from column 1 of this row down, after five line ends from the top.
inline constexpr int title_first_row = 6;
inline constexpr int title_first_pause_ms = 200;

// The row-9 line is blue on the blue screen: it is there, but nobody sees it.
// clang-format off
inline constexpr std::array<TitleLine, 9> title_lines = {{
    // row   colour                       text                                          line ends  pause
    /*  6 */ {colour::light_magenta,       "             PALLEROKAMU"_cp,                1,            0},
    /*  7 */ {colour::magenta,             "            -------------"_cp,               2,          300},
    /*  9 */ {colour::blue,                " Tämä on psycho versio Pumpelonista!"_cp,    1,          300},
    /* 10 */ {colour::brown,               " Tekiä ei ota mitään vastuuta jos joku"_cp,  1,          300},
    /* 11 */ {colour::yellow,              " eläintten suojelia erehtyy pelailemaan"_cp, 1,          300},
    /* 12 */ {colour::green,               " tätä utopisen sairasta peliä!!!!!!!!!!"_cp, 2,          300},
    /* 14 */ {colour::cyan,                "        Tää on ihan Zupasta!!!"_cp,          2,          300},
    /* 16 */ {colour::black,               "              By Vempu."_cp,                 2,          500},
    /* 18 */ {colour::red + colour::blink, "             <BUTTONII>"_cp,                 1,            0},
}};
// clang-format on

namespace detail {

consteval int title_build_up_ms() {
    int ms = title_first_pause_ms;
    for (const TitleLine& line : title_lines) {
        ms += line.pause_ms;
    }
    return ms;
}

consteval int title_last_row() {
    int row = title_first_row;
    for (const TitleLine& line : title_lines) {
        row += line.line_ends;
    }
    return row;
}

consteval bool title_lines_stay_on_their_row() {
    // A 40th character would wrap the cursor by itself and the line end after it would skip a row.
    for (const TitleLine& line : title_lines) {
        if (line.text.size() >= 40) {
            return false;
        }
    }
    return true;
}

}  // namespace detail

// How long the lines take to appear: the tune starts then.
inline constexpr int title_build_up_ms = detail::title_build_up_ms();
static_assert(title_build_up_ms == 2500, "the tune starts 2500 ms after the first line");
static_assert(detail::title_last_row() == 19, "the prompt leaves the cursor on row 19");
static_assert(detail::title_lines_stay_on_their_row(), "every title line fits in 39 columns");

}  // namespace title
