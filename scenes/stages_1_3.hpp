// The content of stage scenes 1 to 3: messages, both frames and their pauses.
#pragma once

#include <array>
#include <optional>

#include "scenes/stage_scene.hpp"

namespace scenes {

// clang-format off

// Stage 1: less than 50 kg.
// The smallest creature opens its scene with the wipe and writes its message without a colour of
// its own, so message and art alike are brown.
inline constexpr std::array<Message, 6> stage_1_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"Ruokaa perkele"_cp},
    {"Nälkä on kova!"_cp},
    {"Safkaaaaa!!!"_cp},
    {"Ruoki perkele!"_cp},
    {"No, äkkii safkaa"_cp},
    {"Painoni laski "_cp, " k,g eli ruoki homo!"_cp},
}};

inline constexpr std::array<FrameLine, 4> stage_1_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {16, 34, R"(█▀▀▀▀█ )"_cp},
    {17, 34, R"(█ 00 █ )"_cp},
    {18, 34, R"(█ -- █ )"_cp},
    {19, 34, R"(█▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 4> stage_1_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {16, 35,  R"(█▀▀▀▀█ )"_cp},
    {17, 35,  R"(█ 00 █ )"_cp},
    {18, 35,  R"(█ -- █ )"_cp},
    {19, 35,  R"(█▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_1_scene{
    .opens_with_wipe = true,
    .message_colour = std::nullopt,
    .messages = stage_1_messages,
    .frame_1 = stage_1_frame_1,
    .pause_1_ms = 5000,
    .frame_2 = stage_1_frame_2,
    .pause_2_ms = 5000,
};
static_assert(well_formed(stage_1_scene));

// Stage 2: 51 to 100 kg.
// In frame 2 all but the bottom line step one column right.
inline constexpr std::array<Message, 6> stage_2_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Ruokaa perkele"_cp},
    {"   Nälkä on kova!"_cp},
    {"   Safkaaaaa!!!"_cp},
    {"   Ruoki perkele!"_cp},
    {"   No, äkkii safkaa"_cp},
    {"   Kuolen kohta nälkään!"_cp},
}};

inline constexpr std::array<FrameLine, 5> stage_2_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {15, 34,  R"(█▀▀▀▀▀█ )"_cp},
    {16, 33, R"(█   00  █ )"_cp},
    {17, 33, R"(█       █ )"_cp},
    {18, 34,  R"(█  -- █ )"_cp},
    {19, 34,  R"(█▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 5> stage_2_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {15, 35,   R"(█▀▀▀▀▀█ )"_cp},
    {16, 34,  R"(█   00  █ )"_cp},
    {17, 34,  R"(█       █ )"_cp},
    {18, 35,   R"(█  -- █ )"_cp},
    {19, 34,  R"(█▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_2_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_2_messages,
    .frame_1 = stage_2_frame_1,
    .pause_1_ms = 4000,
    .frame_2 = stage_2_frame_2,
    .pause_2_ms = 4000,
};
static_assert(well_formed(stage_2_scene));

// Stage 3: 101 to 150 kg.
// In frame 2 every line steps two columns right.
inline constexpr std::array<Message, 6> stage_3_messages = {{
    // By draw 0 to 5: the text, or the texts before and after the weight
    {"   Ruokaa perkele"_cp},
    {"   Nälkä on kova!"_cp},
    {"   Safkaaaaa!!!"_cp},
    {"   Ruoki perkele!"_cp},
    {"   No, äkkii safkaa"_cp},
    {"   Ruokaa, painokin on pudonnut "_cp, " kg!'"_cp},
}};

inline constexpr std::array<FrameLine, 6> stage_3_frame_1 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {14, 34,  R"(█▀▀▀▀▀▀▀█ )"_cp},
    {15, 33, R"(█    00   █ )"_cp},
    {16, 33, R"(█         █ )"_cp},
    {17, 34,  R"(█   --  █ )"_cp},
    {18, 34,  R"(█       █ )"_cp},
    {19, 35,   R"(█▄▄▄▄▄█ )"_cp},
}};

inline constexpr std::array<FrameLine, 6> stage_3_frame_2 = {{
    // Row Lead Text (set in by its lead, as it stands on the screen)
    {14, 36,    R"(█▀▀▀▀▀▀▀█ )"_cp},
    {15, 35,   R"(█    00   █ )"_cp},
    {16, 35,   R"(█         █ )"_cp},
    {17, 36,    R"(█   --  █ )"_cp},
    {18, 36,    R"(█       █ )"_cp},
    {19, 37,     R"(█▄▄▄▄▄█ )"_cp},
}};

inline constexpr StageScene stage_3_scene{
    .opens_with_wipe = false,
    .message_colour = red,
    .messages = stage_3_messages,
    .frame_1 = stage_3_frame_1,
    .pause_1_ms = 3000,
    .frame_2 = stage_3_frame_2,
    .pause_2_ms = 3000,
};
static_assert(well_formed(stage_3_scene));

// clang-format on

}  // namespace scenes
