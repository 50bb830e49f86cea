// The PC palette mapped onto what a terminal can show.
#include "terminal/screen/palette.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace terminal {

namespace {
// The cube's steps are uneven: 95 from the first level to the second, then 40 each.
constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};
constexpr int first_fixed_entry = 16;
constexpr int first_grey_entry = 232;

// Squared distance: leaving out the root keeps the order, which is all the nearest search
// compares.
int distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}
}  // namespace

// `index` must be 16-255, as a lower one would index the levels out of range. Entry 196 is cube
// 180, digits 5, 0, 0 in base 6, so 255, 0, 0; entry 255 is grey 238.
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
        // Strictly less, so the lowest index wins a tie.
        if (d < best_distance) {
            best = index;
            best_distance = d;
        }
    }
    return best;
}

std::string colour_parameters(ColourDepth depth, int colour, bool background) {
    const std::string base = background ? "4" : "3";
    // Tested before the masks below, which would turn own_colour (-1) into colour 15.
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
            // PC colour 12 is ANSI 9, so "91" as a foreground and "101" as a background.
            return (ansi >= 8 ? (background ? "10" : "9") : base) + std::to_string(ansi & 7);
        }
        case ColourDepth::ansi8:
        case ColourDepth::none:
            break;
    }
    // The mask drops brightness, so PC colour 12 gives "31", the same as colour 4; a bright
    // foreground relies on the caller adding bold, as needs_bold tells.
    return base + std::to_string(ansi_colour(colour & 7));
}

}  // namespace terminal
