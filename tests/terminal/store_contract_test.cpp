// What every store of the game's files owes the text files above it, run against each store: the
// sim's in memory and the POSIX store on a real disk. Append over a trailing end-of-text mark
// within the last 128 bytes, half an entry taken away, an entry at the end as the file is at the
// close, reads that end where the file ended at the open, a missing file never created. What one
// store alone shows (its faults on demand, the system's answers) stays in that store's own tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>

#include "console/console.hpp"
#include "console/text_file.hpp"
#include "sim/append_entry.hpp"
#include "sim/append_oracle.hpp"
#include "sim/memory_store.hpp"
#include "sim/sim.hpp"
#include "temp_folder.hpp"
#include "terminal/files/posix_store.hpp"

namespace terminal {
namespace {

using console::Console;
using console::operator""_cp;
using console::TextFile;
using sim::append_entry;
using namespace std::string_literals;

// The high-score file in the sim's store, and changed behind the game's back as another program
// would change it.
struct InMemory {
    void put(const std::string& bytes) { store.put("enkka.dat", bytes); }
    bool has() const { return store.has("enkka.dat"); }
    std::string contents() const { return store.contents(); }
    void add_behind(const std::string& bytes) { store.file("enkka.dat").bytes += bytes; }
    void cut_behind(std::size_t size) { store.file("enkka.dat").bytes.resize(size); }

    sim::MemoryStore store;
};

// The same in a fresh folder on the disk.
struct OnDisk {
    void put(const std::string& bytes) { folder.write(bytes); }
    bool has() const { return std::filesystem::exists(folder.high_scores()); }
    std::string contents() const { return folder.read(); }
    void add_behind(const std::string& bytes) {
        std::ofstream(folder.high_scores(), std::ios::binary | std::ios::app) << bytes;
    }
    void cut_behind(std::size_t size) { std::filesystem::resize_file(folder.high_scores(), size); }

    TempFolder folder;
    PosixStore store{folder.path()};
};

template <typename Files>
class StoreContract : public ::testing::Test {
protected:
    // Runs a program on the sim with its files in this store.
    sim::SimRun run(const std::function<void(Console&)>& program) {
        sim::Sim sim;
        return sim::run_on_sim(sim, program, files.store);
    }

    Files files;
};

using Stores = ::testing::Types<InMemory, OnDisk>;
class StoreName {
public:
    template <typename T>
    static std::string GetName(int /*index*/) {
        return std::is_same_v<T, InMemory> ? "InMemory" : "OnDisk";
    }
};
TYPED_TEST_SUITE(StoreContract, Stores, StoreName);

TYPED_TEST(StoreContract, AppendWritesOverATrailingEndOfTextMarkAndKeepsEverythingElse) {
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
        // A run of NUL bytes at the end is a crash's leftover, padding too, with a mark or without.
        {"abc\0\0\x1A"s, "abc\r\nxy"s},
        {"abc\0\0"s, "abc\r\nxy"s},
        {"abc\r\n\0\0\0"s, "abc\r\nxy"s},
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
        this->files.put(c.before);
        TextFile file;
        file.open_append(this->files.store, "enkka.dat");
        file.write("xy");
        file.close();
        EXPECT_EQ(this->files.contents(), c.after) << "from " << ::testing::PrintToString(c.before);
    }
}

// The window is the last 128 bytes exactly: a mark that is the 128th byte from the end is taken
// away with the padding after it, one byte further back it is out of reach and stays.
TYPED_TEST(StoreContract, TheAppendCutReachesExactly128BytesBack) {
    const std::string lines = "Enkkalista\r\nA Painolla 300\r\n";
    for (const int from_end : {127, 128, 129}) {
        SCOPED_TRACE(from_end);
        const std::string padded = lines + '\x1A' + std::string(static_cast<std::size_t>(from_end - 1), '\0');
        this->files.put(padded);
        const auto result = this->run([](Console& con) {
            TextFile file = con.open_append("enkka.dat");
            con.write_text(file, "B Painolla 201"_cp);
            con.write_line(file);
            con.close_file(file);
            con.exit_program(0);
        });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(this->files.contents(), (from_end <= 128 ? lines : padded + "\r\n") + "B Painolla 201\r\n");
    }
}

TYPED_TEST(StoreContract, AnEntryShorterThanThePaddingItWritesOverEndsTheFile) {
    this->files.put("abc\r\n" + std::string(40, '\x1A'));
    TextFile file;
    file.open_append(this->files.store, "enkka.dat");
    file.write("xy\r\n");
    file.close();
    EXPECT_EQ(this->files.contents(), "abc\r\nxy\r\n");
}

// A game killed while its entry was being written (a file system that takes a byte a write) left
// half an entry; the next append puts its own entry on a line of its own. Half an entry of the
// game's shape goes; a line that may be the player's own is kept and ended.
TYPED_TEST(StoreContract, AHalfEntryIsTakenAwayAndALastLineWithoutItsEndIsEnded) {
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
        this->files.put(c.before);
        const auto result = this->run([](Console& con) { append_entry(con, "New"_cp, 250); });
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(this->files.contents(), c.kept + "New Painolla 250\r\n");
        EXPECT_EQ(sim::kept_by_append(c.before), c.kept);  // the soak and the fuzz target say the same
    }
}

// Another program that appends or cuts the file without the lock while the game has it open: the
// entry goes at the end as it is at the close, over nothing and past nothing.
TYPED_TEST(StoreContract, TheEntryGoesAtTheEndAsItIsWhenItIsWritten) {
    const std::string head = "Enkkalista\r\n";
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "grown");
        this->files.put(head);
        TextFile file;
        file.open_append(this->files.store, "enkka.dat");
        file.write("Game Painolla 250\r\n");
        if (cut) {
            this->files.cut_behind(4);
        } else {
            this->files.add_behind("Other Painolla 300\r\n");
        }
        file.close();
        EXPECT_EQ(this->files.contents(), cut ? "Enkk\r\nGame Painolla 250\r\n"
                                              : head + "Other Painolla 300\r\nGame Painolla 250\r\n");
    }
}

TYPED_TEST(StoreContract, AReadEndsWhereTheFileEndedAtTheOpen) {
    this->files.put("one\r\ntwo");
    TextFile file;
    file.open_read(this->files.store, "enkka.dat");
    this->files.add_behind(std::string(1000, 'g') + "\r\nthree\r\n");
    EXPECT_EQ(file.read_line(255), "one");
    EXPECT_EQ(file.read_line(255), "two");
    EXPECT_EQ(file.read_line(255), "");
    EXPECT_EQ(file.read_char(), 26);
}

TYPED_TEST(StoreContract, OpeningAMissingFileIsRuntimeError2AndCreatesNothing) {
    for (const bool append : {false, true}) {
        const auto result = this->run([&](Console& con) {
            if (append) {
                con.open_append("enkka.dat");
            } else {
                con.open_read("enkka.dat");
            }
        });
        ASSERT_TRUE(result.status.has_value());
        EXPECT_EQ(*result.status, 2);
        const std::string report = append ? "Runtime error 002 at open_append(enkka.dat)."
                                          : "Runtime error 002 at open_read(enkka.dat).";
        EXPECT_EQ(result.screen.row_utf8(1).substr(0, report.size()), report);
    }
    EXPECT_FALSE(this->files.has()) << "the file is never created";
}

}  // namespace
}  // namespace terminal
