// Record files on the disk.
#include "terminal/record_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace terminal {

namespace {
// Stores game records as text files and reads them back. keep_record makes the folder, picks a
// free name from the start time, hands the text to write_whole and only then removes the oldest
// records, so a failed write costs no earlier game. read_record gathers a bounded amount of text
// and leaves its judgement to the parser. Failures come back as one line that begins with the
// path.
bool absolute(const char* value) { return value != nullptr && value[0] == '/'; }

std::string failure(const std::filesystem::path& file, int error) {
    return file.string() + ": " + std::strerror(error);
}
}  // namespace

std::optional<std::filesystem::path> records_folder(const char* xdg_data_home, const char* home) {
    if (absolute(xdg_data_home)) {
        return std::filesystem::path(xdg_data_home) / "pallerokamu" / "records";
    }
    if (absolute(home)) {
        return std::filesystem::path(home) / ".local" / "share" / "pallerokamu" / "records";
    }
    return std::nullopt;
}

std::optional<std::string> write_whole(const std::filesystem::path& file, const std::string& text) {
    // Beside the target, so the rename stays within one file system and replaces the file in one
    // step. mkstemp fills in the X's in place; they end the name, so keep_record's search for
    // ".record" passes over a leftover temporary.
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return failure(file, errno);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk. The error is
            // saved before close and unlink can change errno.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return failure(file, error);
        }
        written += static_cast<std::size_t>(n);
    }
    // Closed before the rename, as some file systems report a failed write only at close; the old
    // file is then still untouched.
    if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(file, error);
    }
    return std::nullopt;
}

std::optional<std::string> keep_record(const std::filesystem::path& folder, const console::GameRecord& record,
                                       std::time_t started) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return folder.string() + ": " + error.message();
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);  // the player's own
    std::tm local{};
    ::localtime_r(&started, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H-%M-%S", &local);
    std::filesystem::path file = folder / (std::string(stamp.data()) + ".record");
    // The second game of one second gets "_2". If the check itself fails, exists gives false and
    // the loop ends.
    for (int n = 2; std::filesystem::exists(file, error); ++n) {  // two games started in one second
        file = folder / (std::string(stamp.data()) + "_" + std::to_string(n) + ".record");
    }
    if (auto failed = write_whole(file, console::record_text(record))) {
        return failed;
    }
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".record" && entry.is_regular_file(error)) {
            kept.push_back(entry.path());
        }
    }
    // Fixed-width fields, year first, make the order of text the order of time; "." sorts before
    // "_", so the plain name precedes its "_2".
    std::sort(kept.begin(), kept.end());  // by the moment in the name: the oldest first
    // Added on the left, because kept.size() - records_kept would wrap around with fewer than 20
    // files. With 22, entries 0 and 1 go. A removal that fails is not reported: the new record is
    // already written.
    for (std::size_t i = 0; i + records_kept < kept.size(); ++i) {
        std::filesystem::remove(kept[i], error);
    }
    return std::nullopt;
}

std::variant<console::GameRecord, std::string> read_record(const std::filesystem::path& file) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failure(file, errno);
    }
    std::string text;
    std::array<char, 65536> piece{};
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return failure(file, error);
        }
        // Tested before the append, so `text` exceeds the limit by one piece at most, enough for
        // the parser to see that it is too large.
        if (n == 0 || text.size() > console::largest_record_bytes) {
            break;  // a file larger than any record is refused as such without reading it all
        }
        text.append(piece.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto parsed = console::parse_record(text);
    if (auto* error = std::get_if<console::RecordError>(&parsed)) {
        return file.string() + ": " + error->message();
    }
    return std::get<console::GameRecord>(std::move(parsed));
}

}  // namespace terminal
