// The weight screen and the drift of a turn.
#include "core/turn.hpp"

#include "game/draw.hpp"

namespace core {

using console::operator""_cp;

using console::colour::blue;

void show_weight_screen(console::Console& con, const game::GameState& state) {
    con.set_background(blue);
    // The background is set first, so that the clearing turns the whole screen blue.
    con.clear_screen();
    con.write_text("   Elukkasi painaa "_cp);
    con.write_text(state.weight);
    con.write_text(" kg"_cp);
    con.write_line();
    con.write_line();
}

void drift(console::Console& con, game::GameState& state) {
    con.clear_screen();
    // Bounded by the table's own size, so the draw, 0 to 4, is an index into it.
    const std::int16_t d = game::draw(con, state, static_cast<std::uint16_t>(drift_steps.size()));
    // Draw 1 takes 20 to 15; draw 0 at 32767 wraps to -32759.
    state.weight = game::stepped(state.weight, drift_steps[static_cast<std::size_t>(d)]);
}

}  // namespace core
