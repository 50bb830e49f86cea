// Playing a stage scene on the sim as the turn loop does, and reading back what was seen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.hpp"
#include "sim/sim.hpp"

namespace scenes::testing {

// A start time of day at which the scene's draw comes out as `draw` (0 to 5).
sim::SimOptions start_for_draw(int draw);

// The screen as the turn loop hands it to a scene: 80 columns, blue, the weight line on row 1
// and the cursor at column 1 of row 3.
void prepare_turn(console::Console& con, std::int16_t weight);

struct SceneRun {
    std::vector<sim::Snapshot> snapshots;  // one per pause: frame 1, then frame 2
    console::Screen after;                 // screen, cursor and colour as the scene returned
    game::GameState state;
    sim::SimMs ended_at_ms = 0;
};

SceneRun play_in_turn(std::int16_t stage, std::int16_t weight, int draw);

// A cell shows something only where a glyph stands in a colour other than its background.
bool shows_ink(const console::Cell& cell);

// What a person sees: the glyphs that show, blanks elsewhere, each row without trailing blanks.
std::string seen_picture(const console::Screen& screen, int first_row = 1,
                         int last_row = console::screen_rows);

// A picture of rows without their trailing blanks.
std::string trimmed(std::string_view picture);

using sim::golden;
using sim::row_text;

// The column of the first cell of `row` that shows ink; 0 if none.
int first_ink_column(const console::Screen& screen, int row);

}  // namespace scenes::testing
