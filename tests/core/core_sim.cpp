// Running pieces of the game on the sim.
#include "core_sim.hpp"

#include <sstream>

#include "scenes/scene_player.hpp"

namespace core::testing {

// The sim is new for each call and its clock starts at 0, so the time when the scene returns is
// its length.
sim::SimMs scene_ms(std::int16_t stage) {
    sim::Sim sim;
    console::Console con(sim, sim, sim, sim.files());
    game::GameState state;
    state.weight = 100;
    scenes::play_stage_scene(con, state, stage);
    return sim.now_ms();
}

std::optional<int> weight_shown(const console::Screen& screen) {
    const std::string row = row_text(screen, 1);
    const std::string lead = "   Elukkasi painaa ";
    // A 40-column menu or a scene that has scrolled the line away gives no weight.
    if (screen.columns() != 80 || !row.starts_with(lead) || !row.ends_with(" kg")) {
        return std::nullopt;
    }
    // The 3 is the length of " kg": with 112 kg the row has 25 characters, and 25 - 19 - 3 leaves
    // "112".
    return std::stoi(row.substr(lead.size(), row.size() - lead.size() - 3));
}

std::string trimmed_rows(const console::Screen& screen, int first_row, int last_row) {
    std::ostringstream out;
    for (int row = first_row; row <= last_row; ++row) {
        // A blank row still adds its line end, so row positions survive.
        out << row_text(screen, row) << '\n';
    }
    return out.str();
}

}  // namespace core::testing
