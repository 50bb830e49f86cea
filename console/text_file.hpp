// TextFile: a DOS-style text file over a file store. Lines end in CR LF and byte 26 ends the text,
// as the PC runtime's did. A failure throws FileError with the runtime error code that the console
// reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.hpp"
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

// Better: A list of any size shows at once or says why.
// How far a text is read: far more than any list that people have written, little enough to pass
// over in a blink (a sparse file of 200 GB with no line end would keep the reader for minutes).
inline constexpr std::int64_t longest_text = std::int64_t{16} << 20;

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

    // An existing regular file of `store`, from its start; what it holds is read up to its size at
    // the open. Anything else by that name (a folder, a FIFO, a device) is access denied, refused
    // before a byte is read or written. `stop` is asked before every read that could block.
    void open_read(FileStore& store, std::string_view name, StopCheck stop = {});
    // An existing regular file of `store`, after its end. The file stays under an exclusive lock
    // until it is closed, so two games that end together both keep their entries. What is written
    // is kept until close(), which puts it at the end as the file is then (see entry_placement) in
    // as few writes as the store takes. All or nothing: unless close() succeeds, the file is put
    // back byte for byte as it was. A file that cannot be cut (chattr +a) is appended to. While
    // another program holds the lock, `wait` is asked again and again; without one, that is access
    // denied.
    void open_append(FileStore& store, std::string_view name, StopCheck stop = {}, const LockWait& wait = {});

    // The next byte, whatever it is; 26 at the end of the text. A text that goes on past its first
    // longest_text bytes is a disk read error there.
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
    void skip_to_line_end();
    void open(FileStore& store, std::string_view name, FileStore::Access access, StopCheck stop);
    void commit();
    void add(std::string_view bytes);
    void release() noexcept;
    void stop_if_asked() const;

    std::string name_;
    std::unique_ptr<StoredFile> file_;
    State state_ = State::closed;
    StopCheck stop_;
    // Reading: a block of the file, and where the next block starts.
    std::vector<char> buffer_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    std::int64_t offset_ = 0;
    std::int64_t file_end_ = 0;  // the size at the open
    // Writing: the entry, written whole at the close.
    std::string entry_;
};

// Where an entry goes in a file whose last bytes are `tail`: at `start` (counted from the tail's
// start; what lies from there on is cut away), after the bytes `before`.
//  - Padding at the end, within the last 128 bytes, is written over: end-of-text marks and NUL
//    bytes (a crash's leftover; the game never writes one). Text after a mark stays, and the entry
//    goes after it.
//  - The entry begins a line of its own: a last line without its line end (CR or LF) is ended
//    with CR LF first, but for half an entry that a game never finished (at most ten characters,
//    " Painolla " and fewer than the three digits every weight has), which is cut away.
struct EntryPlacement {
    std::size_t start;
    std::string_view before;
};
EntryPlacement entry_placement(std::string_view tail);

}  // namespace console
