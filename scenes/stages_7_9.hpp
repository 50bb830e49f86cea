// The content of stage scenes 7 to 9: messages, both frames and their pauses.
#pragma once

#include <array>

#include "scenes/stage_scene.hpp"

namespace scenes {

// clang-format off

// Stage 7: 401 to 500 kg.
// Frame 2 is frame 1 one column further left.
inline constexpr std::array<Message, 6> stage_7_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Apua, mä rupeen muistuttaan Barba Baabbaa!!"_cp},
    {"   Tee jotain, mä näytän hirveelt!"_cp},
    {"   Hei, karvinen hävis kisoissa!"_cp},
    {"   Ruoka tekee musta tukevan!!!"_cp},
    {"   Istun päälles ellet ruoki!"_cp},
    {"   Ruokaa, tum tum tum!!"_cp},
}};

inline constexpr std::array<FrameLine, 12> stage_7_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 8, 30,       R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    { 9, 29,      R"(█   O  O   █ )"_cp},
    {10, 28,     R"(█            █ )"_cp},
    {11, 29,      R"(█     o    █ )"_cp},
    {12, 28,     R"(█            █ )"_cp},
    {13, 27,    R"(█              █ )"_cp},
    {14, 26,   R"(█                █ )"_cp},
    {15, 25,  R"(█                  █ )"_cp},
    {16, 25,  R"(█        *         █ )"_cp},
    {17, 26,   R"(█          *     █ )"_cp},
    {18, 27,    R"(█    *         █)"_cp},
    {19, 28,     R"(█▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 12> stage_7_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 8, 29,      R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    { 9, 28,     R"(█   O  O   █ )"_cp},
    {10, 27,    R"(█            █ )"_cp},
    {11, 28,     R"(█     o    █ )"_cp},
    {12, 27,    R"(█            █ )"_cp},
    {13, 26,   R"(█              █ )"_cp},
    {14, 25,  R"(█                █ )"_cp},
    {15, 24, R"(█                  █ )"_cp},
    {16, 24, R"(█        *         █ )"_cp},
    {17, 25,  R"(█          *     █ )"_cp},
    {18, 26,   R"(█    *         █)"_cp},
    {19, 27,    R"(█▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_7_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_7_messages,
    .frame_1 = stage_7_frame_1,
    .pause_1_ms = 4000,
    .frame_2 = stage_7_frame_2,
    .pause_2_ms = 4000,
};
static_assert(well_formed(stage_7_scene));

// Stage 8: 501 to 550 kg.
// Frame 2 is frame 1 one column further left, and stays up for a shorter time.
inline constexpr std::array<Message, 6> stage_8_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Jess, Barba B. muodot hävis!!"_cp},
    {"   Lisää ruoka!"_cp},
    {"   Ai nead food!!!!!!!!!!!!!!!!"_cp},
    {"   Perkeleen pervo, ruokaa!"_cp},
    {"   Ainoo vaatimus on ruoka!"_cp},
    {"   Lusikoitavaaaaaa!!"_cp},
}};

inline constexpr std::array<FrameLine, 12> stage_8_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 8, 30,             R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    { 9, 29,            R"(█   0  0   █ )"_cp},
    {10, 29,            R"(█          █ )"_cp},
    {11, 28,           R"(█     o      █ )"_cp},
    {12, 27,          R"(█              █ )"_cp},
    {13, 26,         R"(█                █ )"_cp},
    {14, 25,        R"(█                  █ )"_cp},
    {15, 24,       R"(█       /            █ )"_cp},
    {16, 23,      R"(█    \   *  *          █ )"_cp},
    {17, 22,     R"(█          *   ~ *      █ )"_cp},
    {18, 19,  R"(█▀▀▀▀█    *              █▀▀▀▀▀█)"_cp},
    {19, 19,  R"(█▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 12> stage_8_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 8, 29,            R"(█▀▀▀▀▀▀▀▀█ )"_cp},
    { 9, 28,           R"(█   0  0   █ )"_cp},
    {10, 28,           R"(█          █ )"_cp},
    {11, 27,          R"(█     o      █ )"_cp},
    {12, 26,         R"(█              █ )"_cp},
    {13, 25,        R"(█                █ )"_cp},
    {14, 24,       R"(█                  █ )"_cp},
    {15, 23,      R"(█       /            █ )"_cp},
    {16, 22,     R"(█    \   *  *          █ )"_cp},
    {17, 21,    R"(█          *   ~ *      █ )"_cp},
    {18, 18, R"(█▀▀▀▀█    *              █▀▀▀▀▀█)"_cp},
    {19, 18, R"(█▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_8_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_8_messages,
    .frame_1 = stage_8_frame_1,
    .pause_1_ms = 5000,
    .frame_2 = stage_8_frame_2,
    .pause_2_ms = 3000,
};
static_assert(well_formed(stage_8_scene));

// Stage 9: more than 550 kg.
// Frame 2 moves the head one column right and the feet one column left; rows 13 and 14 are
// two rows of the picture with the same text.
inline constexpr std::array<Message, 6> stage_9_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   En pysty kunnolla liikkuu, hällä väliä kuhan ruokaa on!"_cp},
    {"   Laihdutetaankos, eikai ny sentään!!"_cp},
    {"   Ai nead food!!!!!!!!!!!!!!!!"_cp},
    {"   Perkeleen pervo, ruokaa!"_cp},
    {"   Ainoo vaatimus on ruoka!"_cp},
    {"   En pysty käveleen, no ruoka tepsii!!"_cp},
}};

inline constexpr std::array<FrameLine, 15> stage_9_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 5, 27,            R"(█▀▀▀▀▀▀▀▀▀▀█ )"_cp},
    { 6, 27,            R"(█   0  0   █ )"_cp},
    { 7, 27,            R"(█            █ )"_cp},
    { 8, 27,            R"(█     o      █ )"_cp},
    { 9, 26,           R"(█              █ )"_cp},
    {10, 25,          R"(█                █ )"_cp},
    {11, 24,         R"(█                  █ )"_cp},
    {12, 22,       R"(▄█       /     %      █ )"_cp},
    {13, 21,      R"(█    \   *  *   **      █ )"_cp},
    {14, 21,      R"(█    \   *  *   **      █ )"_cp},
    {15, 22,       R"(█    \   *  *   **  //  █ )"_cp},
    {16, 23,        R"(█    \   *  *   **     █ )"_cp},
    {17, 22,       R"(█          *   ~ *     █ )"_cp},
    {18, 17,  R"(█▀▀▀▀█    *              █▀▀▀▀▀█)"_cp},
    {19, 17,  R"(█▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 15> stage_9_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    { 5, 28,             R"(█▀▀▀▀▀▀▀▀▀▀█ )"_cp},
    { 6, 28,             R"(█   0  0   █ )"_cp},
    { 7, 28,             R"(█            █ )"_cp},
    { 8, 27,            R"(█     o      █ )"_cp},
    { 9, 26,           R"(█              █ )"_cp},
    {10, 25,          R"(█                █ )"_cp},
    {11, 24,         R"(█                  █ )"_cp},
    {12, 22,       R"(▄█       /     %      █ )"_cp},
    {13, 21,      R"(█    \   *  *   **      █ )"_cp},
    {14, 21,      R"(█    \   *  *   **      █ )"_cp},
    {15, 22,       R"(█    \   *  *   **  //  █ )"_cp},
    {16, 22,       R"(█    \   *  *   **     █ )"_cp},
    {17, 21,      R"(█          *   ~ *     █ )"_cp},
    {18, 16, R"(█▀▀▀▀█    *              █▀▀▀▀▀█)"_cp},
    {19, 16, R"(█▄▄▄▄▄▄▄▄▄▄▄▄█   █▄▄▄▄▄▄▄▄▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_9_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_9_messages,
    .frame_1 = stage_9_frame_1,
    .pause_1_ms = 5000,
    .frame_2 = stage_9_frame_2,
    .pause_2_ms = 3000,
};
static_assert(well_formed(stage_9_scene));

// clang-format on

}  // namespace scenes
