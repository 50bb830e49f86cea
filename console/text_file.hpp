// TextFile: a DOS-style text file. Lines end in CR LF, byte 26 ends the text, and reads and
// writes go through a 128-byte buffer as the PC runtime's did. A failure throws FileError with the
// runtime error code that the console reports.
#pragma once

#include <array>
#include <filesystem>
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

    // An existing file, from its start.
    void open_read(const std::filesystem::path& path);
    // An existing file, after its end; first cut at the first byte 26 in its last 128 bytes. The
    // file stays under an exclusive lock until it is closed, so two games that end together both
    // keep their entries.
    void open_append(const std::filesystem::path& path);

    // The next byte, whatever it is; 26 at the end of the text.
    Byte read_char();
    // Up to max bytes of the current line, then past its end (13, and a 10 right after it). The
    // end of the file or a byte 26 ends the text; from there on every line is empty.
    std::string read_line(int max);

    void write(std::string_view bytes);
    // Writes out what is pending and closes; the file is closed even when that fails.
    void close();

private:
    int peek();  // the next byte without taking it; -1 at the end of the text
    void flush();
    void release() noexcept;

    std::string name_;
    int fd_ = -1;
    State state_ = State::closed;
    std::array<char, 128> buffer_{};
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

}  // namespace console
