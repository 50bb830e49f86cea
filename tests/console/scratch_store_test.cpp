// The replay's store: the list read where it lies, to its end whatever its size, and the entry
// added beside it, never to it.
#include "console/scratch_store.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/text_file.hpp"
#include "sim/append_entry.hpp"
#include "sim/append_oracle.hpp"
#include "sim/memory_store.hpp"
#include "sim/sim.hpp"

namespace console {
namespace {

using namespace std::string_literals;

// The whole of a file as the store gives it, through the text reader's own open.
std::string read_whole(FileStore& store) {
    const std::unique_ptr<StoredFile> file = store.open("enkka.dat", FileStore::Access::read, {});
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
        const std::int64_t got =
            file->read_at(static_cast<std::int64_t>(done), std::span(bytes).subspan(done), {});
        if (got <= 0) {
            ADD_FAILURE() << "the read stopped at " << done;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

// One entry appended through the scratch, as a replayed game writes it.
sim::SimRun append_through(ScratchStore& scratch) {
    sim::Sim sim;
    return sim::run_on_sim(sim, [](Console& con) { sim::append_entry(con, "Ville", 250); }, scratch);
}

// Ends of a list that an append writes over or after, each as a real append keeps it; the list
// below stays byte for byte as it was.
TEST(ScratchStore, AnEntryGoesWhereARealAppendPutsItAndTheListBelowIsUntouched) {
    const std::string entries = "ENKKA\r\nKalle Painolla 301\r\n";
    for (const std::string& list : {entries, entries + "\x1a\x1a", entries + "Pekka Painolla 2"s,
                                    entries + "Liisa Painolla 200"s, entries + "\0\0\0"s, ""s}) {
        SCOPED_TRACE(::testing::PrintToString(list));
        sim::MemoryStore below;
        below.put("enkka.dat", list);
        ScratchStore scratch(below);
        EXPECT_EQ(append_through(scratch).status, 0);
        EXPECT_EQ(read_whole(scratch), sim::kept_by_append(list) + "Ville Painolla 250\r\n");
        EXPECT_EQ(below.contents(), list);
        // A second entry goes after the first, as in the game's list.
        EXPECT_EQ(append_through(scratch).status, 0);
        EXPECT_EQ(read_whole(scratch),
                  sim::kept_by_append(list) + "Ville Painolla 250\r\nVille Painolla 250\r\n");
    }
}

// A list far larger than any text the game reads (a million entries and more than the reader's
// 16 MiB): the scratch reads only what is asked of it, and the entry goes after its last byte.
TEST(ScratchStore, AListOfAnySizeIsReadWhereItLiesAndTheEntryGoesAfterIt) {
    std::string list = "ENKKA\r\n";
    while (list.size() <= static_cast<std::size_t>(longest_text) + 4'000'000) {
        list += "Kalle Painolla 301\r\n";
    }
    sim::MemoryStore below;
    below.put("enkka.dat", list);
    ScratchStore scratch(below);
    const int opened = below.calls();
    EXPECT_EQ(append_through(scratch).status, 0);
    // The open, its size, the tail the append looks at: a handful of calls, not a copy.
    EXPECT_LT(below.calls() - opened, 10);
    const std::unique_ptr<StoredFile> file = scratch.open("enkka.dat", FileStore::Access::read, {});
    const std::string entry = "Ville Painolla 250\r\n";
    ASSERT_EQ(file->size(), static_cast<std::int64_t>(list.size() + entry.size()));
    std::string end(40, '\0');
    ASSERT_EQ(file->read_at(file->size() - 40, end, {}), 40);
    EXPECT_EQ(end, list.substr(list.size() - 20) + entry);
    EXPECT_EQ(below.contents(), list);
}

// Another game adds to the list while the replay runs: the replay goes on with the list as it
// found it, and its entry after that.
TEST(ScratchStore, TheListIsReadAsItWasAtTheFirstOpen) {
    sim::MemoryStore below;
    below.put("enkka.dat", "ENKKA\r\nKalle Painolla 301\r\n");
    ScratchStore scratch(below);
    EXPECT_EQ(read_whole(scratch), "ENKKA\r\nKalle Painolla 301\r\n");
    below.file("enkka.dat").bytes += "Muu Painolla 999\r\n";
    EXPECT_EQ(append_through(scratch).status, 0);
    EXPECT_EQ(read_whole(scratch), "ENKKA\r\nKalle Painolla 301\r\nVille Painolla 250\r\n");
    EXPECT_EQ(below.contents(), "ENKKA\r\nKalle Painolla 301\r\nMuu Painolla 999\r\n");
}

// What the store below refuses is refused the same, and nothing is kept of it: a list that turns
// up later is read then.
TEST(ScratchStore, AFileTheStoreBelowRefusesIsItsRuntimeErrorAndIsTriedAgain) {
    sim::MemoryStore below;
    ScratchStore scratch(below);
    EXPECT_EQ(append_through(scratch).status, runtime_error_code::file_not_found);
    below.put("enkka.dat", "ENKKA\r\n").regular = false;
    EXPECT_EQ(append_through(scratch).status, runtime_error_code::access_denied);
    below.put("enkka.dat", "ENKKA\r\n");
    EXPECT_EQ(append_through(scratch).status, 0);
    EXPECT_EQ(read_whole(scratch), "ENKKA\r\nVille Painolla 250\r\n");
}

}  // namespace
}  // namespace console
