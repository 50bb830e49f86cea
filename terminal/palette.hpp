// The PC text palette and how each of its sixteen colours is asked of a terminal, by what the
// terminal can do: the RGB values themselves, the nearest fixed xterm-256 entry, or an ANSI colour.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

struct Rgb {
    std::uint8_t r, g, b;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text palette, by PC colour number: brown is #AA5500, not the dark yellow of a theme.
inline constexpr std::array<Rgb, 16> pc_palette = {{
    //  r     g     b        PC colour
    {0x00, 0x00, 0x00},  //  0 black
    {0x00, 0x00, 0xAA},  //  1 blue
    {0x00, 0xAA, 0x00},  //  2 green
    {0x00, 0xAA, 0xAA},  //  3 cyan
    {0xAA, 0x00, 0x00},  //  4 red
    {0xAA, 0x00, 0xAA},  //  5 magenta
    {0xAA, 0x55, 0x00},  //  6 brown
    {0xAA, 0xAA, 0xAA},  //  7 light grey
    {0x55, 0x55, 0x55},  //  8 dark grey
    {0x55, 0x55, 0xFF},  //  9 light blue
    {0x55, 0xFF, 0x55},  // 10 light green
    {0x55, 0xFF, 0xFF},  // 11 light cyan
    {0xFF, 0x55, 0x55},  // 12 light red
    {0xFF, 0x55, 0xFF},  // 13 light magenta
    {0xFF, 0xFF, 0x55},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

// What a terminal can show, from the most to the least.
enum class ColourDepth {
    direct,    // any RGB value (terminfo with 2^24 colours)
    xterm256,  // the xterm 256-colour palette
    ansi16,    // the 16 ANSI colours, bright ones included
    ansi8,     // 8 ANSI colours; bright foregrounds through bold
    none,      // no colour at all
};

// Decided from TERM and the terminfo answers (the number of colours and of colour pairs), so a
// test can say what the terminal can do.
ColourDepth colour_depth(std::string_view term, int colours, int pairs);

// What the terminal says of itself in the environment, beside TERM.
struct TerminalEnvironment {
    std::string_view term;       // TERM
    std::string_view colorterm;  // COLORTERM: "truecolor" or "24bit" where any RGB value is shown
    bool xterm = false;          // XTERM_VERSION is set: xterm itself, which has 256 colours
    bool multiplexer = false;    // TMUX or STY is set: inside tmux or screen
};

// The colour answers of one terminfo entry; nullopt for an entry that this system lacks.
struct EntryColours {
    int colours = 0;
    int pairs = 0;
};
using EntryLookup = std::function<std::optional<EntryColours>(const std::string& name)>;

// The terminfo entry to draw with and what it shows.
struct ColourChoice {
    std::string entry;
    ColourDepth depth = ColourDepth::none;

    friend bool operator==(const ColourChoice&, const ColourChoice&) = default;
};

// TERM's entry, unless the terminal announces more colours than that entry counts (plain xterm
// has 8, though xterm shows 256): then the entry of the same family that draws them
// ("<family>-direct", then "<family>-256color"), where this system has it. Inside tmux or screen
// TERM's entry stands: the terminal outside is not known.
ColourChoice choose_colours(const TerminalEnvironment& environment, const EntryLookup& entry);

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

// A terminal's colour numbers for one PC cell; -1 is the terminal's own colour.
struct TerminalColours {
    int foreground = -1;
    int background = -1;
    bool bold = false;

    friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};

TerminalColours terminal_colours(ColourDepth depth, int pc_foreground, int pc_background);

}  // namespace terminal
