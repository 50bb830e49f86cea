// The PC text palette: the RGB value of each of the sixteen colours, as the VGA shows them.
#pragma once

#include <array>
#include <cstdint>

namespace console {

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

}  // namespace console
