// The game's files on a real disk, through the POSIX store: what only a disk shows. The open's
// runtime errors from the system's answers, only regular files (a FIFO never opened, devices never
// read), the lock between processes and a wait for it that a signal ends, an append-only file, a
// file-size limit, another program's writes meanwhile, reads in large blocks, and two processes
// that append at once.
#include "terminal/posix_store.hpp"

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
#include <functional>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/text_file.hpp"
#include "sim/append_entry.hpp"
#include "sim/append_oracle.hpp"
#include "sim/memory_store.hpp"
#include "sim/sim.hpp"
#include "temp_folder.hpp"

namespace terminal {
namespace {

using console::Console;
using console::operator""_cp;
using console::TextFile;
using sim::SimRun;

namespace fs = std::filesystem;
using namespace std::string_literals;

class PosixStoreTest : public ::testing::Test {
protected:
    fs::path write_fixture(const std::string& bytes, const std::string& name = "enkka.dat") {
        return folder.write(bytes, name);
    }
    std::string contents(const std::string& name = "enkka.dat") { return folder.read(name); }
    // Runs a program on the sim with its files in `in`.
    static SimRun run_in(const fs::path& in, const std::function<void(Console&)>& program) {
        sim::Sim sim;
        PosixStore files(in);
        return sim::run_on_sim(sim, program, files);
    }
    SimRun run(const std::function<void(Console&)>& program) { return run_in(dir, program); }

    TempFolder folder;
    const fs::path dir = folder.path();
    PosixStore store{dir};
};

using sim::append_entry;

// A failure reported on the screen and as the exit status.
void expect_runtime_error(const SimRun& run, int code, const std::string& report) {
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, code);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, report.size()), report);
}

TEST_F(PosixStoreTest, TheOpensRuntimeErrorsFromWhatTheSystemAnswers) {
    fs::create_directory(dir / "folder");
    struct Case {
        fs::path in;
        std::string name;
        int code;
    };
    const Case cases[] = {
        {dir, "enkka.dat", 2},           // no such file
        {dir / "gone", "enkka.dat", 3},  // no such folder
        {dir, "folder", 5},              // a folder by that name
    };
    for (const auto& c : cases) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(c.in.string() + " " + c.name + (append ? " append" : " read"));
            const auto result = run_in(c.in, [&](Console& con) {
                TextFile file = append ? con.open_append(c.name) : con.open_read(c.name);
                con.read_char(file);
            });
            expect_runtime_error(result, c.code,
                                 "Runtime error 00" + std::to_string(c.code) + " at " +
                                     (append ? "open_append(" : "open_read(") + c.name + ").");
        }
    }
    EXPECT_FALSE(fs::exists(dir / "enkka.dat")) << "the file is never created";
}

TEST_F(PosixStoreTest, AReadOnlyFileIsRuntimeError5ForAppendButReadsFine) {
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
        const auto appended = run_in(dir, [](Console& con) { con.open_append("enkka.dat"); });
        const auto read = run_in(dir, [](Console& con) {
            TextFile file = con.open_read("enkka.dat");
            con.exit_program(con.read_char(file));
        });
        ::_exit(appended.status == 5 && read.status == 'a' ? 0 : 91);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(contents(), "abc\r\n");
}

TEST_F(PosixStoreTest, AnythingButARegularFileIsRuntimeError5BeforeAByteMoves) {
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

TEST_F(PosixStoreTest, AnAppendHoldsAnExclusiveLockUntilClose) {
    write_fixture("");
    TextFile file;
    file.open_append(store, "enkka.dat");
    const int other = ::open((dir / "enkka.dat").c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    file.close();
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

// A signal that interrupts a blocking call; its handler only sets a flag, as the terminal's do.
std::atomic<bool> asked_to_end{false};
extern "C" void ask_to_end(int /*signal*/) { asked_to_end = true; }

TEST_F(PosixStoreTest, ALockWaitEndsWhenTheProgramIsAskedToEnd) {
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
    EXPECT_THROW(file.open_append(store, "enkka.dat",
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

// chattr +a, as root on a file system that has it: the shell's >> works, and so does the game.
TEST_F(PosixStoreTest, AFileThatTakesAppendsOnlyKeepsTheEntry) {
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

// A file-size limit (ulimit -f) `room` bytes past the file's size, in a child process, where a write
// past it fails (SIGXFSZ ignored, as the terminal ignores it) as on a full disk. Runs `program` on
// the sim there; the child's status is the run's, or 99 when the report is not a runtime error.
int run_under_a_file_size_limit(const fs::path& dir, std::int64_t room,
                                const std::function<void(Console&)>& program) {
    const auto limit =
        static_cast<rlim_t>(static_cast<std::int64_t>(fs::file_size(dir / "enkka.dat")) + room);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &full);
        sim::Sim sim;
        PosixStore files(dir);
        const auto run = sim::run_on_sim(sim, program, files);
        const bool reported = run.screen.row_utf8(1).rfind("Runtime error ", 0) == 0;
        ::_exit(run.status && (reported || *run.status == 0) ? *run.status : 99);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PosixStoreTest, AFileSizeLimitIsRuntimeError101AndLeavesTheFileByteForByteAsItWas) {
    struct Case {
        const char* name;
        std::string before;
        std::string entry;
        std::int64_t room;  // bytes the file may grow
    };
    const std::string list = "Enkkalista\r\nA Painolla 300\r\n";
    const Case cases[] = {
        {"after 5 bytes", list, "Fullness", 5},
        {"over a trailing mark", list + "\x1A", "Fullness", 0},  // the mark is written over, then back
        {"in a long entry", list + "\x1A\0\0\0"s, std::string(200, 'x'), 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_fixture(c.before);
        const int status =
            run_under_a_file_size_limit(dir, c.room, [&](Console& con) { append_entry(con, c.entry, 281); });
        EXPECT_EQ(status, 101);
        EXPECT_EQ(contents(), c.before);
        // The file is unlocked and whole: the next game appends as if nothing had happened.
        const auto next = run([](Console& con) { append_entry(con, "Next"_cp, 281); });
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(contents(), sim::kept_by_append(c.before) + "Next Painolla 281\r\n");
    }
}

// The disk's reads give what the store in memory gives, line for line, across the edges of the
// large blocks they take; and they end where the file ended at the open.
TEST_F(PosixStoreTest, ReadsGiveWhatTheFileHeldAtTheOpenAcrossBlockEdges) {
    const std::string bytes =
        std::string(65'535, 'a') + "\r\nb\r\n" + std::string(200'000, 'L') + "\x1A" + "after";
    write_fixture(bytes);
    sim::MemoryStore memory;
    memory.put("enkka.dat", bytes);
    TextFile on_disk;
    on_disk.open_read(store, "enkka.dat");
    std::ofstream(dir / "enkka.dat", std::ios::binary | std::ios::app) << "\r\ngrown\r\n";
    TextFile in_memory;
    in_memory.open_read(memory, "enkka.dat");
    for (const int max : {1, 255, 0, 255, 255}) {
        EXPECT_EQ(on_disk.read_line(max), in_memory.read_line(max));
    }
    EXPECT_EQ(on_disk.read_char(), 26);
}

// Two games in two processes end at the same moment, many times over; every entry of both
// arrives whole, on its own line. The file starts with an end-of-text mark after its header, so
// the first appends also cut the file: without the lock, one game's cut could drop the other's
// entry.
TEST_F(PosixStoreTest, TwoProcessesAppendingAtOnceBothKeepTheirEntriesWhole) {
    const std::string header = "Enkkalista\r\n";
    write_fixture(header + "\x1A");
    constexpr int games = 200;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (const char* name : {"AAAAAAAAAA", "BBBBBBBBBB"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char ready = 0;
            const bool started = ::read(go[0], &ready, 1) == 0;  // both wait for the same moment
            int failures = started ? 0 : 1;
            for (int game = 0; game < games; ++game) {
                const auto ended = run(
                    [&](Console& con) { append_entry(con, name, static_cast<std::int16_t>(1000 + game)); });
                failures += ended.status == 0 ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);  // the end of the pipe starts both at once
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string file = contents();
    ASSERT_TRUE(file.starts_with(header));
    std::vector<int> next = {1000, 1000};
    std::size_t at = header.size();
    int lines = 0;
    while (at < file.size()) {
        const std::size_t end = file.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a torn last line";
        const std::string line = file.substr(at, end - at);
        const int who = line.starts_with("AAAAAAAAAA Painolla ") ? 0 : 1;
        ASSERT_EQ(line, std::string(10, who == 0 ? 'A' : 'B') + " Painolla " + std::to_string(next[who]));
        ++next[who];
        ++lines;
        at = end + 2;
    }
    EXPECT_EQ(lines, 2 * games);
}

}  // namespace
}  // namespace terminal
