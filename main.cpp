// pallerokamu: start-up. Runs the game on a Console over the real terminal, speaker and clock and
// turns its end into the exit status.
#include "core/game.hpp"
#include "terminal/terminal_main.hpp"

int main() { return terminal::run_on_terminal(core::run_game); }
