// The player's data folder.
#include "terminal/files/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace terminal {

std::optional<std::filesystem::path> data_folder(const char* xdg_data_home, const char* home) {
    // Null, empty and relative values all fail: an empty string's first character is its
    // terminator.
    const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    if (absolute(xdg_data_home)) {
        return std::filesystem::path(xdg_data_home) / "pallerokamu";
    }
    // The user database is asked only when home is not absolute. If it has no entry, folder falls
    // back to that same home, which the next test turns into nullopt.
    const passwd* user = absolute(home) ? nullptr : ::getpwuid(::getuid());
    const char* folder = user != nullptr ? user->pw_dir : home;
    if (!absolute(folder)) {
        return std::nullopt;
    }
    return std::filesystem::path(folder) / ".local/share/pallerokamu";
}

std::optional<std::filesystem::path> data_folder() {
    return data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace terminal
