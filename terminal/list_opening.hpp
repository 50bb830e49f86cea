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
    // The descriptor, now the caller's to close.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
    bool writable_ = false;
    int error_ = 0;
};

// The folder opened without following a link (O_DIRECTORY|O_NOFOLLOW), the file in it by openat
// without following one either (O_NOFOLLOW|O_CLOEXEC|O_NOCTTY|O_NONBLOCK, so that a FIFO cannot hold
// the open), then checked: a regular file with one link, of `group` when one is given. For
// appending it is opened for reading and writing after its end, else (or where writing is refused)
// for reading only. A failure is the PC's answer: file or path not found, too many open files,
// access denied (a link, a FIFO, a device, a second name of a file, the wrong group).
OpenedFile open_file(const std::filesystem::path& folder, std::string_view name, bool appending,
                     std::optional<gid_t> group = {});

// The list of the whole machine, which the installed game, setgid games, keeps.
inline constexpr std::string_view machine_list = "/var/games/pallerokamu/enkka.dat";
// The option and the variable by which a player chooses a list of their own.
inline constexpr std::string_view list_variable = "PALLEROKAMU_LIST";

// The player's own list, $XDG_DATA_HOME/pallerokamu/enkka.dat or, where that is not absolute,
// <home>/.local/share/pallerokamu/enkka.dat; empty when neither is absolute. `home` is $HOME, or the
// user database's where that is not absolute.
std::filesystem::path own_list(const char* xdg_data_home, const char* home);

}  // namespace terminal
