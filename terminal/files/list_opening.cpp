// The game's files opened by rules that no link, FIFO or device gets past.
#include "terminal/files/list_opening.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/text_file.hpp"
#include "terminal/files/data_folder.hpp"

namespace terminal {

namespace {

namespace code = console::runtime_error_code;

// Repeats an open that a signal interrupts.
template <typename Open>
int retrying(Open&& call) {
    int fd = -1;
    do {
        fd = call();
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// What the system's answer is on the PC: the folder's own failures are a path not found.
int folder_error(int error) {
    return error == EMFILE || error == ENFILE ? code::too_many_open_files : code::path_not_found;
}

int file_error(int error) {
    switch (error) {
        case ENOENT:
            return code::file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
            return code::path_not_found;
        case EMFILE:
        case ENFILE:
            return code::too_many_open_files;
        default:  // ELOOP: a link by that name, refused as a device would be
            return code::access_denied;
    }
}

// Writing refused by the file's permissions or a read-only file system: it can still be read.
bool writing_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Nobody but `owner` may put a file in the folder or take one away: so no player can plant a link,
// a FIFO or another file of the group under the list's name.
bool folder_fits(int folder, const std::optional<MachineRules>& machine) {
    struct stat info{};
    return !machine || (::fstat(folder, &info) == 0 && S_ISDIR(info.st_mode) &&
                        info.st_uid == machine->folder_owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

// A regular file (as files do, blocking again); of the machine's group, and with no rights beyond
// `others_may` for anyone outside it.
bool file_fits(int fd, const std::optional<MachineRules>& machine, mode_t others_may) {
    struct stat info{};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
           (!machine || (info.st_gid == machine->group && (info.st_mode & S_IRWXO & ~others_may) == 0)) &&
           ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

// The folder opened without following a link, the file in it by `open_here(folder, name)`, then
// both checked.
template <typename Open>
OpenedFile open_checked(const std::filesystem::path& folder_path, std::string_view name,
                        const std::optional<MachineRules>& machine, mode_t others_may, Open&& open_here) {
    const std::string file_name(name);
    if (file_name.empty() || file_name.find('/') != std::string::npos) {
        return OpenedFile(code::path_not_found);
    }
    const std::string folder_name = folder_path.empty() ? "." : folder_path.string();
    const int folder = retrying(
        [&] { return ::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (folder < 0) {
        return OpenedFile(folder_error(errno));
    }
    if (!folder_fits(folder, machine)) {
        ::close(folder);
        return OpenedFile(code::access_denied);
    }
    OpenedFile opened = open_here(folder, file_name);
    ::close(folder);
    if (opened.fd() >= 0 && !file_fits(opened.fd(), machine, others_may)) {
        return OpenedFile(code::access_denied);
    }
    return opened;
}

constexpr int open_rules = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int open_in(int folder, const std::string& name, int flags) {
    return retrying([&] { return ::openat(folder, name.c_str(), flags | open_rules); });
}

}  // namespace

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        writable_ = other.writable_;
        error_ = other.error_;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Better: The list is never reached through a link, a FIFO or a planted file.
OpenedFile open_file(const std::filesystem::path& folder, std::string_view name, bool appending,
                     std::optional<MachineRules> machine) {
    // Anyone may read the list; only the group writes it.
    return open_checked(folder, name, machine, S_IROTH, [&](int in, const std::string& file_name) {
        // Better: A file that takes appends only keeps the entry.
        // The descriptor appends from the start, as such a file must be opened.
        int fd = appending ? open_in(in, file_name, O_RDWR | O_APPEND) : -1;
        const bool writable = fd >= 0;
        if (!writable && (!appending || writing_refused(errno))) {
            fd = open_in(in, file_name, O_RDONLY);
        }
        return fd < 0 ? OpenedFile(file_error(errno)) : OpenedFile(fd, writable);
    });
}

OpenedFile open_lock(const std::filesystem::path& folder, std::string_view name, MachineRules machine) {
    // flock takes a descriptor open for reading, which only the group can have: none for others.
    return open_checked(folder, name, machine, 0, [&](int in, const std::string& file_name) {
        const int fd = open_in(in, file_name, O_RDONLY);
        return fd < 0 ? OpenedFile(file_error(errno)) : OpenedFile(fd, false);
    });
}

std::filesystem::path own_list(const char* xdg_data_home, const char* home) {
    const auto folder = data_folder(xdg_data_home, home);
    return folder ? *folder / "enkka.dat" : std::filesystem::path{};
}

}  // namespace terminal
