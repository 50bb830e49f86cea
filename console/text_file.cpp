// DOS-style text files over the backend's file store.
#include "console/text_file.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace console {

namespace {

constexpr Byte end_of_text = 26;
constexpr Byte carriage_return = 13;
constexpr Byte line_feed = 10;
constexpr Byte nul = 0;
constexpr std::size_t mark_reach = 128;  // how far from the end an end-of-text mark is looked for

// How much of the file's end an append looks at: the reach of a mark and a half entry before it.
constexpr std::int64_t tail_reach = 2 * static_cast<std::int64_t>(mark_reach);
// Reads take blocks this large: a line of any length is passed over quickly.
constexpr std::size_t read_block = 64 * 1024;

// Better: A crash's NUL bytes at the end are taken away at the next append.
bool padding(char c) { return static_cast<Byte>(c) == end_of_text || static_cast<Byte>(c) == nul; }

// Where the padding at the end of `tail` starts: end-of-text marks and NUL bytes (a crash's
// leftover, where the file's size reached the disk and its bytes did not), all of the run when it
// begins within the last 128 bytes; of a longer run, from its first mark within them; else the
// tail's end.
std::size_t padding_start(std::string_view tail) {
    const std::size_t reach = tail.size() - std::min<std::size_t>(tail.size(), mark_reach);
    std::size_t mark = tail.size();
    for (std::size_t i = tail.size(); i > reach; --i) {
        if (!padding(tail[i - 1])) {
            return i;
        }
        if (static_cast<Byte>(tail[i - 1]) == end_of_text) {
            mark = i - 1;
        }
    }
    return reach == 0 || !padding(tail[reach - 1]) ? reach : mark;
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
      file_(std::move(other.file_)),
      state_(std::exchange(other.state_, State::closed)),
      stop_(std::move(other.stop_)),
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
        file_ = std::move(other.file_);
        state_ = std::exchange(other.state_, State::closed);
        stop_ = std::move(other.stop_);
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
    file_.reset();  // closing also lets go of the lock
    state_ = State::closed;
    position_ = 0;
    length_ = 0;
    entry_.clear();
}

void TextFile::stop_if_asked() const {
    if (stop_) {
        stop_();
    }
}

void TextFile::open(FileStore& store, std::string_view name, FileStore::Access access, StopCheck stop) {
    release();
    name_ = name;
    stop_ = std::move(stop);
    file_ = store.open(name, access, stop_);
}

void TextFile::open_read(FileStore& store, std::string_view name, StopCheck stop) {
    open(store, name, FileStore::Access::read, std::move(stop));
    file_end_ = file_->size();
    if (file_end_ < 0) {
        release();
        throw FileError{runtime_error_code::disk_read_error};
    }
    buffer_.resize(read_block);
    offset_ = 0;
    state_ = State::reading;
}

void TextFile::open_append(FileStore& store, std::string_view name, StopCheck stop, const LockWait& wait) {
    open(store, name, FileStore::Access::append, std::move(stop));
    while (!file_->try_lock()) {
        if (!wait) {
            release();
            throw FileError{runtime_error_code::access_denied};
        }
        try {
            wait();
        } catch (...) {
            release();  // the file untouched, closed
            throw;
        }
    }
    state_ = State::writing;
}

int TextFile::peek() {
    if (state_ != State::reading) {
        throw FileError{runtime_error_code::file_not_open_for_input};
    }
    if (position_ == length_) {
        if (offset_ >= longest_text && offset_ < file_end_) {
            throw FileError{runtime_error_code::disk_read_error};
        }
        // Only as far as the file reached at the open: a file that grows meanwhile ends there.
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(buffer_.size()), std::max<std::int64_t>(file_end_ - offset_, 0)));
        stop_if_asked();
        const std::int64_t got = want == 0 ? 0 : file_->read_at(offset_, {buffer_.data(), want}, stop_);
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
// At the end of the file as it is now, under the lock: the store appends, so that a write of
// another program in the meantime is not written over and nothing goes past the end.
void TextFile::add(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        stop_if_asked();
        const std::int64_t added = file_->add(bytes.substr(done), stop_);
        if (added <= 0) {
            throw FileError{runtime_error_code::disk_write_error};
        }
        done += static_cast<std::size_t>(added);
    }
}

// The entry in one write where the file system takes it so (a short write goes on from where it
// stopped). The end of the file is read as it is now; what the entry takes the place of (padding
// after a mark, half an entry) is cut away first, and every failure puts the file back as it was.
// Better: A failed append leaves the file as it was.
void TextFile::commit() {
    const std::int64_t size = file_->size();
    if (size < 0) {
        throw FileError{runtime_error_code::disk_read_error};
    }
    const std::int64_t tail_start = std::max<std::int64_t>(size - tail_reach, 0);
    std::string tail(static_cast<std::size_t>(size - tail_start), '\0');
    if (file_->read_at(tail_start, tail, stop_) != static_cast<std::int64_t>(tail.size())) {
        throw FileError{runtime_error_code::disk_read_error};
    }
    // Better: Text after an end-of-file mark stays.
    EntryPlacement place = entry_placement(tail);
    std::int64_t start = tail_start + static_cast<std::int64_t>(place.start);
    if (start < size && !file_->cut(start)) {
        // A file that takes appends only cannot be cut: the entry goes after all it holds.
        start = size;
        place = {tail.size(), tail.empty() || tail.back() == '\r' || tail.back() == '\n' ? "" : "\r\n"};
    }
    const std::string cut = tail.substr(place.start);
    try {
        add(std::string(place.before) + entry_);
        if (!file_->sync()) {  // a write that the disk refuses late shows here
            throw FileError{runtime_error_code::disk_write_error};
        }
    } catch (...) {
        // Both only shrink the file or put back what it had, so they work on a full disk too; and
        // no request to end stops them halfway.
        if (file_->cut(start)) {
            for (std::size_t done = 0; done < cut.size();) {
                const std::int64_t added = file_->add(std::string_view(cut).substr(done), {});
                if (added <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(added);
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
    const std::unique_ptr<StoredFile> file = std::move(file_);
    release();
    if (!file->close() && writing) {
        throw FileError{runtime_error_code::disk_write_error};
    }
}

}  // namespace console
