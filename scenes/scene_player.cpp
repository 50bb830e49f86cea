// The scene player (in progress).
#include "scenes/scene_player.hpp"

namespace scenes {

void play_stage_scene(console::Console& con, core::GameState& /*state*/, std::int16_t /*stage*/) {
    con.pause_ms(1000);
}

void wipe(console::Console& /*con*/) {}

}  // namespace scenes
