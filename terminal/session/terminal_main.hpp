// run_on_terminal: a program on a Console over the real terminal, speaker and clock, from the
// start-up checks to the exit status, as main runs the game.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "console/console.hpp"
#include "terminal/files/list_at_start.hpp"

namespace terminal {

using console::Console;
using console::ProgramExit;

// Standard input or output not a terminal: one line on standard error and status 1, before
// anything is drawn. Otherwise runs `program` until it ends through ProgramExit, gives the
// terminal back (the Console first shows its last picture and silences the speaker, then the
// speaker closes, then the terminal is given back and the picture printed) and returns the exit
// status; a program ended by a signal dies of that signal once everything is given back. Any
// other exception is a fault of ours: everything is given back just the same, then one line
// "pallerokamu: internal error: ..." on standard error and status 70.
struct RunOptions {
    bool mute = false;  // the speaker is never opened: no tone, and the game otherwise the same
    console::FileStore* files = nullptr;  // where the files are; none: the current folder
    // A game played is kept in the records folder (none: not kept) and in `record_to` as well.
    std::optional<std::filesystem::path> records;
    std::optional<std::filesystem::path> record_to;
    // Instead of a game, this record replayed `speed` times faster, the list never written.
    std::optional<console::GameRecord> replay;
    int speed = 1;
};
int run_on_terminal(const std::function<void(Console&)>& program, RunOptions options = {});

// The command line first (--help or -h, --version, --mute, --list, --record, --replay, --speed; a
// wrong argument is one line on standard error and status 2, a record that cannot be replayed one
// line and status 1, before anything is drawn), then, once the player chose to play on where
// `list` cannot take an entry (status 1 otherwise), `program` as run_on_terminal runs it with
// `list` as its high-score file. `meals`: how many the program's menu offers, for --help.
int run_command(int argc, const char* const* argv, const std::function<void(Console&)>& program,
                StartingList list, int meals);

}  // namespace terminal
