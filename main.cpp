// pallerokamu: start-up. Runs the game on a Console over the real terminal, speaker and clock and
// turns its end into the exit status.
#include "console/terminal_main.hpp"
#include "core/game.hpp"

int main() { return console::run_on_terminal(core::run_game); }
