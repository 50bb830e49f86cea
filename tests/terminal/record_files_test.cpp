// The records the terminal keeps on the disk: the last twenty kept in the order they were written,
// whatever the clock and the time zone did; and every failure names its file escaped.
#include "terminal/files/record_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "temp_folder.hpp"
#include "terminal/screen/shown_text.hpp"

namespace terminal {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The status of the record kept under `name`, which tells the games apart.
int status_of(const fs::path& file) {
    const auto read = read_record(file);
    return std::holds_alternative<console::GameRecord>(read) ? std::get<console::GameRecord>(read).status
                                                             : -1;
}

class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        if (const char* was = std::getenv("TZ")) {
            before_ = was;
        }
        set(zone);
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;
    ~TimeZone() { set(before_.empty() ? nullptr : before_.c_str()); }
    static void set(const char* zone) {
        if (zone != nullptr) {
            ::setenv("TZ", zone, 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::string before_;
};

// Better: The record just written is never the one let go.
// Ten records named by local time as they once were (where "_10" sorts before "_2"), then games
// whose clocks jump about: zones east and west of UTC, a start an hour back, at the same second,
// and at last each earlier than the one before, as a clock set back gives. Each record just
// written is kept; twenty stay; the ones that go are the first written.
TEST(RecordFiles, TheLastTwentyWrittenAreKeptWhateverTheClockAndTheZoneSay) {
    const TempFolder folder;
    const fs::path records = folder.path() / "records";
    fs::create_directory(records);
    const auto written_at =
        fs::file_time_type::clock::now() + std::chrono::hours(24);  // a clock set back since
    for (int n = 2; n <= 11; ++n) {
        const fs::path old =
            folder.write("old", "records/2027-01-04_00-06-40_" + std::to_string(n) + ".record");
        fs::last_write_time(old, written_at + std::chrono::seconds(n));
    }
    const char* const zones[] = {"UTC0", "EET-2EEST,M3.5.0/3,M10.5.0/4", "PST8PDT,M3.2.0,M11.1.0", "XYZ-14"};
    const std::time_t now = std::time(nullptr);
    int game = 0;
    const auto keep = [&](std::time_t started) {
        ++game;
        const TimeZone zone(zones[game % 4]);
        console::GameRecord record;
        record.status = game;
        ASSERT_EQ(keep_record(records, record, started), std::nullopt);
        const std::vector<std::string> kept = names_in(records);
        const auto just_written = std::find_if(kept.begin(), kept.end(), [&](const std::string& name) {
            return name.ends_with("Z_" + std::to_string(game) + ".record");
        });
        ASSERT_NE(just_written, kept.end()) << "game " << game;
        EXPECT_EQ(status_of(records / *just_written), game);
        EXPECT_EQ(kept.size(), std::min<std::size_t>(10 + game, records_kept));
    };
    for (int i = 0; i < 5; ++i) {
        keep(now);
    }
    for (const std::time_t started : {now - 3600, now - 3600, now + 7200, now - 5}) {
        keep(started);
    }
    keep(now);
    keep(now);
    keep(now);  // 10 old and 12 new: the two first written went, "_2" and "_3", not "_10" and "_11"
    const std::vector<std::string> after_twelve = names_in(records);
    for (int n = 2; n <= 11; ++n) {
        const std::string old = "2027-01-04_00-06-40_" + std::to_string(n) + ".record";
        EXPECT_EQ(std::count(after_twelve.begin(), after_twelve.end(), old), n <= 3 ? 0 : 1) << old;
    }
    for (int i = 0; i < 25; ++i) {
        keep(now - 1000 * i);  // each earlier than the last
    }
    std::vector<int> statuses;
    for (const std::string& name : names_in(records)) {
        statuses.push_back(status_of(records / name));
    }
    std::sort(statuses.begin(), statuses.end());
    std::vector<int> last_twenty(records_kept);
    for (std::size_t i = 0; i < records_kept; ++i) {
        last_twenty[i] = game - static_cast<int>(records_kept) + 1 + static_cast<int>(i);
    }
    EXPECT_EQ(statuses, last_twenty);
}

// Better: A message names outside text escaped and cut short.
// A file name holding a clear-screen, a title set by OSC, a clipboard write (OSC 52), a bell and C1
// controls, and a record that quotes such bytes back: no message lets one through, and a long path is
// cut short.
TEST(RecordFiles, EveryFailureNamesItsFileEscaped) {
    const TempFolder folder;
    const std::string hostile =
        "\x1b[2J\x1b]0;pwned\a\x1b]52;c;cm0gLXJmIH4=\a\xc2\x9b"
        "6n\x9d"
        "0;x\x9c.record";
    const fs::path named = folder.path() / hostile;
    folder.write("pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00\n\x1b]0;owned\a x\nend 0 0\n",
                 "quoting.record");
    fs::copy_file(folder.path() / "quoting.record", folder.path() / ("q" + hostile));
    const std::string long_name(200, 'a');
    const auto failure_of = [](const auto& read) {
        return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : std::string("read");
    };
    const std::string messages[] = {
        failure_of(read_record(named)),                                      // missing
        failure_of(read_record(folder.path() / ("q" + hostile))),            // quoted back
        write_whole(folder.path() / "missing" / hostile, "x").value_or(""),  // --record PATH
        keep_record(folder.path() / "quoting.record" / hostile, {}, 0).value_or(""),
        failure_of(read_record(folder.path() / long_name)),
    };
    for (const std::string& message : messages) {
        SCOPED_TRACE(message);
        EXPECT_GT(message.size(), 10U);
        EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x20 && byte < 0x7f;
        }));
        EXPECT_LT(message.size(), 4 * shown_path_bytes);
    }
    EXPECT_NE(messages[0].find("\\x1b]0;pwned\\x07"), std::string::npos);
    EXPECT_NE(messages[1].find("line 4"), std::string::npos);
    EXPECT_NE(messages[4].find("..."), std::string::npos);
    EXPECT_EQ(messages[4].find(long_name), std::string::npos);
}

}  // namespace
}  // namespace terminal
