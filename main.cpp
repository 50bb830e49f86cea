// pallerokamu: start-up. Owns the Console, runs the game, turns ProgramExit into the exit status.
#include "console/console.hpp"

int main() { return 0; }
