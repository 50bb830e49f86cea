// The PC text palette and how each of its sixteen colours is asked of a terminal, by what the
// terminal can do: the RGB values themselves, the nearest fixed xterm-256 entry, or an ANSI colour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/palette.hpp"

namespace terminal {

using console::pc_palette;
using console::Rgb;

// What a terminal can show, from the most to the least.
enum class ColourDepth {
    direct,    // any RGB value (terminfo with 2^24 colours)
    xterm256,  // the xterm 256-colour palette
    ansi16,    // the 16 ANSI colours, bright ones included
    ansi8,     // 8 ANSI colours; bright foregrounds through bold
    none,      // no colour at all
};

// The xterm-256 index nearest to `c` among the fixed entries 16-255 (the colour cube and the
// grey ramp), which no theme redefines.
int nearest_xterm256(Rgb c);

// The RGB value of xterm-256 entry 16-255.
Rgb xterm256_rgb(int index);

// The ANSI colour number (0-7 normal, 8-15 bright) of a PC colour: the PC counts blue before red.
constexpr int ansi_colour(int pc_colour) {
    constexpr std::array<int, 8> ansi_of_pc = {0, 4, 2, 6, 1, 5, 3, 7};
    return ansi_of_pc[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
}

// The terminal's own colour, where a cell is not the PC's.
inline constexpr int own_colour = -1;

// Whether a PC background colour (0-15) can be shown as a background: bright ones need 16 colours.
constexpr bool shows_background(ColourDepth depth, int pc_colour) {
    return depth == ColourDepth::direct || depth == ColourDepth::xterm256 || depth == ColourDepth::ansi16 ||
           (depth == ColourDepth::ansi8 && pc_colour < 8);
}

// The SGR parameters that select a PC colour (or own_colour) as foreground or background, in the
// forms every terminal reads: "38;2;R;G;B" with semicolons, "38;5;N", "3N", "9N"; bright
// foregrounds on an 8-colour terminal are its normal colours, made bright by bold.
std::string colour_parameters(ColourDepth depth, int colour, bool background);
// Whether a foreground needs bold to be bright.
constexpr bool needs_bold(ColourDepth depth, int foreground) {
    return (depth == ColourDepth::ansi8 || depth == ColourDepth::none) && foreground >= 8;
}

}  // namespace terminal
