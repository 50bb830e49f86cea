// DOS-style text files over POSIX descriptors.
#include "console/text_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace console {

namespace {

constexpr Byte end_of_text = 26;
constexpr Byte carriage_return = 13;
constexpr Byte line_feed = 10;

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

int open_existing(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw FileError{open_error_code(errno, path)};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A folder by that name is no text file: the PC answers access denied.
        ::close(fd);
        throw FileError{runtime_error_code::access_denied};
    }
    return fd;
}

}  // namespace

TextFile::TextFile(TextFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::closed)),
      buffer_(other.buffer_),
      position_(other.position_),
      length_(other.length_) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        release();
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::closed);
        buffer_ = other.buffer_;
        position_ = other.position_;
        length_ = other.length_;
    }
    return *this;
}

TextFile::~TextFile() { release(); }

void TextFile::release() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // closing also drops the lock
    }
    fd_ = -1;
    state_ = State::closed;
    position_ = 0;
    length_ = 0;
}

void TextFile::open_read(const std::filesystem::path& path) {
    release();
    name_ = path.filename().string();
    fd_ = open_existing(path, O_RDONLY);
    state_ = State::reading;
}

void TextFile::open_append(const std::filesystem::path& path) {
    release();
    name_ = path.filename().string();
    fd_ = open_existing(path, O_RDWR | O_APPEND);
    state_ = State::writing;
    // Better: Two games that end together both keep their entries.
    if (::flock(fd_, LOCK_EX) != 0) {
        release();
        throw FileError{runtime_error_code::access_denied};
    }
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) {
        release();
        throw FileError{runtime_error_code::disk_read_error};
    }
    const off_t tail_start = size > 128 ? size - 128 : 0;
    std::array<char, 128> tail{};
    const ssize_t got = ::pread(fd_, tail.data(), static_cast<std::size_t>(size - tail_start), tail_start);
    if (got < 0) {
        release();
        throw FileError{runtime_error_code::disk_read_error};
    }
    for (ssize_t i = 0; i < got; ++i) {
        if (static_cast<Byte>(tail[static_cast<std::size_t>(i)]) == end_of_text) {
            if (::ftruncate(fd_, tail_start + i) != 0) {
                release();
                throw FileError{runtime_error_code::disk_write_error};
            }
            break;
        }
    }
}

int TextFile::peek() {
    if (state_ != State::reading) {
        throw FileError{runtime_error_code::file_not_open_for_input};
    }
    if (position_ == length_) {
        ssize_t got = 0;
        do {
            got = ::read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            throw FileError{runtime_error_code::disk_read_error};
        }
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

void TextFile::flush() {
    std::size_t done = 0;
    while (done < length_) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, length_ - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            length_ = 0;
            throw FileError{runtime_error_code::disk_write_error};
        }
        done += static_cast<std::size_t>(wrote);
    }
    length_ = 0;
}

void TextFile::close() {
    if (state_ == State::closed) {
        return;
    }
    const bool writing = state_ == State::writing;
    try {
        if (writing) {
            flush();
        }
    } catch (const FileError&) {
        // Better: A failed write still closes the file.
        release();
        throw;
    }
    const int fd = std::exchange(fd_, -1);
    release();
    if (::close(fd) != 0 && writing) {
        throw FileError{runtime_error_code::disk_write_error};
    }
}

}  // namespace console
