// Text files over the sim's store in memory: the DOS read rules, appends that are all or nothing
// whatever the store does wrong (short writes, a full disk, a kill between two calls), and every
// failure ending the program with its runtime error. What every store owes the text files is in
// tests/terminal/store_contract_test.cpp, run against each store.
#include "console/text_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <sstream>

#include "console/console.hpp"
#include "sim/append_entry.hpp"
#include "sim/append_oracle.hpp"
#include "sim/memory_store.hpp"
#include "sim/sim.hpp"

namespace console {
namespace {

using sim::run_on_sim;
using sim::Sim;
using sim::SimRun;

using namespace std::string_literals;

class TextFileTest : public ::testing::Test {
protected:
    void write_fixture(std::string bytes) { store.put("enkka.dat", std::move(bytes)); }
    std::string contents() const { return store.contents(); }
    // Runs a program on the sim with the fixture's files.
    SimRun run(const std::function<void(Console&)>& program) {
        Sim sim;
        return run_on_sim(sim, program, store);
    }

    sim::MemoryStore store;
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

// Whatever pieces the store's reads give: whole blocks, a byte at a time, or seven bytes, so that
// every line end and mark falls on the edge of a read somewhere.
TEST_P(ReadRules, ReadsAsTheDosRuntimeDid) {
    const auto& c = GetParam();
    for (const std::size_t piece :
         {std::numeric_limits<std::size_t>::max(), std::size_t{1}, std::size_t{7}}) {
        SCOPED_TRACE(piece);
        write_fixture(c.file);
        store.faults.read_piece = piece;
        TextFile file;
        file.open_read(store, "enkka.dat");
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const Read& r = c.reads[i];
            const std::string got = r.kind == Read::character
                                        ? std::string(1, static_cast<char>(file.read_char()))
                                        : file.read_line(r.max);
            EXPECT_EQ(got, r.expected) << "read " << i;
        }
        file.close();
    }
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

using sim::append_entry;

// Better: A crash's NUL bytes at the end are taken away at the next append.
// What a crash in the middle of an append "B Painolla 250" can leave on the disk (a prefix of the
// write, the size grown without the bytes, which the file system fills with NULs, after a mark or
// not), what the next game's list shows (rows 2 to 4, a NUL as a blank), and what the next
// append "C Painolla 260" leaves. No entry is lost or glued to another; junk at the end goes.
TEST_F(TextFileTest, EveryCrashStateOfAnAppendShowsAndIsMendedAsTheTableSays) {
    const std::string list = "Enkkalista\r\nA Painolla 300\r\n";
    const std::string nuls(16, '\0');
    struct Case {
        const char* state;
        std::string left;  // on the disk after the crash
        std::array<std::string, 3> shown;
        std::string after;  // after the next append
    };
    // clang-format off
    const Case cases[] = {
        {"nothing written",          list,                                  {"A Painolla 300", "", ""},              list + "C Painolla 260\r\n"},
        {"the size, not the bytes",  list + nuls,                           {"A Painolla 300", nuls, ""},            list + "C Painolla 260\r\n"},
        {"a mark, then the size",    list + "\x1A" + nuls,                  {"A Painolla 300", "", ""},              list + "C Painolla 260\r\n"},
        {"half the name",            list + "B Pai",                        {"A Painolla 300", "B Pai", ""},         list + "B Pai\r\nC Painolla 260\r\n"},
        {"all but the weight",       list + "B Painolla 2",                 {"A Painolla 300", "B Painolla 2", ""},  list + "C Painolla 260\r\n"},
        {"half the entry, NULs",     list + "B Painolla " + nuls,           {"A Painolla 300", "B Painolla " + nuls, ""}, list + "C Painolla 260\r\n"},
        {"all but the line end",     list + "B Painolla 250",               {"A Painolla 300", "B Painolla 250", ""}, list + "B Painolla 250\r\nC Painolla 260\r\n"},
        {"all but the LF",           list + "B Painolla 250\r",             {"A Painolla 300", "B Painolla 250", ""}, list + "B Painolla 250\rC Painolla 260\r\n"},
        {"the whole entry",          list + "B Painolla 250\r\n",           {"A Painolla 300", "B Painolla 250", ""}, list + "B Painolla 250\r\nC Painolla 260\r\n"},
        {"whole, then the size",     list + "B Painolla 250\r\n" + nuls,    {"A Painolla 300", "B Painolla 250", nuls}, list + "B Painolla 250\r\nC Painolla 260\r\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        write_fixture(c.left);
        TextFile shown;
        shown.open_read(store, "enkka.dat");
        shown.read_char();
        shown.read_line(0);
        for (const std::string& row : c.shown) {
            EXPECT_EQ(shown.read_line(255), row);
        }
        shown.close();
        EXPECT_EQ(run([](Console& con) { append_entry(con, "C", 260); }).status, 0);
        EXPECT_EQ(contents(), c.after);
    }
}

TEST_F(TextFileTest, AnAppendNeverClosedLeavesTheFileAsItWas) {
    const std::string before = "head\r\n\x1A\0"s;
    write_fixture(before);
    {
        TextFile file;
        file.open_append(store, "enkka.dat");
        file.write(std::string(300, 'w'));
        EXPECT_EQ(contents(), before);  // the entry waits for the close, whole
    }  // ended by an exception, say: never closed
    EXPECT_EQ(contents(), before);
}

// A file that cannot be cut (one that takes appends only): a mark cannot be written over there,
// and the entry goes after it, on a line of its own.
TEST_F(TextFileTest, AFileThatCannotBeCutKeepsTheEntryAfterAllItHolds) {
    const std::string head = "Enkkalista\r\nA Painolla 300\r\n";
    for (const std::string& before : {head, head + "\x1A", head + "Pekka Painolla 2"}) {
        SCOPED_TRACE(testing::PrintToString(before));
        write_fixture(before);
        store.file("enkka.dat").append_only = true;
        const auto result = run([](Console& con) { append_entry(con, "Kept"_cp, 250); });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(contents(), before + (before == head ? "" : "\r\n") + "Kept Painolla 250\r\n");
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

// An append holds the file's lock from its open to its end, in good order or not; a second append
// waits for it as long as its wait goes on, and without a wait is refused at once.
TEST_F(TextFileTest, AnAppendHoldsTheLockUntilItEndsAndAWaitForItEndsOnlyWhenAsked) {
    write_fixture("head\r\n");
    for (const bool closed : {true, false}) {
        TextFile file;
        file.open_append(store, "enkka.dat");
        EXPECT_TRUE(store.file("enkka.dat").locked);
        if (closed) {
            file.close();
        } else {
            file = TextFile();  // given up, as an exception ending the game gives it up
        }
        EXPECT_FALSE(store.file("enkka.dat").locked);
    }
    store.file("enkka.dat").locked = true;  // another game's append, stuck
    struct Ended {};
    TextFile file;
    EXPECT_THROW(file.open_append(store, "enkka.dat", {}, [] { throw Ended{}; }), Ended);
    EXPECT_EQ(file.state(), TextFile::State::closed);
    EXPECT_THROW(
        try { file.open_append(store, "enkka.dat"); } catch (const console::FileError& e) {
            EXPECT_EQ(e.code, 5);
            throw;
        },
        console::FileError)
        << "nobody to wait";
    EXPECT_EQ(contents(), "head\r\n");
    store.file("enkka.dat").lets_go_after = 3;
    int waits = 0;
    file.open_append(store, "enkka.dat", {}, [&] { ++waits; });
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(file.state(), TextFile::State::writing);
}

// A failure reported on the screen and as the exit status.
void expect_runtime_error(const SimRun& run, int code, const std::string& report) {
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, code);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, report.size()), report);
    EXPECT_EQ(run.screen.cursor_row(), 2) << "the report ends with a line end";
}

// A folder, FIFO or device by that name is refused, for reading and appending, before a byte is
// read or written; a read-only file only for appending.
TEST_F(TextFileTest, AnythingButAWritableRegularFileIsRuntimeError5ForAppend) {
    for (const bool regular : {false, true}) {
        for (const bool append : {false, true}) {
            SCOPED_TRACE(std::string(regular ? "read-only" : "no regular file") +
                         (append ? " append" : " read"));
            write_fixture("abc\r\n");
            store.file("enkka.dat").regular = regular;
            store.file("enkka.dat").read_only = true;
            const auto result = run([&](Console& con) {
                TextFile file = append ? con.open_append("enkka.dat") : con.open_read("enkka.dat");
                con.exit_program(con.read_char(file));
            });
            if (regular && !append) {
                EXPECT_EQ(result.status, 'a');
            } else {
                expect_runtime_error(result, 5,
                                     append ? "Runtime error 005 at open_append(enkka.dat)."
                                            : "Runtime error 005 at open_read(enkka.dat).");
            }
            EXPECT_EQ(contents(), "abc\r\n");
        }
    }
}

// Everything that can go wrong under an append, each while the entry is written in one piece and a
// byte at a time: the report names it with its code at the close, the file is put back byte for
// byte as it was, and the next game appends as if nothing had happened.
TEST_F(TextFileTest, AFailedAppendIsItsRuntimeErrorAndLeavesTheFileByteForByteAsItWas) {
    struct Case {
        const char* name;
        std::string before;
        std::string entry;
        void (*faults)(sim::StoreFaults&);
        int code;
    };
    const std::string list = "Enkkalista\r\nA Painolla 300\r\n";
    const Case cases[] = {
        {"a full disk after 5 bytes", list, "Fullness", [](auto& f) { f.room = 5; }, 101},
        {"a full disk, no room at all", list, "Fullness", [](auto& f) { f.room = 0; }, 101},
        {"a full disk over a trailing mark", list + "\x1A", "Fullness", [](auto& f) { f.room = 5; }, 101},
        {"a full disk over padding", list + "\x1A\0\0\0\0\0\0\0"s, "Fullness", [](auto& f) { f.room = 0; },
         101},
        {"a full disk in a long entry", list + "\x1A", std::string(200, 'x'), [](auto& f) { f.room = 150; },
         101},
        {"over half an entry", list + "Pekka Painolla 2", "Fullness", [](auto& f) { f.room = 3; }, 101},
        {"the disk refuses it at the sync", list + "\x1A", "Refused", [](auto& f) { f.refuse_sync = true; },
         101},
        {"the end of the file cannot be read", list + "\x1A", "Unread", [](auto& f) { f.fail_reads = true; },
         100},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::numeric_limits<std::size_t>::max(), std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", a byte a write" : ""));
            write_fixture(c.before);
            store.faults = {};
            c.faults(store.faults);
            store.faults.write_piece = piece;
            const auto result = run([&](Console& con) { append_entry(con, c.entry, 281); });
            std::ostringstream report;
            report << "Runtime error " << c.code << " at close_file(enkka.dat).";
            expect_runtime_error(result, c.code, report.str());
            EXPECT_EQ(contents(), c.before);
            EXPECT_FALSE(store.file("enkka.dat").locked);
            store.faults = {};
            const auto next = run([](Console& con) { append_entry(con, "Next"_cp, 281); });
            EXPECT_EQ(next.status, 0);
            EXPECT_EQ(contents(), sim::kept_by_append(c.before) + "Next Painolla 281\r\n");
        }
    }
}

// A request to end the program (a signal) that comes at any moment of an append ends it there and
// puts the file back whole: the putting back is not itself stopped halfway, even by signals that
// interrupt its writes.
TEST_F(TextFileTest, AnAppendAskedToEndAtAnyMomentLeavesTheFileAsItWas) {
    const std::string before = "Enkkalista\r\nA Painolla 300\r\n\x1A";
    struct Ended {};
    for (int asks = 0;; ++asks) {
        SCOPED_TRACE(asks);
        write_fixture(before);
        store.faults.write_piece = 1;
        store.faults.interrupt = true;
        int asked = 0;
        const auto stop = [&] {
            if (asked++ >= asks) {  // once asked to end, the program is asked at every check
                throw Ended{};
            }
        };
        TextFile file;
        try {
            file.open_append(store, "enkka.dat", stop);
            file.write("Pekka Painolla 250\r\n");
            file.close();
        } catch (const Ended&) {
            EXPECT_EQ(contents(), before);
            EXPECT_EQ(file.state(), TextFile::State::closed);
            continue;
        }
        EXPECT_EQ(contents(), "Enkkalista\r\nA Painolla 300\r\nPekka Painolla 250\r\n");
        EXPECT_EQ(asks, 1 + 2 * 20) << "asked by the read of the end, and before and in each write of a byte";
        break;
    }
}

// A game killed between any two calls of its store (the store takes a byte a write, so the entry
// can be cut anywhere) loses no line that the file had, and the next game's entry stands on a line
// of its own: half an entry of the game's shape is taken away, any other cut line is ended.
TEST(TextFileKill, AKillBetweenAnyTwoCallsLosesNoOldLineAndTheNextEntryStandsAlone) {
    const std::string text = "Enkkalista\r\nA Painolla 300\r\n";
    const std::string entry = "Pekka Painolla 250\r\n";
    int kills = 0;
    for (int at = 0;; ++at) {
        SCOPED_TRACE(at);
        sim::MemoryStore store;  // one game, killed at its call `at`
        store.put("enkka.dat", text + "\x1A");
        store.faults.write_piece = 1;
        store.faults.kill_at = at;
        Sim sim;
        try {
            run_on_sim(sim, [&](Console& con) { append_entry(con, "Pekka"_cp, 250); }, store);
        } catch (const sim::Killed&) {
            ++kills;
            const std::string left = store.contents();
            ASSERT_TRUE(left.starts_with(text)) << testing::PrintToString(left);
            const std::string rest = left.substr(text.size());
            EXPECT_TRUE(rest == "\x1A" || entry.starts_with(rest)) << testing::PrintToString(rest);
            sim::MemoryStore after;  // the next game, on the file as the kill left it
            after.put("enkka.dat", left);
            Sim next;
            const auto result =
                run_on_sim(next, [](Console& con) { append_entry(con, "Next"_cp, 281); }, after);
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(after.contents(), sim::kept_by_append(left) + "Next Painolla 281\r\n");
            EXPECT_TRUE(after.contents().starts_with(text));
            continue;
        }
        EXPECT_EQ(store.contents(), text + entry) << "a kill after the last call changes nothing";
        break;
    }
    EXPECT_GT(kills, static_cast<int>(entry.size()));
}

// A close that reports a failure (the browser's storage refused the file) comes after the entry is
// written: the report, and the file closed and unlocked all the same.
TEST_F(TextFileTest, ACloseThatFailsIsRuntimeError101AndStillCloses) {
    write_fixture("E\r\n");
    store.faults.refuse_close = true;
    const auto result = run([](Console& con) { append_entry(con, "Oma"_cp, 250); });
    expect_runtime_error(result, 101, "Runtime error 101 at close_file(enkka.dat).");
    EXPECT_FALSE(store.file("enkka.dat").locked);
}

TEST_F(TextFileTest, AFailedReadIsRuntimeError100) {
    write_fixture("abc\r\n");
    store.faults.fail_reads = true;
    const auto result = run([](Console& con) {
        TextFile file = con.open_read("enkka.dat");
        con.read_line(file, 255);
    });
    expect_runtime_error(result, 100, "Runtime error 100 at read_line(enkka.dat).");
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
