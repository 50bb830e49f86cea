// DOS-style text files over POSIX descriptors.
#include "console/text_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>
#include <utility>

namespace console {

namespace {

constexpr Byte end_of_text = 26;
constexpr Byte carriage_return = 13;
constexpr Byte line_feed = 10;
constexpr Byte nul = 0;
constexpr std::int64_t mark_reach = 128;  // how far from the end an end-of-text mark is looked for

int open_error_code(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT: {
            std::error_code ignored;
            const auto folder = path.has_parent_path() ? path.parent_path() : ".";
            return std::filesystem::is_directory(folder, ignored) ? runtime_error_code::file_not_found
                                                                  : runtime_error_code::path_not_found;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return runtime_error_code::path_not_found;
        case EMFILE:
        case ENFILE:
            return runtime_error_code::too_many_open_files;
        default:
            return runtime_error_code::access_denied;
    }
}

// Repeats `call` while a signal interrupts it, asking `end_check` each time whether to give up.
template <typename Call>
auto retry_interrupted(const EndCheck& end_check, Call&& call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) {
            return result;
        }
        if (end_check) {
            end_check();
        }
    }
}

// Opened without blocking, so that a FIFO by that name cannot hold the open; then anything but a
// regular file is refused before a byte moves, and the descriptor blocks again as files do.
// Returns the descriptor and the file's size.
std::pair<int, std::int64_t> open_existing(const std::filesystem::path& path, int flags,
                                           const EndCheck& end_check) {
    const int fd = retry_interrupted(
        end_check, [&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        throw FileError{open_error_code(errno, path)};
    }
    struct stat info {};
    // Better: A high-score file that is no regular file is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, flags) != 0) {
        // A folder, FIFO or device by that name is no text file: the PC answers access denied.
        ::close(fd);
        throw FileError{runtime_error_code::access_denied};
    }
    return {fd, static_cast<std::int64_t>(info.st_size)};
}

// Where an entry appended to a file whose last bytes are `tail` starts, counted from the tail's
// start: at the first end-of-text mark that nothing but padding (more marks, NUL bytes) follows,
// or at the very end.
std::size_t entry_start_in(std::string_view tail) {
    std::size_t start = tail.size();
    for (std::size_t i = tail.size(); i > 0; --i) {
        const auto b = static_cast<Byte>(tail[i - 1]);
        if (b == end_of_text) {
            start = i - 1;
        } else if (b != nul) {
            break;
        }
    }
    return start;
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::closed)),
      end_check_(std::move(other.end_check_)),
      buffer_(other.buffer_),
      position_(other.position_),
      length_(other.length_),
      offset_(other.offset_),
      file_end_(other.file_end_),
      size_at_open_(other.size_at_open_),
      entry_start_(other.entry_start_),
      padding_(std::move(other.padding_)) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        release();
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::closed);
        end_check_ = std::move(other.end_check_);
        buffer_ = other.buffer_;
        position_ = other.position_;
        length_ = other.length_;
        offset_ = other.offset_;
        file_end_ = other.file_end_;
        size_at_open_ = other.size_at_open_;
        entry_start_ = other.entry_start_;
        padding_ = std::move(other.padding_);
    }
    return *this;
}

TextFile::~TextFile() { release(); }

// An append that was not closed in good order leaves no trace.
void TextFile::release() noexcept {
    if (fd_ >= 0) {
        if (state_ == State::writing) {
            roll_back();
        }
        ::close(fd_);  // closing also drops the lock
    }
    fd_ = -1;
    state_ = State::closed;
    position_ = 0;
    length_ = 0;
}

// Better: A failed append leaves the file as it was.
// The size at the open again, and the padding that the entry wrote over back in its place. Both
// only shrink the file or write within what it had, so they work on a full disk too.
void TextFile::roll_back() noexcept {
    [[maybe_unused]] const int cut = ::ftruncate(fd_, size_at_open_);
    std::size_t done = 0;
    while (done < padding_.size()) {
        const ssize_t wrote = ::pwrite(fd_, padding_.data() + done, padding_.size() - done,
                                       entry_start_ + static_cast<std::int64_t>(done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

void TextFile::end_if_asked() const {
    if (end_check_) {
        end_check_();
    }
}

void TextFile::open_read(const std::filesystem::path& path, EndCheck end_check) {
    release();
    name_ = path.filename().string();
    end_check_ = std::move(end_check);
    std::tie(fd_, file_end_) = open_existing(path, O_RDONLY, end_check_);
    offset_ = 0;
    state_ = State::reading;
}

void TextFile::open_append(const std::filesystem::path& path, EndCheck end_check) {
    release();
    name_ = path.filename().string();
    end_check_ = std::move(end_check);
    const auto [fd, size_before_lock] = open_existing(path, O_RDWR, end_check_);
    fd_ = fd;
    // The lock first: another game may be appending, and the size that counts is the one after it.
    // Better: Two games that end together both keep their entries.
    if (retry_interrupted(end_check_, [&] { return ::flock(fd_, LOCK_EX); }) != 0) {
        ::close(std::exchange(fd_, -1));
        throw FileError{runtime_error_code::access_denied};
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        ::close(std::exchange(fd_, -1));
        throw FileError{runtime_error_code::disk_read_error};
    }
    size_at_open_ = static_cast<std::int64_t>(info.st_size);
    const std::int64_t tail_start = std::max<std::int64_t>(size_at_open_ - mark_reach, 0);
    std::string tail(static_cast<std::size_t>(size_at_open_ - tail_start), '\0');
    const ssize_t got =
        retry_interrupted(end_check_, [&] { return ::pread(fd_, tail.data(), tail.size(), tail_start); });
    if (got != static_cast<ssize_t>(tail.size())) {
        ::close(std::exchange(fd_, -1));
        throw FileError{runtime_error_code::disk_read_error};
    }
    // Better: Text after an end-of-file mark stays.
    const std::size_t start = entry_start_in(tail);
    entry_start_ = tail_start + static_cast<std::int64_t>(start);
    padding_ = tail.substr(start);
    offset_ = entry_start_;
    state_ = State::writing;
}

int TextFile::peek() {
    if (state_ != State::reading) {
        throw FileError{runtime_error_code::file_not_open_for_input};
    }
    if (position_ == length_) {
        // Only as far as the file reached at the open: a file that grows meanwhile ends there.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(buffer_.size()), std::max<std::int64_t>(file_end_ - offset_, 0)));
        end_if_asked();
        const ssize_t got = want == 0 ? 0 : retry_interrupted(end_check_, [&] {
            return ::pread(fd_, buffer_.data(), want, offset_);
        });
        if (got < 0) {
            throw FileError{runtime_error_code::disk_read_error};
        }
        offset_ += got;
        position_ = 0;
        length_ = static_cast<std::size_t>(got);
        if (length_ == 0) {
            return -1;
        }
    }
    const auto b = static_cast<Byte>(buffer_[position_]);
    return b == end_of_text ? -1 : b;
}

Byte TextFile::read_char() {
    const int b = peek();
    if (b < 0) {
        return end_of_text;  // the position stays at the end: every further read gives 26 again
    }
    ++position_;
    return static_cast<Byte>(b);
}

std::string TextFile::read_line(int max) {
    std::string line;
    for (int b = peek(); b >= 0 && b != carriage_return; b = peek()) {
        if (static_cast<int>(line.size()) < max) {
            line += static_cast<char>(b);
        }
        ++position_;
    }
    if (peek() == carriage_return) {
        ++position_;
        if (peek() == line_feed) {
            ++position_;
        }
    }
    return line;
}

void TextFile::write(std::string_view bytes) {
    if (state_ != State::writing) {
        throw FileError{runtime_error_code::file_not_open_for_output};
    }
    for (const char b : bytes) {
        buffer_[length_++] = b;
        if (length_ == buffer_.size()) {
            flush();
        }
    }
}

// A failure puts the file back at once, so that whatever happens next it holds no half entry.
void TextFile::flush() {
    std::size_t done = 0;
    while (done < length_) {
        end_if_asked();
        const ssize_t wrote = retry_interrupted(end_check_, [&] {
            return ::pwrite(fd_, buffer_.data() + done, length_ - done,
                            offset_ + static_cast<std::int64_t>(done));
        });
        if (wrote <= 0) {
            length_ = 0;
            roll_back();
            throw FileError{runtime_error_code::disk_write_error};
        }
        done += static_cast<std::size_t>(wrote);
    }
    offset_ += static_cast<std::int64_t>(length_);
    length_ = 0;
}

void TextFile::close() {
    if (state_ == State::closed) {
        return;
    }
    const bool writing = state_ == State::writing;
    if (writing) {
        try {
            flush();
            // An entry shorter than the padding it wrote over ends the file; and a write that the
            // disk refuses late shows here, while the file can still be put back.
            if ((offset_ < size_at_open_ && ::ftruncate(fd_, offset_) != 0) || ::fdatasync(fd_) != 0) {
                throw FileError{runtime_error_code::disk_write_error};
            }
        } catch (...) {
            // Better: A failed write still closes the file.
            release();  // puts the file back, unlocks and closes
            throw;
        }
    }
    const int fd = std::exchange(fd_, -1);
    release();
    if (::close(fd) != 0 && writing) {
        throw FileError{runtime_error_code::disk_write_error};
    }
}

}  // namespace console
