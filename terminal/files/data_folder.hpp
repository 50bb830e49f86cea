// The player's data folder, the one home of the rule that finds it: the game keeps the player's
// own list and the records of past games in it, and the launcher asks the game for it
// (`pallerokamu --where`) before it seeds the list there.
#pragma once

#include <filesystem>
#include <optional>

namespace terminal {

// $XDG_DATA_HOME/pallerokamu or, where that is not absolute, <home>/.local/share/pallerokamu;
// none when neither is absolute. `home` is $HOME, or the user database's where that is not
// absolute. Relative values are ignored, so the folder never depends on where the game started.
std::optional<std::filesystem::path> data_folder(const char* xdg_data_home, const char* home);

// The same, from this process's environment.
std::optional<std::filesystem::path> data_folder();

}  // namespace terminal
