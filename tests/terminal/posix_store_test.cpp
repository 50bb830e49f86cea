// The game's files on a real disk, through the POSIX store: what only a disk shows. The open's
// runtime errors from the system's answers, only regular files (no link, FIFO or device), the
// machine's rules for its list and lock, the list opened once at the start, the lock between
// processes (the machine's on its lock file) and its wait, an
// append-only file, a file-size limit, another program's writes meanwhile, reads in large blocks, a
// huge sparse list, and two processes that append at once.
#include "terminal/files/posix_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "terminal/files/list_opening.hpp"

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

// Another program's lock (flock, as a shell's `flock -x` takes it): the append never blocks in
// the system; it asks its wait again and again until the lock is let go, or the wait ends the
// program, the file untouched.
TEST_F(PosixStoreTest, ALockAnotherProgramHoldsIsWaitedForByAskingTheWait) {
    write_fixture("head\r\n");
    const int other = ::open((dir / "enkka.dat").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    struct Ended {};
    TextFile file;
    EXPECT_THROW(file.open_append(store, "enkka.dat", {}, [] { throw Ended{}; }), Ended);
    EXPECT_EQ(file.state(), TextFile::State::closed);
    int waits = 0;
    file.open_append(store, "enkka.dat", {}, [&] {
        if (++waits == 3) {
            ::flock(other, LOCK_UN);
        }
    });
    EXPECT_EQ(waits, 3);
    file.write("X Painolla 300\r\n");
    file.close();
    ::close(other);
    EXPECT_EQ(contents(), "head\r\nX Painolla 300\r\n");
}

// The game's list, opened once at the start: every open is a second descriptor of that one, so the
// name can be replaced meanwhile (by a link to another player's notes) and the entry still goes
// into the list that was opened; and each append lets go of its lock though the first descriptor
// stays open.
TEST_F(PosixStoreTest, TheListOpenedAtTheStartIsTheOneWrittenAndItsLockIsLetGo) {
    write_fixture("Enkkalista\r\n");
    const auto notes = write_fixture("private\r\n", "notes");
    PosixStore held("enkka.dat", open_file(dir, "enkka.dat", true));
    fs::rename(dir / "enkka.dat", dir / "opened");
    fs::create_symlink(notes, dir / "enkka.dat");
    for (const char* name : {"A", "B"}) {
        sim::Sim sim;
        const auto result = sim::run_on_sim(sim, [&](Console& con) { append_entry(con, name, 250); }, held);
        EXPECT_EQ(result.status, 0);
        const int other = ::open((dir / "opened").c_str(), O_RDONLY);
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "let go";
        ::close(other);
    }
    EXPECT_EQ(contents("opened"), "Enkkalista\r\nA Painolla 250\r\nB Painolla 250\r\n");
    EXPECT_EQ(contents("notes"), "private\r\n");
    EXPECT_THROW(held.open("other.dat", console::FileStore::Access::read, {}), console::FileError);
}

// Better: The list is never reached through a link, a FIFO or a planted file.
// What a player who shares a folder could put in the list's place, and the open's answer: none
// moves a byte of what it points at. The folder itself a link is a path not found.
TEST_F(PosixStoreTest, NoLinkOrFifoIsOpenedAsTheList) {
    const auto notes = write_fixture("private\r\n", "notes");
    fs::create_directory(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "linked");
    write_fixture("Enkkalista\r\n", "real/enkka.dat");
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path folder;
        int code;
    };
    const Case cases[] = {
        {"a link to another file", [&] { fs::create_symlink(notes, dir / "enkka.dat"); }, dir, 5},
        {"a dangling link", [&] { fs::create_symlink(dir / "none", dir / "enkka.dat"); }, dir, 5},
        {"a FIFO", [&] { ::mkfifo((dir / "enkka.dat").c_str(), 0600); }, dir, 5},
        {"the folder a link", [] {}, dir / "linked", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "enkka.dat");
        c.make();
        for (const bool append : {false, true}) {
            const OpenedFile opened = open_file(c.folder, "enkka.dat", append);
            EXPECT_LT(opened.fd(), 0);
            EXPECT_EQ(opened.error(), c.code);
        }
        const auto result = run_in(c.folder, [](Console& con) { append_entry(con, "Evil", 250); });
        EXPECT_EQ(result.status, c.code);
        EXPECT_EQ(contents("notes"), "private\r\n");
    }
}

// The machine's list and its lock, by what matters: a folder only its owner (root) may change, the
// games group, no writing (the lock: no opening) for anyone outside it. A second name elsewhere, as
// any player can make where hard links are not protected, changes nothing.
TEST_F(PosixStoreTest, TheMachinesListAndLockAreCheckedForWhatMattersNotTheirLinks) {
    const MachineRules rules{::getegid(), ::geteuid()};
    fs::create_directory(dir / "elsewhere");
    struct Case {
        const char* what;
        std::function<void()> make;
        MachineRules rules;
        bool list_opens;
        bool lock_opens;
    };
    const auto mode = [&](const char* file, mode_t bits) {
        ASSERT_EQ(::chmod((dir / file).c_str(), bits), 0);
    };
    const Case cases[] = {
        {"as installed", [] {}, rules, true, true},
        {"a second name elsewhere",
         [&] {
             fs::create_hard_link(dir / "enkka.dat", dir / "elsewhere/enkka.dat");
             fs::create_hard_link(dir / "enkka.lock", dir / "elsewhere/enkka.lock");
         },
         rules, true, true},
        {"another group", [] {}, MachineRules{rules.group + 1, rules.folder_owner}, false, false},
        {"the folder another's", [] {}, MachineRules{rules.group, rules.folder_owner + 1}, false, false},
        {"the folder writable by the group", [&] { mode(".", 0775); }, rules, false, false},
        {"the folder writable by anyone", [&] { mode(".", 01777); }, rules, false, false},
        {"the list writable by anyone", [&] { mode("enkka.dat", 0666); }, rules, false, true},
        {"the lock readable by anyone", [&] { mode("enkka.lock", 0664); }, rules, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "elsewhere/enkka.dat");
        fs::remove_all(dir / "elsewhere/enkka.lock");
        write_fixture("Enkkalista\r\n");
        write_fixture("", "enkka.lock");
        mode(".", 0755);
        mode("enkka.dat", 0664);
        mode("enkka.lock", 0660);
        c.make();
        const OpenedFile list = open_file(dir, "enkka.dat", true, c.rules);
        EXPECT_EQ(list.fd() >= 0, c.list_opens);
        EXPECT_EQ(list.writable(), c.list_opens);
        EXPECT_EQ(list.error(), c.list_opens ? 0 : 5);
        const OpenedFile lock = open_lock(dir, "enkka.lock", c.rules);
        EXPECT_EQ(lock.fd() >= 0, c.lock_opens);
        EXPECT_EQ(lock.error(), c.lock_opens ? 0 : 5);
        if (c.list_opens) {
            EXPECT_EQ(::fcntl(list.fd(), F_GETFL) & (O_NONBLOCK | O_APPEND), O_APPEND)
                << "blocking, appending";
            EXPECT_NE(::fcntl(list.fd(), F_GETFD) & FD_CLOEXEC, 0);
        }
    }
    mode(".", 0700);
}

// Better: No player can hold up another's entry.
// The machine's list takes the lock of its lock file: a player's flock on the list, which anyone
// who reads it can take, holds up nothing; another game's append, which holds the lock file, is
// waited for; and each append lets go of the lock file though the game keeps it open.
TEST_F(PosixStoreTest, AnAppendOfTheMachinesListLocksItsLockFileNotTheList) {
    write_fixture("Enkkalista\r\n");
    ASSERT_EQ(::chmod(write_fixture("", "enkka.lock").c_str(), 0660), 0);
    OpenedFile lock = open_lock(dir, "enkka.lock", {::getegid(), ::geteuid()});
    ASSERT_GE(lock.fd(), 0);
    PosixStore held("enkka.dat", open_file(dir, "enkka.dat", true), std::move(lock));
    const int player = ::open((dir / "enkka.dat").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(player, LOCK_EX | LOCK_NB), 0);
    sim::Sim sim;
    EXPECT_EQ(sim::run_on_sim(sim, [](Console& con) { append_entry(con, "A", 250); }, held).status, 0);
    ::close(player);
    const int game = ::open((dir / "enkka.lock").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(game, LOCK_EX | LOCK_NB), 0) << "let go after the append";
    int waits = 0;
    TextFile file;
    file.open_append(held, "enkka.dat", {}, [&] {
        if (++waits == 3) {
            ::flock(game, LOCK_UN);
        }
    });
    EXPECT_EQ(waits, 3);
    EXPECT_NE(::flock(game, LOCK_EX | LOCK_NB), 0) << "held while appending";
    file.write("B Painolla 250\r\n");
    file.close();
    EXPECT_EQ(::flock(game, LOCK_EX | LOCK_NB), 0);
    ::close(game);
    EXPECT_EQ(contents(), "Enkkalista\r\nA Painolla 250\r\nB Painolla 250\r\n");
}

// Better: A list of any size shows at once or says why.
// A sparse file of 200 GB whose first line has no line end: the list's reads stop at the first
// 16 MiB with a disk read error rather than pass over the rest.
TEST_F(PosixStoreTest, AHugeListWithoutALineEndIsADiskReadErrorAtOnce) {
    const auto path = write_fixture("Enkkalista");
    fs::resize_file(path, std::uintmax_t{200} << 30);
    const auto result = run([](Console& con) {
        TextFile file = con.open_read("enkka.dat");
        con.read_char(file);
        con.read_line(file, 0);
        con.exit_program(0);
    });
    expect_runtime_error(result, 100, "Runtime error 100 at read_line(enkka.dat).");
    // A list long for a list but far from the limit reads as the PC read it.
    write_fixture(std::string(1 << 20, 'L') + "\r\nA Painolla 300\r\n");
    const auto read = run([](Console& con) {
        TextFile file = con.open_read("enkka.dat");
        con.read_line(file, 0);
        con.exit_program(con.read_char(file));
    });
    EXPECT_EQ(read.status, 'A');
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
