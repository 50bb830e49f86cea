// TextFile: a DOS-style text file. Lines end in CR LF, byte 26 ends the text, and reads and
// writes go through a 128-byte buffer as the PC runtime's did. A failure throws FileError with the
// runtime error code that the console reports.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "console/cp437.hpp"

namespace console {

// PC runtime error codes of the file operations.
namespace runtime_error_code {
inline constexpr int file_not_found = 2;
inline constexpr int path_not_found = 3;
inline constexpr int too_many_open_files = 4;
inline constexpr int access_denied = 5;
inline constexpr int disk_read_error = 100;
inline constexpr int disk_write_error = 101;
inline constexpr int file_not_open_for_input = 104;
inline constexpr int file_not_open_for_output = 105;
}  // namespace runtime_error_code

struct FileError {
    int code;
};

// Asked whenever a file operation could block (a lock wait, a slow read or write) and whenever a
// system call was interrupted: it throws when the program must end now, so that no file operation
// outlasts a request to end. Empty: nothing ends a file operation.
using EndCheck = std::function<void()>;

class TextFile {
public:
    enum class State { closed, reading, writing };

    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    // Closes without reporting: an orderly close is close().
    ~TextFile();

    State state() const { return state_; }
    // The name it was opened by, for the runtime error report.
    const std::string& name() const { return name_; }

    // An existing regular file, from its start; what it holds is read up to its size at the
    // open. Anything else by that name (a folder, a FIFO, a device) is access denied, refused
    // before a byte is read or written.
    void open_read(const std::filesystem::path& path, EndCheck end_check = {});
    // An existing regular file, after its end. An end-of-text mark among its last 128 bytes that
    // only end-of-file padding (more marks, NUL bytes) follows is written over; the file stays
    // under an exclusive lock until it is closed, so two games that end together both keep their
    // entries. All or nothing: unless close() succeeds, the file is put back byte for byte as it
    // was at the open.
    void open_append(const std::filesystem::path& path, EndCheck end_check = {});

    // The next byte, whatever it is; 26 at the end of the text.
    Byte read_char();
    // Up to max bytes of the current line, then past its end (13, and a 10 right after it). The
    // end of the file or a byte 26 ends the text; from there on every line is empty.
    std::string read_line(int max);

    void write(std::string_view bytes);
    // Writes out what is pending, makes sure it is on the disk, and closes; the file is closed
    // and unlocked even when that fails, and a failed append leaves it as it was.
    void close();

private:
    int peek();  // the next byte without taking it; -1 at the end of the text
    void flush();
    void roll_back() noexcept;
    void release() noexcept;
    void end_if_asked() const;

    std::string name_;
    int fd_ = -1;
    State state_ = State::closed;
    EndCheck end_check_;
    std::array<char, 128> buffer_{};
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::int64_t offset_ = 0;    // where the next read or write of the file goes
    std::int64_t file_end_ = 0;  // reading: the size at the open
    // Writing: the size at the open, and the padding from `offset_` on that the entry writes over,
    // kept to put it back.
    std::int64_t size_at_open_ = 0;
    std::int64_t entry_start_ = 0;
    std::string padding_;
};

}  // namespace console
