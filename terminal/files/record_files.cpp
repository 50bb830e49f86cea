// Record files on the disk.
#include "terminal/files/record_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <tuple>
#include <vector>

#include "terminal/files/data_folder.hpp"
#include "terminal/screen/shown_text.hpp"

namespace terminal {

namespace {
// Better: A message names outside text escaped and cut short.
std::string shown_path(const std::filesystem::path& file) {
    return shown_text(file.string(), shown_path_bytes);
}

std::string failure(const std::filesystem::path& file, int error) {
    return shown_path(file) + ": " + std::strerror(error);
}

// A kept record's name: the moment its game started, in UTC, and its number, which grows by one
// with each record the folder has held ("2027-01-04_00-06-40Z_17.record").
constexpr std::string_view record_extension = ".record";
constexpr std::string_view number_mark = "Z_";

// The record's number; -1 for a name without one (from before records were numbered, or the
// player's own), which goes before every numbered record.
long long record_number(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    const std::size_t mark = stem.rfind(number_mark);
    const std::string digits = mark == std::string::npos ? "" : stem.substr(mark + number_mark.size());
    constexpr std::size_t most_digits = 15;
    if (digits.empty() || digits.size() > most_digits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    return std::stoll(digits);
}

struct KeptRecord {
    long long number;
    std::filesystem::file_time_type written;
    std::filesystem::path path;
    bool operator<(const KeptRecord& other) const {
        return std::tie(number, written, path) < std::tie(other.number, other.written, other.path);
    }
};

std::vector<KeptRecord> kept_records(const std::filesystem::path& folder) {
    std::vector<KeptRecord> kept;
    std::error_code error;
    // Stepped with an error code: a folder that fails halfway is never an exception at the game's end.
    for (auto entry = std::filesystem::directory_iterator(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (entry->path().extension() == record_extension && entry->is_regular_file(error)) {
            kept.push_back({record_number(entry->path()), entry->last_write_time(error), entry->path()});
        }
    }
    std::sort(kept.begin(), kept.end());  // the first written first
    return kept;
}

// Moves `from` to `to` unless `to` is there already: false then.
bool rename_if_free(const std::string& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system that cannot refuse to replace (NFS): looked at first.
    std::error_code error;
    if (std::filesystem::exists(to, error)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}
}  // namespace

std::optional<std::filesystem::path> records_folder(const char* xdg_data_home, const char* home) {
    const auto folder = data_folder(xdg_data_home, home);
    return folder ? std::optional(*folder / "records") : std::nullopt;
}

namespace {
// A new file beside another: its name, or the failure in words.
struct Beside {
    std::string temporary;
    std::optional<std::string> failed;
};

// `text` in a new file beside `file`.
Beside write_beside(const std::filesystem::path& file, const std::string& text) {
    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return {"", failure(file, errno)};
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return {"", failure(file, error)};
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return {"", failure(file, error)};
    }
    return {temporary, std::nullopt};
}
}  // namespace

std::optional<std::string> write_whole(const std::filesystem::path& file, const std::string& text) {
    const Beside written = write_beside(file, text);
    if (written.failed) {
        return written.failed;
    }
    const std::string& temporary = written.temporary;
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(file, error);
    }
    return std::nullopt;
}

// Better: The record just written is never the one let go.
// Records go by their numbers, never by the clock: a time zone changed, a clock set back or
// daylight saving's hour twice over neither reorders them nor has a new record taken for the oldest.
std::optional<std::string> keep_record(const std::filesystem::path& folder, const console::GameRecord& record,
                                       std::time_t started) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return shown_path(folder) + ": " + error.message();
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);  // the player's own
    std::tm utc{};
    ::gmtime_r(&started, &utc);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d_%H-%M-%S", &utc);
    std::vector<KeptRecord> kept = kept_records(folder);
    long long number = kept.empty() ? 0 : std::max(kept.back().number, 0LL);
    const auto name = [&] {
        return folder / (stamp.data() + std::string(number_mark) + std::to_string(number) +
                         std::string(record_extension));
    };
    const Beside written = write_beside(name(), console::record_text(record));
    if (written.failed) {
        return written.failed;
    }
    const std::string& temporary = written.temporary;
    int failed = EEXIST;
    while (failed == EEXIST) {  // a game that ended meanwhile may have taken the number
        ++number;
        failed = rename_if_free(temporary, name()) ? 0 : errno;
    }
    if (failed != 0) {
        ::unlink(temporary.c_str());
        return failure(name(), failed);
    }
    const std::filesystem::path mine = name();
    kept = kept_records(folder);
    auto others = static_cast<std::size_t>(
        std::count_if(kept.begin(), kept.end(), [&](const KeptRecord& one) { return one.path != mine; }));
    for (const KeptRecord& one : kept) {
        if (others < records_kept) {
            break;
        }
        if (one.path != mine) {
            std::filesystem::remove(one.path, error);
            --others;
        }
    }
    return std::nullopt;
}

std::variant<console::GameRecord, std::string> read_record(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return failure(file, errno);
    }
    std::string text;
    // Read into room of the file's size (no more than any record): a text grown by doubling would
    // leave its smaller copies behind in the heap, as large again as the record.
    struct stat status{};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.reserve(std::min(static_cast<std::size_t>(status.st_size), console::largest_record_bytes + 1));
    }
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
        if (n == 0 || text.size() > console::largest_record_bytes) {
            break;  // a file larger than any record is refused as such without reading it all
        }
        text.append(piece.data(), static_cast<std::size_t>(n));
    }
    ::close(fd);
    auto parsed = console::parse_record(text);
    if (auto* error = std::get_if<console::RecordError>(&parsed)) {
        return shown_path(file) + ": " +
               shown_text(error->message(), shown_path_bytes);  // it quotes the file
    }
    return std::get<console::GameRecord>(std::move(parsed));
}

}  // namespace terminal
