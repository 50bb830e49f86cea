// The game's files on the disk.
#include "terminal/posix_store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/text_file.hpp"

namespace terminal {

namespace {

namespace code = console::runtime_error_code;
using console::FileError;
using console::StopCheck;

int open_error_code(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT: {
            std::error_code ignored;
            const auto folder = path.has_parent_path() ? path.parent_path() : ".";
            return std::filesystem::is_directory(folder, ignored) ? code::file_not_found
                                                                  : code::path_not_found;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return code::path_not_found;
        case EMFILE:
        case ENFILE:
            return code::too_many_open_files;
        default:
            return code::access_denied;
    }
}

// Repeats `call` while a signal interrupts it, asking `stop` each time whether to give up.
template <typename Call>
auto retry_interrupted(const StopCheck& stop, Call&& call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
        if (stop) {
            stop();
        }
    }
}

class PosixFile final : public console::StoredFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override {
        if (fd_ >= 0) {
            ::close(fd_);  // closing also drops the lock
        }
    }

    std::int64_t size() override {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }

    std::int64_t read_at(std::int64_t offset, std::span<char> into, const StopCheck& stop) override {
        return retry_interrupted(stop, [&] { return ::pread(fd_, into.data(), into.size(), offset); });
    }

    bool cut(std::int64_t size) override { return ::ftruncate(fd_, size) == 0; }

    std::int64_t add(std::string_view bytes, const StopCheck& stop) override {
        return retry_interrupted(stop, [&] { return ::write(fd_, bytes.data(), bytes.size()); });
    }

    bool sync() override { return ::fdatasync(fd_) == 0; }

    bool close() override {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

// Opened without blocking, so that a FIFO by that name cannot hold the open; then anything but a
// regular file is refused before a byte moves, and the descriptor blocks again as files do. An
// append's descriptor appends from the start: a file that takes appends only (chattr +a) opens so
// too, and the shell's >> works there as well.
std::unique_ptr<console::StoredFile> PosixStore::open(std::string_view name, Access access,
                                                      const StopCheck& stop) {
    const std::filesystem::path path = folder_ / name;
    const bool appending = access == Access::append;
    // Better: A file that takes appends only keeps the entry.
    const int flags = appending ? O_RDWR | O_APPEND : O_RDONLY;
    const int fd = retry_interrupted(
        stop, [&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        throw FileError{open_error_code(errno, path)};
    }
    auto file = std::make_unique<PosixFile>(fd);
    struct stat info {};
    // Better: A high-score file that is no regular file is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, flags) != 0) {
        // A folder, FIFO or device by that name is no text file: the PC answers access denied.
        throw FileError{code::access_denied};
    }
    // Better: Two games that end together both keep their entries.
    if (appending && retry_interrupted(stop, [&] { return ::flock(fd, LOCK_EX); }) != 0) {
        throw FileError{code::access_denied};
    }
    return file;
}

}  // namespace terminal
