// DOS-style text files over POSIX descriptors.
#include "console/text_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <utility>

namespace console {

namespace {

constexpr Byte end_of_text = 26;
constexpr Byte carriage_return = 13;
constexpr Byte line_feed = 10;
constexpr Byte nul = 0;
constexpr std::size_t mark_reach = 128;  // how far from the end an end-of-text mark is looked for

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
    const auto open = [&] {
        return retry_interrupted(
            end_check, [&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    };
    int fd = open();
    if (fd < 0 && errno == EPERM && (flags & O_ACCMODE) != O_RDONLY) {
        // Better: A file that takes appends only keeps the entry.
        // A file that takes appends only (chattr +a) is opened for them: the shell's >> works too.
        flags |= O_APPEND;
        fd = open();
    }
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

// How much of the file's end an append looks at: the reach of a mark and a half entry before it.
constexpr std::int64_t tail_reach = 2 * static_cast<std::int64_t>(mark_reach);
// Reads take blocks this large: a line of any length is passed over quickly.
constexpr std::size_t read_block = 64 * 1024;

// The trailing end-of-text mark in `tail` that nothing but padding (more marks, NUL bytes) follows,
// within the last 128 bytes: where it starts, or the tail's end.
std::size_t padding_start(std::string_view tail) {
    const std::size_t reach = tail.size() - std::min<std::size_t>(tail.size(), mark_reach);
    std::size_t start = tail.size();
    for (std::size_t i = tail.size(); i > reach; --i) {
        const auto b = static_cast<Byte>(tail[i - 1]);
        if (b == end_of_text) {
            start = i - 1;
        } else if (b != nul) {
            break;
        }
    }
    return start;
}

// The entry as the game writes it: a name of up to ten characters, this, and the weight's digits
// (always three or more) before the line end.
constexpr std::string_view entry_middle = " Painolla ";
constexpr std::size_t longest_name = 10;
constexpr std::size_t fewest_digits = 3;

bool half_entry(std::string_view line) {
    for (std::size_t name = 0; name <= std::min(longest_name, line.size()); ++name) {
        const std::string_view rest = line.substr(name);
        if (rest.substr(0, entry_middle.size()) == entry_middle) {
            const std::string_view digits = rest.substr(entry_middle.size());
            if (digits.size() < fewest_digits &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

EntryPlacement entry_placement(std::string_view tail) {
    std::size_t start = padding_start(tail);
    const std::string_view text = tail.substr(0, start);
    const std::size_t line_start = text.find_last_of("\r\n") + 1;  // 0 when no line end is seen
    const std::string_view line = text.substr(line_start);
    if (line.empty()) {
        return {start, ""};
    }
    // Better: An entry is never glued onto another line.
    if (half_entry(line)) {
        return {line_start, ""};
    }
    return {start, "\r\n"};
}

TextFile::TextFile(TextFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::closed)),
      end_check_(std::move(other.end_check_)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      length_(other.length_),
      offset_(other.offset_),
      file_end_(other.file_end_),
      entry_(std::move(other.entry_)) {}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        release();
        name_ = std::move(other.name_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::closed);
        end_check_ = std::move(other.end_check_);
        buffer_ = std::move(other.buffer_);
        position_ = other.position_;
        length_ = other.length_;
        offset_ = other.offset_;
        file_end_ = other.file_end_;
        entry_ = std::move(other.entry_);
    }
    return *this;
}

TextFile::~TextFile() { release(); }

// An append that was not closed in good order wrote nothing.
void TextFile::release() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // closing also drops the lock
    }
    fd_ = -1;
    state_ = State::closed;
    position_ = 0;
    length_ = 0;
    entry_.clear();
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
    buffer_.resize(read_block);
    offset_ = 0;
    state_ = State::reading;
}

void TextFile::open_append(const std::filesystem::path& path, EndCheck end_check) {
    release();
    name_ = path.filename().string();
    end_check_ = std::move(end_check);
    fd_ = open_existing(path, O_RDWR, end_check_).first;
    // Better: Two games that end together both keep their entries.
    if (retry_interrupted(end_check_, [&] { return ::flock(fd_, LOCK_EX); }) != 0) {
        ::close(std::exchange(fd_, -1));
        throw FileError{runtime_error_code::access_denied};
    }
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

// Past the rest of a line that is longer than asked for, a block at a time: up to its CR, or the
// end of the text.
void TextFile::skip_to_line_end() {
    while (peek() >= 0) {
        const char* from = buffer_.data() + position_;
        const std::size_t left = length_ - position_;
        const void* cr = std::memchr(from, carriage_return, left);
        const void* mark =
            std::memchr(from, end_of_text, cr != nullptr ? static_cast<const char*>(cr) - from : left);
        const void* stop = mark != nullptr ? mark : cr;
        if (stop != nullptr) {
            position_ = static_cast<std::size_t>(static_cast<const char*>(stop) - buffer_.data());
            return;
        }
        position_ = length_;
    }
}

std::string TextFile::read_line(int max) {
    std::string line;
    for (int b = peek(); b >= 0 && b != carriage_return; b = peek()) {
        if (static_cast<int>(line.size()) == std::max(max, 0)) {
            skip_to_line_end();
            break;
        }
        line += static_cast<char>(b);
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
    entry_ += bytes;
}

// Better: Another program's line is not written over.
// At the end of the file as it is now, under the lock: the descriptor appends, so that a write
// of another program in the meantime is not written over and nothing goes past the end.
void TextFile::append(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        end_if_asked();
        const ssize_t wrote = retry_interrupted(
            end_check_, [&] { return ::write(fd_, bytes.data() + done, bytes.size() - done); });
        if (wrote <= 0) {
            throw FileError{runtime_error_code::disk_write_error};
        }
        done += static_cast<std::size_t>(wrote);
    }
}

// The entry in one write where the file system takes it so (a short write goes on from where it
// stopped). The end of the file is read as it is now; what the entry takes the place of (padding
// after a mark, half an entry) is cut away first, and every failure puts the file back as it was.
// Better: A failed append leaves the file as it was.
void TextFile::commit() {
    struct stat info {};
    const int flags = ::fcntl(fd_, F_GETFL);
    if (::fstat(fd_, &info) != 0 || flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) {
        throw FileError{runtime_error_code::disk_read_error};
    }
    const auto size = static_cast<std::int64_t>(info.st_size);
    const std::int64_t tail_start = std::max<std::int64_t>(size - tail_reach, 0);
    std::string tail(static_cast<std::size_t>(size - tail_start), '\0');
    const ssize_t got =
        retry_interrupted(end_check_, [&] { return ::pread(fd_, tail.data(), tail.size(), tail_start); });
    if (got != static_cast<ssize_t>(tail.size())) {
        throw FileError{runtime_error_code::disk_read_error};
    }
    // Better: Text after an end-of-file mark stays.
    EntryPlacement place = entry_placement(tail);
    std::int64_t start = tail_start + static_cast<std::int64_t>(place.start);
    if (start < size && ::ftruncate(fd_, start) != 0) {
        // A file that takes appends only cannot be cut: the entry goes after all it holds.
        start = size;
        place = {tail.size(), tail.empty() || tail.back() == '\r' || tail.back() == '\n' ? "" : "\r\n"};
    }
    const std::string cut = tail.substr(place.start);
    try {
        append(std::string(place.before) + entry_);
        if (::fdatasync(fd_) != 0) {  // a write that the disk refuses late shows here
            throw FileError{runtime_error_code::disk_write_error};
        }
    } catch (...) {
        // Both only shrink the file or put back what it had, so they work on a full disk too.
        if (::ftruncate(fd_, start) == 0) {
            std::size_t done = 0;
            while (done < cut.size()) {
                const ssize_t wrote = ::write(fd_, cut.data() + done, cut.size() - done);
                if (wrote <= 0 && errno != EINTR) {
                    break;
                }
                done += static_cast<std::size_t>(std::max<ssize_t>(wrote, 0));
            }
        }
        throw;
    }
}

void TextFile::close() {
    if (state_ == State::closed) {
        return;
    }
    const bool writing = state_ == State::writing;
    if (writing) {
        try {
            commit();
        } catch (...) {
            // Better: A failed write still closes the file.
            release();  // unlocks and closes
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
