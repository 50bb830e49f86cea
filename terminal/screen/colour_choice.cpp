// The colours a terminal is given.
#include "terminal/screen/colour_choice.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace terminal {

namespace {
constexpr int direct_colours = 1 << 24;
// VTE has drawn any RGB value since its version 0.36.
constexpr long first_direct_vte = 3600;

bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [s](std::string_view p) { return s.starts_with(p); });
}

bool is_any(std::string_view s, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), s) != names.end();
}

// What the terminal itself announces; none when it says nothing.
ColourDepth announced_depth(const TerminalEnvironment& e) {
    const long vte = std::strtol(std::string(e.vte_version).c_str(), nullptr, 10);
    if (is_any(e.colorterm, {"truecolor", "24bit"}) || !e.kitty_window_id.empty() ||
        e.term == "xterm-kitty" || !e.konsole_version.empty() || vte >= first_direct_vte ||
        !e.wt_session.empty() || is_any(e.term_program, {"iTerm.app", "WezTerm", "vscode"})) {
        return ColourDepth::direct;
    }
    if (!e.xterm_version.empty() || !e.mlterm.empty() || !e.vte_version.empty() ||
        e.term_program == "Apple_Terminal") {
        return ColourDepth::xterm256;
    }
    return ColourDepth::none;
}

// The depths are listed from the most colours to the least.
ColourDepth more_of(ColourDepth a, ColourDepth b) { return std::min(a, b); }

// The PC colour that ANSI colour `ansi` shows, so that its palette entry is set to that colour's
// RGB (black for an ANSI colour that no PC colour uses).
int pc_of_ansi(int ansi) {
    for (int pc = 0; pc < 16; ++pc) {
        if (ansi_colour(pc) == ansi) {
            return pc;
        }
    }
    return 0;
}

// Inside screen a string for the terminal outside goes in a device control string, which
// screen passes on as it is.
std::string for_terminal(const ColourChoice& choice, const std::string& control) {
    return choice.through_screen ? "\x1bP" + control + "\x1b\\" : control;
}
}  // namespace

ColourDepth colour_depth(std::string_view term, int colours) {
    if (term.empty() || term == "dumb" || colours < 8) {
        return ColourDepth::none;
    }
    if (colours >= direct_colours) {
        return ColourDepth::direct;
    }
    if (colours >= 256) {
        return ColourDepth::xterm256;
    }
    return colours >= 16 ? ColourDepth::ansi16 : ColourDepth::ansi8;
}

ColourChoice choose_colours(const TerminalEnvironment& environment, int entry_colours) {
    const ColourDepth own = colour_depth(environment.term, entry_colours);
    if (own == ColourDepth::none) {
        return {};
    }
    // tmux reads every colour form and shows it as the terminal outside can, whatever TERM says;
    // what the environment says is of the terminal outside, which tmux stands between.
    if (!environment.tmux.empty() || environment.term.starts_with("tmux")) {
        return {more_of(own, ColourDepth::xterm256)};
    }
    // GNU screen shows its TERM's colours, and the terminal outside is not known: its palette is
    // set through screen.
    if (!environment.sty.empty() || environment.term.starts_with("screen")) {
        return {own, own > ColourDepth::xterm256, own > ColourDepth::xterm256};
    }
    const ColourDepth depth = more_of(own, announced_depth(environment));
    // Terminals of these families take the palette strings (Apple's Terminal, which says it is an
    // xterm, does not); the Linux console's palette is the PC's already, and a terminal of another
    // kind might show the strings as text. One that says it takes any RGB value keeps its own
    // palette: the exact colours cost it more bytes, and nothing of it is changed.
    const bool takes_palette = starts_with_any(environment.term, {"xterm", "mlterm", "rxvt"}) &&
                               environment.term_program != "Apple_Terminal";
    return {depth, depth != ColourDepth::direct && takes_palette, false};
}

std::string palette_setting(const ColourChoice& choice) {
    if (!choice.set_palette) {
        return "";
    }
    std::string entries = "\x1b]4";
    for (int ansi = 0; ansi < 16; ++ansi) {
        const Rgb c = pc_palette[static_cast<std::size_t>(pc_of_ansi(ansi))];
        std::array<char, 32> entry{};
        std::snprintf(entry.data(), entry.size(), ";%d;rgb:%02x/%02x/%02x", ansi, c.r, c.g, c.b);
        entries += entry.data();
    }
    return for_terminal(choice, entries + "\a");
}

std::string palette_giving_back(const ColourChoice& choice) {
    return choice.set_palette ? for_terminal(choice, "\x1b]104\a") : "";
}

}  // namespace terminal
