// The nine stage scenes, by stage, and the rules that hold across them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "scenes/stage_scene.hpp"
#include "scenes/stages_1_3.hpp"
#include "scenes/stages_4_6.hpp"
#include "scenes/stages_7_9.hpp"

namespace scenes {

inline constexpr std::array<StageScene, 9> stage_scenes = {
    stage_1_scene, stage_2_scene, stage_3_scene, stage_4_scene, stage_5_scene,
    stage_6_scene, stage_7_scene, stage_8_scene, stage_9_scene,
};

// Stage 1 alone opens with the wipe and sets no message colour; the others write in red.
constexpr bool opens_as_its_stage(const StageScene& scene, bool first) {
    return scene.opens_with_wipe == first &&
           (first ? !scene.message_colour.has_value() : scene.message_colour == red);
}

// Stage 1 writes its messages from column 1; the others set theirs in by three blanks.
constexpr bool messages_set_in_by(const StageScene& scene, std::size_t blanks) {
    return std::all_of(scene.messages.begin(), scene.messages.end(),
                       [blanks](const Message& m) { return leading_blanks(m.text) == blanks; });
}

constexpr bool stages_agree() {
    for (std::size_t i = 0; i < stage_scenes.size(); ++i) {
        const bool first = i == 0;
        if (!opens_as_its_stage(stage_scenes[i], first) ||
            !messages_set_in_by(stage_scenes[i], first ? 0 : 3)) {
            return false;
        }
    }
    return true;
}
static_assert(stages_agree());

// The scene of `stage`, 1 to 9; any other stage is a fault of the caller (std::out_of_range).
inline const StageScene& stage_scene(std::int16_t stage) {
    return stage_scenes.at(static_cast<std::size_t>(stage - 1));
}

}  // namespace scenes
