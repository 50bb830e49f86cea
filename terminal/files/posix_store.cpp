// The game's files on the disk.
#include "terminal/files/posix_store.hpp"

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
    // `lock_fd` is the descriptor that the lock is taken on, -1: the file's own.
    PosixFile(int fd, int lock_fd) : fd_(fd), lock_fd_(lock_fd) {}
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    ~PosixFile() override {
        if (fd_ >= 0) {
            unlock();
            ::close(fd_);
        }
        close_lock();
    }

    std::int64_t size() override {
        struct stat info{};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }

    std::int64_t read_at(std::int64_t offset, std::span<char> into, const StopCheck& stop) override {
        return retry_interrupted(stop, [&] { return ::pread(fd_, into.data(), into.size(), offset); });
    }

    // Better: Two games that end together both keep their entries.
    bool try_lock() override {
        if (retry_interrupted({}, [&] { return ::flock(lock_fd(), LOCK_EX | LOCK_NB); }) == 0) {
            locked_ = true;
        } else if (errno != EWOULDBLOCK) {
            throw FileError{code::access_denied};
        }
        return locked_;
    }

    bool cut(std::int64_t size) override { return ::ftruncate(fd_, size) == 0; }

    std::int64_t add(std::string_view bytes, const StopCheck& stop) override {
        return retry_interrupted(stop, [&] { return ::write(fd_, bytes.data(), bytes.size()); });
    }

    bool sync() override { return ::fdatasync(fd_) == 0; }

    bool close() override {
        unlock();
        close_lock();
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    // The lock belongs to the open file, which a second descriptor of the list shares with the
    // first: closing this one alone would not let go of it.
    void unlock() {
        if (std::exchange(locked_, false)) {
            ::flock(lock_fd(), LOCK_UN);
        }
    }
    int lock_fd() const { return lock_fd_ >= 0 ? lock_fd_ : fd_; }
    void close_lock() {
        if (lock_fd_ >= 0) {
            ::close(std::exchange(lock_fd_, -1));
        }
    }

    int fd_;
    int lock_fd_;
    bool locked_ = false;
};

}  // namespace

// An append's descriptor appends from the start: a file that takes appends only (chattr +a) opens
// so too, and the shell's >> works there as well. The lock is taken by the caller, who can say
// meanwhile that another program holds it.
std::unique_ptr<console::StoredFile> PosixStore::open(std::string_view name, Access access,
                                                      const StopCheck& stop) {
    const bool appending = access == Access::append;
    if (stop) {
        stop();
    }
    OpenedFile opened_now;
    if (!held_name_) {
        opened_now = open_file(folder_, name, appending);
    } else if (name != *held_name_) {
        throw FileError{code::file_not_found};
    }
    const OpenedFile& opened = held_name_ ? held_ : opened_now;
    if (opened.fd() < 0) {
        throw FileError{opened.error()};
    }
    if (appending && !opened.writable()) {
        throw FileError{code::access_denied};
    }
    const auto out_of_descriptors = [] {
        return FileError{errno == EMFILE || errno == ENFILE ? code::too_many_open_files
                                                            : code::access_denied};
    };
    const int fd = held_name_ ? ::fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0) : opened_now.release();
    if (fd < 0) {
        throw out_of_descriptors();
    }
    // Better: No player can hold up another's entry.
    // A descriptor of the lock file for the append alone: the lock belongs to the open file that
    // they share, so it goes when this one lets go of it, though the first stays open.
    const int lock = appending && lock_.fd() >= 0 ? ::fcntl(lock_.fd(), F_DUPFD_CLOEXEC, 0) : -1;
    if (appending && lock_.fd() >= 0 && lock < 0) {
        const FileError error = out_of_descriptors();
        ::close(fd);
        throw error;
    }
    return std::make_unique<PosixFile>(fd, lock);
}

}  // namespace terminal
