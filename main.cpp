// pallerokamu: start-up. Reads the command line, runs the game on a Console over the real
// terminal, speaker and clock and turns its end into the exit status.
#include "core/game.hpp"
#include "terminal/terminal_main.hpp"

int main(int argc, char** argv) { return terminal::run_command(argc, argv, core::run_game); }
