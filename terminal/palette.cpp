// The PC palette mapped onto what a terminal can show.
#include "terminal/palette.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

namespace terminal {

namespace {
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int first_fixed_entry = 16;
constexpr int first_grey_entry = 232;
constexpr int direct_colours = 1 << 24;

int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// Direct-colour terminfo entries send the numbers below 8 (or 16, or 256) as the ANSI or indexed
// colours, which the terminal's theme chooses; PC black and blue are such numbers, so they go out
// with one step of green that no eye sees, as true RGB.
constexpr int first_rgb_number = 256;
constexpr int one_step_of_green = 0x000100;

int rgb_number(Rgb c) {
    const int number = (c.r << 16) | (c.g << 8) | c.b;
    return number < first_rgb_number ? number | one_step_of_green : number;
}
}  // namespace

ColourDepth colour_depth(std::string_view term, int colours, int pairs) {
    // Pair 0 is the terminal's own; the others are handed out as a screen needs them.
    if (term.empty() || term == "dumb" || colours < 8 || pairs < 2) {
        return ColourDepth::none;
    }
    if (colours >= direct_colours) {
        return ColourDepth::direct;
    }
    if (colours >= 256) {
        return ColourDepth::xterm256;
    }
    if (colours >= 16) {
        return ColourDepth::ansi16;
    }
    return ColourDepth::ansi8;
}

namespace {
bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes) {
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [s](std::string_view p) { return s.starts_with(p); });
}

// "xterm-256color" and "xterm-direct" are of the family "xterm": the same terminal with other colours.
std::string_view family_of(std::string_view term) {
    for (const std::string_view colours : {"-256color", "-88color", "-16color", "-color", "-direct"}) {
        if (const auto at = term.rfind(colours); at != std::string_view::npos && at > 0) {
            return term.substr(0, at);
        }
    }
    return term;
}

ColourDepth announced_depth(const TerminalEnvironment& environment) {
    if (environment.colorterm == "truecolor" || environment.colorterm == "24bit") {
        return ColourDepth::direct;
    }
    return environment.xterm ? ColourDepth::xterm256 : ColourDepth::none;
}

// The depths are listed from the most colours to the least.
bool more_than(ColourDepth a, ColourDepth b) { return static_cast<int>(a) < static_cast<int>(b); }
}  // namespace

ColourChoice choose_colours(const TerminalEnvironment& environment, const EntryLookup& entry) {
    const std::string term(environment.term);
    const std::optional<EntryColours> own = entry(term);
    const ColourDepth own_depth = own ? colour_depth(term, own->colours, own->pairs) : ColourDepth::none;
    const bool multiplexer = environment.multiplexer || starts_with_any(term, {"screen", "tmux"});
    const ColourDepth announced = announced_depth(environment);
    if (!own || own_depth == ColourDepth::none || multiplexer || !more_than(announced, own_depth)) {
        return {term, own_depth};
    }
    const std::string family(family_of(term));
    for (const auto& [suffix, depth] :
         {std::pair{"-direct", ColourDepth::direct}, std::pair{"-256color", ColourDepth::xterm256}}) {
        if (more_than(depth, announced) || !more_than(depth, own_depth)) {
            continue;  // more than the terminal announces, or no more than its own entry has
        }
        const std::string name = family + suffix;
        if (const auto colours = entry(name);
            colours && colour_depth(name, colours->colours, colours->pairs) == depth) {
            return {name, depth};
        }
    }
    return {term, own_depth};
}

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
        if (d < best_distance) {
            best = index;
            best_distance = d;
        }
    }
    return best;
}

TerminalColours terminal_colours(ColourDepth depth, int pc_foreground, int pc_background) {
    const Rgb fg = pc_palette[static_cast<std::size_t>(pc_foreground & 15)];
    const Rgb bg = pc_palette[static_cast<std::size_t>(pc_background & 7)];
    switch (depth) {
        case ColourDepth::direct:
            return {rgb_number(fg), rgb_number(bg), false};
        case ColourDepth::xterm256: {
            static const std::array<int, 16> nearest = [] {  // every picture asks, 2000 times
                std::array<int, 16> indices{};
                for (std::size_t i = 0; i < indices.size(); ++i) {
                    indices[i] = nearest_xterm256(pc_palette[i]);
                }
                return indices;
            }();
            return {nearest[static_cast<std::size_t>(pc_foreground & 15)],
                    nearest[static_cast<std::size_t>(pc_background & 7)], false};
        }
        case ColourDepth::ansi16:
            return {ansi_colour(pc_foreground & 15), ansi_colour(pc_background & 7), false};
        case ColourDepth::ansi8:
            return {ansi_colour(pc_foreground & 7), ansi_colour(pc_background & 7), (pc_foreground & 8) != 0};
        case ColourDepth::none:
            break;
    }
    return {-1, -1, (pc_foreground & 8) != 0};
}

}  // namespace terminal
