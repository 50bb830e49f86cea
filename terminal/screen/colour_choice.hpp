// Which colours a terminal is given, from what it says of itself: the RGB values themselves where
// it says it takes any, the nearest fixed xterm-256 entry, or the ANSI colours; and where the
// palette of a terminal of the xterm family can be set, its sixteen entries set to the PC's, so
// the short SGR forms show the exact PC colours.
#pragma once

#include <string>
#include <string_view>

#include "terminal/screen/palette.hpp"

namespace terminal {

// What TERM's terminfo entry shows, from its number of colours.
ColourDepth colour_depth(std::string_view term, int colours);

// What the terminal says of itself in the environment, beside TERM: each variable as found, empty
// when unset.
struct TerminalEnvironment {
    std::string_view term{};             // TERM
    std::string_view colorterm{};        // COLORTERM: "truecolor" or "24bit" where any RGB value is shown
    std::string_view xterm_version{};    // XTERM_VERSION: xterm itself
    std::string_view vte_version{};      // VTE_VERSION: a VTE terminal (gnome-terminal, tilix...), 5 digits
    std::string_view konsole_version{};  // KONSOLE_VERSION
    std::string_view kitty_window_id{};  // KITTY_WINDOW_ID
    std::string_view mlterm{};           // MLTERM: mlterm's version
    std::string_view term_program{};     // TERM_PROGRAM: iTerm.app, WezTerm, vscode, Apple_Terminal...
    std::string_view wt_session{};       // WT_SESSION: Windows Terminal
    std::string_view tmux{};             // TMUX: inside tmux
    std::string_view sty{};              // STY: inside GNU screen
};

// How the PC colours go out.
struct ColourChoice {
    // What the terminal shows with its own palette: after the palette is given back, the last
    // picture is drawn so.
    ColourDepth depth = ColourDepth::none;
    // The terminal's sixteen palette entries are set to the PC's (OSC 4) and given back at the end
    // (OSC 104): where nothing says the terminal takes any RGB value, so brown shows as brown.
    bool set_palette = false;
    // Inside GNU screen the palette strings are wrapped for screen to pass on to the terminal
    // outside, which owns the palette.
    bool through_screen = false;

    friend bool operator==(const ColourChoice&, const ColourChoice&) = default;
};

// From what the terminal says of itself and the number of colours of TERM's terminfo entry.
ColourChoice choose_colours(const TerminalEnvironment& environment, int entry_colours);

// How the colours go out while the game plays: with the palette set, the sixteen short forms
// (30-37, 90-97, 40-47, 100-107, which every terminal of the xterm family reads), the fewest
// bytes for the exact colours; inside screen, which stands between, its own entry's forms.
constexpr ColourDepth playing_depth(const ColourChoice& choice) {
    return choice.set_palette && !choice.through_screen ? ColourDepth::ansi16 : choice.depth;
}

// The strings that set the terminal's sixteen palette entries to the PC colours, and that give
// them back; for `choice.set_palette`, else empty.
std::string palette_setting(const ColourChoice& choice);
std::string palette_giving_back(const ColourChoice& choice);

}  // namespace terminal
