// Text files: the DOS read rules, append over a trailing end-of-text mark, entries on lines of
// their own at the end as it is, appends that are all or nothing, and every failure ending the program with
// its runtime error.
#include "console/text_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "console/console.hpp"
#include "sim/append_oracle.hpp"
#include "sim/sim.hpp"
#include "sim/temp_folder.hpp"

namespace console {
namespace {

using sim::run_on_sim;
using sim::Sim;
using sim::SimRun;

namespace fs = std::filesystem;
using namespace std::string_literals;

class TextFileTest : public ::testing::Test {
protected:
    fs::path write_fixture(const std::string& bytes, const std::string& name = "enkka.dat") {
        return folder.write(bytes, name);
    }
    std::string contents(const std::string& name = "enkka.dat") { return folder.read(name); }
    // Runs a program on the sim with files in `dir`.
    sim::SimRun run(const std::function<void(Console&)>& program) {
        sim::Sim sim;
        return run_on_sim(sim, program, dir);
    }

    sim::TempFolder folder;
    const fs::path dir = folder.path();
};

// One read step and what it must give.
struct Read {
    enum Kind { character, line } kind;
    int max;
    std::string expected;
};

struct ReadCase {
    const char* name;
    std::string file;
    std::vector<Read> reads;

    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadRules : public TextFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadRules, ReadsAsTheDosRuntimeDid) {
    const auto& c = GetParam();
    TextFile file;
    file.open_read(write_fixture(c.file));
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        const Read& r = c.reads[i];
        const std::string got = r.kind == Read::character
                                    ? std::string(1, static_cast<char>(file.read_char()))
                                    : file.read_line(r.max);
        EXPECT_EQ(got, r.expected) << "read " << i;
    }
    file.close();
}

const std::string long_line = std::string(300, 'L');

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRules,
    ::testing::Values(
        ReadCase{"EmptyFileGives26", "", {{Read::character, 0, "\x1A"}, {Read::character, 0, "\x1A"}, {Read::line, 255, ""}}},
        ReadCase{"CrLfAndCrAloneEndLines", "ab\r\ncd\ref\r\n", {{Read::line, 255, "ab"}, {Read::line, 255, "cd"}, {Read::line, 255, "ef"}, {Read::line, 255, ""}}},
        ReadCase{"ALoneLfIsNoLineEnd", "ab\ncd\nef", {{Read::line, 255, "ab\ncd\nef"}, {Read::line, 255, ""}}},
        ReadCase{"ReadCharTakesLineEndsToo", "a\r\nb", {{Read::character, 0, "a"}, {Read::character, 0, "\r"}, {Read::character, 0, "\n"}, {Read::character, 0, "b"}, {Read::character, 0, "\x1A"}}},
        ReadCase{"MaxCutsTheLineAndSkipsItsRest", "abcdef\r\nxyz\r\n", {{Read::line, 2, "ab"}, {Read::line, 0, ""}, {Read::line, 255, ""}}},
        ReadCase{"MaxZeroOnlySkips", "one\r\ntwo\r\n", {{Read::line, 0, ""}, {Read::line, 255, "two"}}},
        ReadCase{"ALineOver255ShowsItsFirst255", long_line + "\r\nnext\r\n", {{Read::line, 255, std::string(255, 'L')}, {Read::line, 255, "next"}}},
        ReadCase{"EndOfTextMarkEndsTheText", "ab\r\ncd\x1A" "ef\r\ngh\r\n", {{Read::line, 255, "ab"}, {Read::line, 255, "cd"}, {Read::line, 255, ""}, {Read::character, 0, "\x1A"}, {Read::line, 255, ""}}},
        ReadCase{"LinesAcrossTheBufferEdge", std::string(127, 'a') + "\r\nb", {{Read::line, 255, std::string(127, 'a')}, {Read::line, 255, "b"}}},
        // Lines longer than a block of the reads: the rest of a line is passed over whole, a mark in it still ends the text,
        // and a CR LF split between two blocks is one line end.
        ReadCase{"ALineLongerThanABlock", std::string(200'000, 'L') + "\r\nnext\r\n", {{Read::line, 10, std::string(10, 'L')}, {Read::line, 255, "next"}, {Read::line, 255, ""}}},
        ReadCase{"AMarkFarInALongLine", std::string(70'000, 'L') + "\x1A" "after\r\nmore", {{Read::line, 3, "LLL"}, {Read::line, 255, ""}, {Read::character, 0, "\x1A"}}},
        ReadCase{"ACrLfAcrossABlockEdge", std::string(65'535, 'a') + "\r\nb\r\n", {{Read::line, 1, "a"}, {Read::line, 255, "b"}, {Read::character, 0, "\x1A"}}}),
    [](const auto& param_info) { return param_info.param.name; });
// clang-format on

void append_entry(Console& con, std::string_view name, std::int16_t weight) {
    TextFile file = con.open_append("enkka.dat");
    con.write_text(file, name);
    con.write_text(file, " Painolla "_cp);
    con.write_text(file, weight);
    con.write_line(file);
    con.close_file(file);
    con.exit_program(0);
}

TEST_F(TextFileTest, AppendWritesOverATrailingEndOfTextMarkAndKeepsEverythingElse) {
    struct Case {
        std::string before;
        std::string after;  // once "xy" is appended
    };
    const std::string far_mark = "a\x1A" + std::string(200, 'b');  // its mark lies before the last 128 bytes
    const std::string far_padding = std::string(20, 'q') + "\x1A" + std::string(130, '\0');
    const Case cases[] = {
        {"", "xy"},
        {"abc\r\n", "abc\r\nxy"},
        {"abc\r\n\x1A", "abc\r\nxy"},
        {"abc\r\n\x1A\x1A\0\x1A\0\0"s, "abc\r\nxy"},  // end-of-file padding after the mark
        // NUL bytes before the mark are text, of a last line that the entry does not join.
        {"abc\0\0\x1A"s, "abc\0\0\r\nxy"s},
        {"abc\0\0"s, "abc\0\0\r\nxy"s},  // and without a mark too
        {std::string(300, 'q') + "\x1A", std::string(300, 'q') + "\r\nxy"},
        {far_mark, far_mark + "\r\nxy"},
        {far_padding, far_padding + "\r\nxy"},  // the mark lies before the last 128 bytes
        // Text after a mark stays; the entry goes at the very end.
        {"abc\x1A\x1A"
         "def",
         "abc\x1A\x1A"
         "def\r\nxy"},
        {"Enkkalista\r\nA Painolla 300\r\n\x1A"
         "B Painolla 400\r\nC Painolla 500\r\n",
         "Enkkalista\r\nA Painolla 300\r\n\x1A"
         "B Painolla 400\r\nC Painolla 500\r\nxy"},
    };
    for (const auto& c : cases) {
        write_fixture(c.before);
        TextFile file;
        file.open_append(dir / "enkka.dat");
        file.write("xy");
        file.close();
        EXPECT_EQ(contents(), c.after) << "from " << testing::PrintToString(c.before);
    }
}

// The window is the last 128 bytes exactly: a mark that is the 128th byte from the end is taken
// away with the padding after it, one byte further back it is out of reach and stays.
TEST_F(TextFileTest, TheAppendCutReachesExactly128BytesBack) {
    const std::string lines = "Enkkalista\r\nA Painolla 300\r\n";
    for (const int from_end : {127, 128, 129}) {
        SCOPED_TRACE(from_end);
        const std::string padded = lines + '\x1A' + std::string(static_cast<std::size_t>(from_end - 1), '\0');
        write_fixture(padded);
        const auto result = run([](Console& con) {
            TextFile file = con.open_append("enkka.dat");
            con.write_text(file, "B Painolla 201"_cp);
            con.write_line(file);
            con.close_file(file);
            con.exit_program(0);
        });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(contents(), (from_end <= 128 ? lines : padded + "\r\n") + "B Painolla 201\r\n");
    }
}

TEST_F(TextFileTest, AnEntryShorterThanThePaddingItWritesOverEndsTheFile) {
    write_fixture("abc\r\n" + std::string(40, '\x1A'));
    TextFile file;
    file.open_append(dir / "enkka.dat");
    file.write("xy\r\n");
    file.close();
    EXPECT_EQ(contents(), "abc\r\nxy\r\n");
}

TEST_F(TextFileTest, AnAppendNeverClosedLeavesTheFileAsItWas) {
    const std::string before = "head\r\n\x1A\0"s;
    write_fixture(before);
    {
        TextFile file;
        file.open_append(dir / "enkka.dat");
        file.write(std::string(300, 'w'));
        EXPECT_EQ(contents(), before);  // the entry waits for the close, whole
    }                                   // ended by an exception, say: never closed
    EXPECT_EQ(contents(), before);
}

// A game killed while its entry was being written (a file system that takes a byte a write) left
// half an entry; the next append puts its own entry on a line of its own. Half an entry of the
// game's shape goes; a line that may be the player's own is kept and ended.
TEST_F(TextFileTest, AHalfEntryIsTakenAwayAndALastLineWithoutItsEndIsEnded) {
    struct Case {
        const char* name;
        std::string before;
        std::string kept;  // what stands before the new entry
    };
    const std::string head = "Enkkalista\r\nA Painolla 300\r\n";
    const Case cases[] = {
        {"cut in the weight", head + "Pekka Painolla 2", head},
        {"cut after the middle", head + "Pekka Painolla ", head},
        {"an empty name", head + " Painolla 25", head},
        {"a ten-letter name, and a mark", head + "Pekka Pekk Painolla 2\x1A", head},
        {"cut in a file of one line", "Pekka Painolla 2", ""},
        {"a weight whole but for its line end", head + "Pekka Painolla 250", head + "Pekka Painolla 250\r\n"},
        {"cut in the name: may be the player's own", head + "Pekka Pai", head + "Pekka Pai\r\n"},
        {"a name too long for the game", head + "Pekka Pekkanen Painolla 2",
         head + "Pekka Pekkanen Painolla 2\r\n"},
        {"a header without its line end", "Enkkalista", "Enkkalista\r\n"},
        {"a line that a CR ends", head + "Pekka Painolla 250\r", head + "Pekka Painolla 250\r"},
        {"Unix line ends", "Enkkalista\nA Painolla 300\n", "Enkkalista\nA Painolla 300\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_fixture(c.before);
        const auto result = run([](Console& con) { append_entry(con, "New"_cp, 250); });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(contents(), c.kept + "New Painolla 250\r\n");
        EXPECT_EQ(sim::kept_by_append(c.before), c.kept);  // the soak and the fuzz target say the same
    }
}

// Another program that appends or cuts the file without the lock while the game has it open: the
// entry goes at the end as it is at the close, over nothing and past nothing.
TEST_F(TextFileTest, TheEntryGoesAtTheEndAsItIsWhenItIsWritten) {
    const std::string head = "Enkkalista\r\n";
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "grown");
        write_fixture(head);
        TextFile file;
        file.open_append(dir / "enkka.dat");
        file.write("Game Painolla 250\r\n");
        if (cut) {
            fs::resize_file(dir / "enkka.dat", 4);
        } else {
            std::ofstream(dir / "enkka.dat", std::ios::binary | std::ios::app) << "Other Painolla 300\r\n";
        }
        file.close();
        EXPECT_EQ(contents(), cut ? "Enkk\r\nGame Painolla 250\r\n"
                                  : head + "Other Painolla 300\r\nGame Painolla 250\r\n");
    }
}

// chattr +a, as root on a file system that has it: the shell's >> works, and so does the game.
TEST_F(TextFileTest, AFileThatTakesAppendsOnlyKeepsTheEntry) {
    const std::string head = "Enkkalista\r\nA Painolla 300\r\n";
    for (const std::string& before : {head, head + "\x1A"}) {
        const auto path = write_fixture(before);
        const std::string chattr = "chattr +a " + path.string() + " 2>/dev/null";
        if (std::system(chattr.c_str()) != 0) {
            GTEST_SKIP() << "chattr +a needs root and a file system with the append-only flag (ext4)";
        }
        const auto result = run([](Console& con) { append_entry(con, "Kept"_cp, 250); });
        const std::string after = contents();
        // The temporary folder can be removed only once the flag is off again.
        ASSERT_EQ(std::system(("chattr -a " + path.string()).c_str()), 0);
        EXPECT_EQ(result.status, 0);
        // A mark cannot be written over there: the entry goes after it, on a line of its own.
        EXPECT_EQ(after, before + (before == head ? "" : "\r\n") + "Kept Painolla 250\r\n");
    }
}

TEST_F(TextFileTest, ConsoleWritesNumbersAndCrLfLineEnds) {
    write_fixture("head\r\n");
    const auto result = run([](Console& con) {
        TextFile file = con.open_append("enkka.dat");
        con.write_text(file, "ABC Painolla "_cp);
        con.write_text(file, std::int16_t{215});
        con.write_line(file);
        con.close_file(file);
        con.exit_program(0);
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(contents(), "head\r\nABC Painolla 215\r\n");
}

TEST_F(TextFileTest, AnAppendHoldsAnExclusiveLockUntilClose) {
    write_fixture("");
    TextFile file;
    file.open_append(dir / "enkka.dat");
    const int other = ::open((dir / "enkka.dat").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    file.close();
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// A failure reported on the screen and as the exit status.
void expect_runtime_error(const SimRun& run, int code, const std::string& report) {
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, code);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, report.size()), report);
    EXPECT_EQ(run.screen.cursor_row(), 2) << "the report ends with a line end";
}

TEST_F(TextFileTest, OpeningAMissingFileIsRuntimeError2) {
    for (const bool append : {false, true}) {
        const auto result = run([&](Console& con) {
            if (append) {
                con.open_append("enkka.dat");
            } else {
                con.open_read("enkka.dat");
            }
        });
        expect_runtime_error(result, 2,
                             append ? "Runtime error 002 at open_append(enkka.dat)."
                                    : "Runtime error 002 at open_read(enkka.dat).");
    }
    EXPECT_FALSE(fs::exists(dir / "enkka.dat")) << "the file is never created";
}

TEST_F(TextFileTest, AMissingFolderIsRuntimeError3) {
    Sim sim;
    const auto result = run_on_sim(
        sim, [](Console& con) { con.open_read("enkka.dat"); }, dir / "gone");
    expect_runtime_error(result, 3, "Runtime error 003 at open_read(enkka.dat).");
}

TEST_F(TextFileTest, AFolderByThatNameIsRuntimeError5) {
    fs::create_directory(dir / "enkka.dat");
    for (const bool append : {false, true}) {
        const auto result = run([&](Console& con) {
            TextFile file = append ? con.open_append("enkka.dat") : con.open_read("enkka.dat");
            con.read_char(file);
        });
        EXPECT_EQ(result.status, 5);
    }
}

TEST_F(TextFileTest, AReadOnlyFileIsRuntimeError5ForAppendButReadsFine) {
    write_fixture("abc\r\n");
    fs::permissions(dir / "enkka.dat",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir, fs::perms::all);
    // Root may write anything: the check runs as an ordinary user in a child process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(90);
        }
        Sim sim;
        const auto appended = run_on_sim(
            sim, [](Console& con) { con.open_append("enkka.dat"); }, dir);
        Sim sim2;
        const auto read = run_on_sim(
            sim2,
            [](Console& con) {
                TextFile file = con.open_read("enkka.dat");
                con.exit_program(con.read_char(file));
            },
            dir);
        ::_exit(appended.status == 5 && read.status == 'a' ? 0 : 91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(), "abc\r\n");
}

// A disk that is full after `room` more bytes: the file size limit of a child process, in which
// a write past it fails (with SIGXFSZ ignored) as on a full disk. Runs `program` on the sim there;
// the child's status is the run's, or 99 when the report on the screen is not a runtime error.
int run_on_a_full_disk(const fs::path& dir, std::int64_t room, const std::function<void(Console&)>& program) {
    const auto limit =
        static_cast<rlim_t>(static_cast<std::int64_t>(fs::file_size(dir / "enkka.dat")) + room);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &full);
        Sim sim;
        const auto run = run_on_sim(sim, program, dir);
        const bool reported = run.screen.row_utf8(1).rfind("Runtime error ", 0) == 0;
        ::_exit(run.status && (reported || *run.status == 0) ? *run.status : 99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TextFileTest, AFullDiskIsRuntimeError101AndLeavesTheFileByteForByteAsItWas) {
    struct Case {
        const char* name;
        std::string before;
        std::string entry;
        std::int64_t room;  // bytes the disk takes before it is full
    };
    const std::string list = "Enkkalista\r\nA Painolla 300\r\n";
    const Case cases[] = {
        {"at close, after 5 bytes", list, "Fullness", 5},
        {"at close, no room at all", list, "Fullness", 0},
        {"over a trailing mark", list + "\x1A", "Fullness", 5},  // the mark is written over, then back
        {"over padding", list + "\x1A\0\0\0\0\0\0\0"s, "Fullness", 0},
        {"in the first block", list, std::string(200, 'x'), 50},
        {"in the second block", list + "\x1A", std::string(200, 'x'), 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_fixture(c.before);
        const int status =
            run_on_a_full_disk(dir, c.room, [&](Console& con) { append_entry(con, c.entry, 281); });
        EXPECT_EQ(status, 101);
        EXPECT_EQ(contents(), c.before);
        // The file is unlocked and whole: the next game appends as if nothing had happened.
        const auto next = run([](Console& con) { append_entry(con, "Next"_cp, 281); });
        EXPECT_EQ(next.status, 0);
        const std::string kept = c.before.substr(0, c.before.find('\x1A'));
        EXPECT_EQ(contents(), kept + "Next Painolla 281\r\n");
    }
}

TEST_F(TextFileTest, AnythingButARegularFileIsRuntimeError5BeforeAByteMoves) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const std::string device : {"zero", "full", "null"}) {
        fs::create_symlink("/dev/" + device, dir / ("to" + device));
    }
    for (const std::string name : {"fifo", "tozero", "tofull", "tonull"}) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(name + (append ? " append" : " read"));
            const auto result = run([&](Console& con) {
                TextFile file = append ? con.open_append(name) : con.open_read(name);
                con.read_line(file, 255);  // /dev/zero would never end its line
                FAIL() << "opened";
            });
            expect_runtime_error(result, 5,
                                 std::string("Runtime error 005 at ") +
                                     (append ? "open_append(" : "open_read(") + name + ").");
        }
    }
    // The FIFO was never opened for writing: a reader waiting at its other end still waits.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0);
    ::close(reader);
}

TEST_F(TextFileTest, AReadEndsWhereTheFileEndedAtTheOpen) {
    write_fixture("one\r\ntwo");
    TextFile file;
    file.open_read(dir / "enkka.dat");
    {
        std::ofstream grow(dir / "enkka.dat", std::ios::binary | std::ios::app);
        grow << std::string(1000, 'g') << "\r\nthree\r\n";
    }
    EXPECT_EQ(file.read_line(255), "one");
    EXPECT_EQ(file.read_line(255), "two");
    EXPECT_EQ(file.read_line(255), "");
    EXPECT_EQ(file.read_char(), 26);
}

// A signal that interrupts a blocking call; its handler only sets a flag, as the terminal's do.
std::atomic<bool> asked_to_end{false};
extern "C" void ask_to_end(int) { asked_to_end = true; }

TEST_F(TextFileTest, ALockWaitEndsWhenTheProgramIsAskedToEnd) {
    write_fixture("head\r\n");
    const int other = ::open((dir / "enkka.dat").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);  // another game's append, stuck
    struct sigaction action {};
    struct sigaction before {};
    action.sa_handler = ask_to_end;
    sigemptyset(&action.sa_mask);  // and no SA_RESTART: the wait is interrupted
    sigaction(SIGALRM, &action, &before);
    asked_to_end = false;
    const itimerval soon{{0, 0}, {0, 50'000}};
    ::setitimer(ITIMER_REAL, &soon, nullptr);
    struct Ended {};
    TextFile file;
    EXPECT_THROW(file.open_append(dir / "enkka.dat",
                                  [] {
                                      if (asked_to_end) {
                                          throw Ended{};
                                      }
                                  }),
                 Ended);
    sigaction(SIGALRM, &before, nullptr);
    EXPECT_EQ(file.state(), TextFile::State::closed);
    ::close(other);
    EXPECT_EQ(contents(), "head\r\n");
}

TEST(TextFileState, AClosedFileCannotBeReadOrWritten) {
    TextFile file;
    EXPECT_EQ(file.state(), TextFile::State::closed);
    try {
        file.read_char();
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, runtime_error_code::file_not_open_for_input);
    }
    try {
        file.write("x");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, runtime_error_code::file_not_open_for_output);
    }
}

}  // namespace
}  // namespace console
