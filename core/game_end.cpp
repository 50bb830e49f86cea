// end_game: the entry in the high-score file and the list.
#include "core/game_end.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace core {

using console::operator""_cp;

namespace {

constexpr std::string_view high_score_file = "enkka.dat";
constexpr std::int16_t entry_weight = 200;  // only a creature heavier than this is entered
constexpr int name_length = 10;
constexpr int list_line_length = 255;

void enter_high_score(console::Console& con, game::GameState& state) {
    con.write_text(" Pääsit TOP äärettömään listaan jätkä!"_cp);
    con.write_line();
    con.write_text(" Annahan nimes!: "_cp);
    state.player_name = con.read_line(name_length);
    // The game never creates the file: a missing one ends the game here, after the name was
    // typed, through error_stop (the launcher seeds the player's copy so that it is there).
    // The console holds an exclusive lock on the file from here to the close, so two games that
    // end together both keep their entries whole.
    console::TextFile file = con.open_append(high_score_file);
    con.write_text(file, state.player_name);
    con.write_text(file, " Painolla "_cp);
    con.write_text(file, state.weight);
    con.write_line(file);
    con.close_file(file);
    con.checkpoint(console::Checkpoint::entry(state.player_name, state.weight));
}

// The first character of line 1 (a header line shows only its first letter), then lines 2 to 4.
// Entries are appended at the end, so once the file has four lines a new one is kept but not shown.
void show_list(console::Console& con, game::GameState& state) {
    console::TextFile file = con.open_read(high_score_file);
    state.last_key = con.read_char(file);
    con.read_line(file, 0);
    std::array<std::string, 3> lines;
    for (std::string& line : lines) {
        line = con.read_line(file, list_line_length);
    }
    con.close_file(file);
    con.write_text(state.last_key);
    con.write_line();
    for (const std::string& line : lines) {
        con.write_text(line);
        con.write_line();
    }
}

}  // namespace

void end_game(console::Console& con, game::GameState& state) {
    if (state.weight > entry_weight) {
        enter_high_score(con, state);
    }
    show_list(con, state);
    con.read_line(0);
    con.exit_program(0);
}

}  // namespace core
