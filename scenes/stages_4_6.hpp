// The content of stage scenes 4 to 6: messages, both frames and their pauses.
#pragma once

#include <array>

#include "scenes/stage_scene.hpp"

namespace scenes {

// clang-format off

// Stage 4: 151 to 200 kg.
// In frame 2 every line steps two columns left, and the eyes "oo" become "00".
inline constexpr std::array<Message, 6> stage_4_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Vutullinen nälkää!!"_cp},
    {"   safkaa pöytään"_cp},
    {"   Vitun hintti ruoki mut!!"_cp},
    {"   Mähän olen alikiloinen!!!!"_cp},
    {"   No, äkkii safkaa"_cp},
    {"   Ruokaa tai en lihoooo!!!!!!!!!"_cp},
}};

inline constexpr std::array<FrameLine, 7> stage_4_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {13, 33,    R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {14, 32,   R"(█     oo   █ )"_cp},
    {15, 33,    R"(█         █ )"_cp},
    {16, 33,    R"(█   ---  █ )"_cp},
    {17, 32,   R"(█          █ )"_cp},
    {18, 33,    R"(█        █)"_cp},
    {19, 34,     R"(█▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 7> stage_4_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {13, 31,  R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {14, 30, R"(█    00    █ )"_cp},
    {15, 31,  R"(█         █ )"_cp},
    {16, 31,  R"(█   ---  █ )"_cp},
    {17, 30, R"(█          █ )"_cp},
    {18, 31,  R"(█        █)"_cp},
    {19, 32,   R"(█▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_4_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_4_messages,
    .frame_1 = stage_4_frame_1,
    .pause_1_ms = 3000,
    .frame_2 = stage_4_frame_2,
    .pause_2_ms = 3000,
};
static_assert(well_formed(stage_4_scene));

// Stage 5: 201 to 300 kg.
// Frame 2 stands one row higher, which leaves row 19 to the wipe.
inline constexpr std::array<Message, 6> stage_5_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Ruokaa! Ruokaaaaa!!"_cp},
    {"   Mä haluun paisua"_cp},
    {"   Syötä mulle hiivaa!!"_cp},
    {"   Pumppaa ruokaa mulle mulkku!!!"_cp},
    {"   Mä kusen lattioille ellet ruoki"_cp},
    {"   Namii, annathan lisääää!!!!!!!!"_cp},
}};

inline constexpr std::array<FrameLine, 8> stage_5_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {12, 33,   R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {13, 32,  R"(█    o o   █ )"_cp},
    {14, 31, R"(█            █ )"_cp},
    {15, 31, R"(█    /---\   █ )"_cp},
    {16, 31, R"(█    \---/   █ )"_cp},
    {17, 31, R"(█            █ )"_cp},
    {18, 32,  R"(█          █)"_cp},
    {19, 33,   R"(█▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 8> stage_5_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {11, 33,   R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {12, 32,  R"(█    o o   █ )"_cp},
    {13, 31, R"(█            █ )"_cp},
    {14, 31, R"(█    /---\   █ )"_cp},
    {15, 31, R"(█    \---/   █ )"_cp},
    {16, 31, R"(█            █ )"_cp},
    {17, 32,  R"(█          █)"_cp},
    {18, 33,   R"(█▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_5_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_5_messages,
    .frame_1 = stage_5_frame_1,
    .pause_1_ms = 3000,
    .frame_2 = stage_5_frame_2,
    .pause_2_ms = 3000,
};
static_assert(well_formed(stage_5_scene));

// Stage 6: 301 to 400 kg.
// In frame 2 the head steps one column left; the bottom rows have texts of their own.
inline constexpr std::array<Message, 6> stage_6_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Foodoa et voi sruudata!!"_cp},
    {"   Kaljaa, muo janottaa!"_cp},
    {"   Brak fast please"_cp},
    {"   Its time to eat!"_cp},
    {"   Mä olen suo jo 20 kertaa isonpi joten.."_cp},
    {"   Päästäänhän me ennätys-sivuille?!!"_cp},
}};

inline constexpr std::array<FrameLine, 9> stage_6_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {11, 30,       R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {12, 29,      R"(█    0 0   █ )"_cp},
    {13, 28,     R"(█            █ )"_cp},
    {14, 27,    R"(█       /      █ )"_cp},
    {15, 26,   R"(█      \---/     █ )"_cp},
    {16, 25,  R"(█       \---/  *   █ )"_cp},
    {17, 26,   R"(█                █ )"_cp},
    {18, 27,    R"(█         *    █)"_cp},
    {19, 28,     R"(█▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 9> stage_6_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {11, 29,      R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    {12, 28,     R"(█    0 0   █ )"_cp},
    {13, 27,    R"(█            █ )"_cp},
    {14, 26,   R"(█       /      █ )"_cp},
    {15, 25,  R"(█      \---/     █ )"_cp},
    {16, 24, R"(█       \---/  *   █ )"_cp},
    {17, 25,  R"(█               ██ )"_cp},
    {18, 26,   R"(█        *    █)"_cp},
    {19, 25,  R"(█▄▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_6_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_6_messages,
    .frame_1 = stage_6_frame_1,
    .pause_1_ms = 2500,
    .frame_2 = stage_6_frame_2,
    .pause_2_ms = 2500,
};
static_assert(well_formed(stage_6_scene));

// clang-format on

}  // namespace scenes
