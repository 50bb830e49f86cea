// Playing a stage scene on the sim as the turn loop does, and reading back what was seen.
#include "scene_run.hpp"

#include "scenes/scene_player.hpp"
#include "sim/seed_search.hpp"

namespace scenes::testing {

using console::operator""_cp;

// The draw must lie between 0 and 5. A negative one would wrap in the cast, -1 becoming 65535.
sim::SimOptions start_for_draw(int draw) {
    return sim::start_for({{0, 6, static_cast<std::uint16_t>(draw)}});
}

void prepare_turn(console::Console& con, std::int16_t weight) {
    con.set_text_mode(80);
    con.set_background(1);
    con.clear_screen();
    con.write_text("   Elukkasi painaa "_cp);
    con.write_text(weight);
    con.write_text(" kg"_cp);
    con.write_line();
    // The first line end closes the weight line and this one leaves row 2 empty, which puts the
    // cursor on row 3.
    con.write_line();
}

SceneRun play_in_turn(std::int16_t stage, std::int16_t weight, int draw) {
    sim::Sim sim(start_for_draw(draw));
    // Has to come before the scene plays: without it the sim's list of snapshots stays empty.
    sim.keep_pictures();
    console::Console con(sim, sim, sim, sim.files());
    SceneRun run;
    run.state.weight = weight;
    run.state.stage = stage;
    prepare_turn(con, weight);
    play_stage_scene(con, run.state, stage);
    // The results are stored by value in the run, because the sim and the console end with this
    // function.
    run.snapshots = sim.snapshots();
    run.after = con.screen();
    run.ended_at_ms = sim.now_ms();
    return run;
}

bool shows_ink(const console::Cell& cell) {
    const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
    return !blank && console::foreground_of(cell.attribute) != console::background_of(cell.attribute);
}

std::string seen_picture(const console::Screen& screen, int first_row, int last_row) {
    std::string picture;
    for (int row = first_row; row <= last_row; ++row) {
        std::string line;
        for (int column = 1; column <= screen.columns(); ++column) {
            const console::Cell& cell = screen.cell(column, row);
            line += shows_ink(cell) ? console::glyph_utf8(cell.ch) : " ";
        }
        // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the row becomes
        // empty. Cutting at a byte position cannot split a glyph, as no byte of a multi-byte UTF-8
        // character equals a space.
        picture += line.substr(0, line.find_last_not_of(' ') + 1) + '\n';
    }
    return picture;
}

std::string trimmed(std::string_view picture) {
    std::string out;
    while (!picture.empty()) {
        const std::size_t end = picture.find('\n');
        const std::string_view line = picture.substr(0, end);
        const std::size_t last = line.find_last_not_of(' ');
        out += std::string(line.substr(0, last == std::string_view::npos ? 0 : last + 1)) + '\n';
        // A last line without a line end needs its own case: npos + 1 would be 0, nothing would be
        // removed and the loop would not end.
        picture.remove_prefix(end == std::string_view::npos ? picture.size() : end + 1);
    }
    return out;
}

int first_ink_column(const console::Screen& screen, int row) {
    for (int column = 1; column <= screen.columns(); ++column) {
        if (shows_ink(screen.cell(column, row))) {
            return column;
        }
    }
    return 0;
}

}  // namespace scenes::testing
