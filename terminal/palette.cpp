// The PC palette mapped onto what a terminal can show.
#include "terminal/palette.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

namespace terminal {

namespace {
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int first_fixed_entry = 16;
constexpr int first_grey_entry = 232;
constexpr int direct_colours = 1 << 24;
// VTE has drawn any RGB value since its version 0.36.
constexpr long first_direct_vte = 3600;

int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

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

// The ANSI colour whose palette entry holds PC colour `pc`.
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
    // Terminals of these families take the palette strings; the Linux console's palette is the
    // PC's already, and a terminal of another kind might show the strings as text.
    const bool takes_palette = starts_with_any(environment.term, {"xterm", "mlterm", "rxvt"});
    return {depth, depth > ColourDepth::xterm256 && takes_palette, false};
}

// `index` must be 16-255: a lower one makes `cube` negative and reads outside the levels. 214
// gives cube 198: red level 5, green 33 % 6 = 3, blue 0, so 255, 175, 0.
Rgb xterm256_rgb(int index) {
    if (index >= first_grey_entry) {
        const auto level = static_cast<std::uint8_t>(8 + 10 * (index - first_grey_entry));
        return {level, level, level};
    }
    const int cube = index - first_fixed_entry;
    return {static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube / 36)]),
            static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube / 6 % 6)]),
            static_cast<std::uint8_t>(cube_levels[static_cast<std::size_t>(cube % 6)])};
}

int nearest_xterm256(Rgb c) {
    int best = first_fixed_entry;
    int best_distance = std::numeric_limits<int>::max();
    for (int index = first_fixed_entry; index < 256; ++index) {
        const int d = distance(c, xterm256_rgb(index));
        // On a tie the lower index stays, so the cube goes before the grey ramp.
        if (d < best_distance) {
            best = index;
            best_distance = d;
        }
    }
    return best;
}

std::string colour_parameters(ColourDepth depth, int colour, bool background) {
    const std::string base = background ? "4" : "3";
    // Tested before the mask below: own_colour (-1) & 15 would be 15, a real PC colour.
    if (colour == own_colour || depth == ColourDepth::none) {
        return base + "9";
    }
    const auto pc = static_cast<std::size_t>(colour & 15);
    switch (depth) {
        case ColourDepth::direct: {
            const Rgb c = pc_palette[pc];
            return base + "8;2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
                   std::to_string(c.b);
        }
        case ColourDepth::xterm256: {
            static const std::array<int, 16> nearest = [] {  // asked for at every colour change
                std::array<int, 16> indices{};
                for (std::size_t i = 0; i < indices.size(); ++i) {
                    indices[i] = nearest_xterm256(pc_palette[i]);
                }
                return indices;
            }();
            return base + "8;5;" + std::to_string(nearest[pc]);
        }
        case ColourDepth::ansi16: {
            const int ansi = ansi_colour(colour & 15);
            // PC 12 is ANSI 9, so "91" as foreground and "101" as background; PC 4 gives "31" and
            // "41".
            return (ansi >= 8 ? (background ? "10" : "9") : base) + std::to_string(ansi & 7);
        }
        case ColourDepth::ansi8:
        case ColourDepth::none:
            break;
    }
    // Only ansi8 gets here; PC 12 gives the same "31" as PC 4, and needs_bold tells them apart.
    return base + std::to_string(ansi_colour(colour & 7));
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
