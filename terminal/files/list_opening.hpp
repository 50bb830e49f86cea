// open_file: a file of the game opened by the rules that no link, FIFO or device gets past, to one
// descriptor; where the high-score list is.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace terminal {

// One descriptor, closed with it; or the runtime error code of why there is none.
class OpenedFile {
public:
    OpenedFile() = default;
    OpenedFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
    explicit OpenedFile(int error) : error_(error) {}
    OpenedFile(OpenedFile&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_), error_(other.error_) {}
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    int fd() const { return fd_; }
    bool writable() const { return writable_; }  // opened for appending too
    int error() const { return error_; }         // when fd() < 0
    // Read only from now on, though the descriptor could write (a list whose lock is missing).
    void forbid_writing() { writable_ = false; }
    // The descriptor, now the caller's to close.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
    bool writable_ = false;
    int error_ = 0;
};

// What the machine's list and its lock must be beyond a regular file: in a folder of `folder_owner`
// (root) that nobody else may write, so that no player can plant a link or a file there; of the
// games group; the list writable by nobody outside the group, the lock not even open to anyone else.
// How many names a file has elsewhere does not matter: the game opens it by this folder alone.
struct MachineRules {
    gid_t group;
    uid_t folder_owner = 0;
};

// The folder opened without following a link (O_DIRECTORY|O_NOFOLLOW), the file in it by openat
// without following one either (O_NOFOLLOW|O_CLOEXEC|O_NOCTTY|O_NONBLOCK, so that a FIFO cannot hold
// the open), then checked: a regular file, and the machine's rules where they are given. For
// appending it is opened for reading and writing after its end, else (or where writing is refused)
// for reading only. A failure is the PC's answer: file or path not found, too many open files,
// access denied (a link, a FIFO, a device, a folder or a file that breaks the machine's rules).
OpenedFile open_file(const std::filesystem::path& folder, std::string_view name, bool appending,
                     std::optional<MachineRules> machine = {});
// The machine's lock file, for reading (all that flock needs), by the same rules as the list.
OpenedFile open_lock(const std::filesystem::path& folder, std::string_view name, MachineRules machine);

// The list of the whole machine, which the installed game, setgid games, keeps.
inline constexpr std::string_view machine_list = "/var/games/pallerokamu/enkka.dat";
// Its lock, beside it (root:games 0660): an append of the machine's list locks this file, which no
// player outside the group can open, so no player can hold up another's entry.
inline constexpr std::string_view machine_list_lock = "/var/games/pallerokamu/enkka.lock";
// The option and the variable by which a player chooses a list of their own.
inline constexpr std::string_view list_variable = "PALLEROKAMU_LIST";

// The player's own list, enkka.dat in the data folder (data_folder.hpp); empty when there is none.
std::filesystem::path own_list(const char* xdg_data_home, const char* home);

}  // namespace terminal
