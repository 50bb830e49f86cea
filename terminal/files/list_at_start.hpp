// open_list_first: the high-score list, opened before anything else the game does, and the games
// group let go of for good; play_on_without_list: the player's say when the list cannot take an entry.
#pragma once

#include <string>

#include "terminal/files/list_opening.hpp"

namespace terminal {

struct StartingList {
    OpenedFile file;
    OpenedFile lock;       // the machine's list's lock file; none for a player's own list, locked itself
    std::string path;      // where it is, for the player
    bool machine = false;  // the machine's list, which the package made, not the player's
};

// Makes sure descriptors 0-2 are open. Run setgid games (the effective group is not the real one),
// opens the machine's list and its lock file checked by the machine's rules (a list without its
// lock is read only), then drops the group (and any user)
// for good, or ends the program with one line on standard error and status 1 where that cannot be
// made sure of. The player's own choice (--list, else $PALLEROKAMU_LIST) or, without privileges,
// the player's own list is opened only after that, with the player's own rights: never the
// current folder unless the player names it.
StartingList open_list_first(int argc, const char* const* argv);

// A list that cannot take an entry is said on the terminal (standard output, which the game needs
// to be one), in Finnish and English, before the game begins: true when the player plays on
// (Enter), false at the end of input.
bool play_on_without_list(const StartingList& list);

}  // namespace terminal
