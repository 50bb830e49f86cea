// The scene player: one stage scene per turn (message, frame 1, pause, wipe, frame 2, pause).
#include "scenes/scene_player.hpp"

#include <cstddef>
#include <string>

#include "game/draw.hpp"
#include "scenes/stage_scenes.hpp"

namespace scenes {

namespace {

// From the wipe's end on row 23, two of these reach row 25 and four scroll the screen; the
// message's own line end scrolls a fifth time. That carries the weight line off the top, so
// stage 1 shows no weight, and leaves its message on row 24.
constexpr int opening_line_ends = 6;

void write_message(console::Console& con, const Message& message, std::int16_t weight) {
    con.write_text(message.text);
    if (message.after_weight) {
        con.write_text(weight);
        con.write_text(*message.after_weight);
    }
    con.write_line();
}

void draw_frame(console::Console& con, std::span<const FrameLine> frame) {
    for (const FrameLine& line : frame) {
        con.go_to(1, line.row);
        con.write_text(std::string(static_cast<std::size_t>(line.lead), ' ') + std::string(line.text));
        con.write_line();
    }
}

}  // namespace

void play_stage_scene(console::Console& con, game::GameState& state, std::int16_t stage) {
    const StageScene& scene = stage_scene(stage);
    if (scene.opens_with_wipe) {
        wipe(con);
        for (int i = 0; i < opening_line_ends; ++i) {
            con.write_line();
        }
    }
    if (scene.message_colour) {
        con.set_text_colour(*scene.message_colour);
    }
    game::draw(con, state, static_cast<std::uint16_t>(scene.messages.size()));
    write_message(con, scene.messages[static_cast<std::size_t>(state.last_draw)], state.weight);
    if (scene.message_colour) {
        con.set_text_colour(brown);
    }
    draw_frame(con, scene.frame_1);
    con.pause_ms(scene.pause_1_ms);
    // The wipe ends in brown, the colour of frame 2.
    wipe(con);
    draw_frame(con, scene.frame_2);
    con.pause_ms(scene.pause_2_ms);
}

}  // namespace scenes
