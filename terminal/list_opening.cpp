// The game's files opened by rules that no link, FIFO or device gets past.
#include "terminal/list_opening.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/text_file.hpp"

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

// Better: The list is never reached through a link, a FIFO or a second name.
OpenedFile open_file(const std::filesystem::path& folder_path, std::string_view name, bool appending,
                     std::optional<gid_t> group) {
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
    constexpr int rules = O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Better: A file that takes appends only keeps the entry.
    // The descriptor appends from the start, as such a file must be opened.
    const auto open_here = [&](int flags) {
        return retrying([&] { return ::openat(folder, file_name.c_str(), flags); });
    };
    int fd = appending ? open_here(O_RDWR | O_APPEND | rules) : -1;
    const bool writable = fd >= 0;
    if (!writable && (!appending || writing_refused(errno))) {
        fd = open_here(O_RDONLY | rules);
    }
    const int error = errno;
    ::close(folder);
    if (fd < 0) {
        return OpenedFile(file_error(error));
    }
    OpenedFile opened(fd, writable);
    struct stat info{};
    const bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
                      (!group || info.st_gid == *group);
    // A regular file blocks again as files do.
    if (!fits || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        return OpenedFile(code::access_denied);
    }
    return opened;
}

std::filesystem::path own_list(const char* xdg_data_home, const char* home) {
    const auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
    std::filesystem::path data;
    if (absolute(xdg_data_home)) {
        data = xdg_data_home;
    } else {
        const passwd* user = absolute(home) ? nullptr : ::getpwuid(::getuid());
        const char* folder = user != nullptr ? user->pw_dir : home;
        if (!absolute(folder)) {
            return {};
        }
        data = std::filesystem::path(folder) / ".local/share";
    }
    return data / "pallerokamu" / "enkka.dat";
}

}  // namespace terminal
