// pallerokamu: start-up. Opens the high-score list before anything else (the machine's, with the
// games group, which is then let go of for good), reads the command line, runs the game on a
// Console over the real terminal, speaker and clock and turns its end into the exit status.
#include "core/game.hpp"
#include "core/meals.hpp"
#include "terminal/files/list_at_start.hpp"
#include "terminal/session/terminal_main.hpp"

int main(int argc, char** argv) {
    terminal::StartingList list = terminal::open_list_first(argc, argv);
    return terminal::run_command(argc, argv, core::run_game, std::move(list),
                                 static_cast<int>(core::meals.size()));
}
