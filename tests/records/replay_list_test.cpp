// The records of the catalog replayed as the editions replay them, over a scratch of the list, on
// a list of a million entries: each ends as it did, its entry after the last of them, and the
// list is never written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "console/cp437.hpp"
#include "console/game_record.hpp"
#include "console/scratch_store.hpp"
#include "core/game.hpp"
#include "sim/sim.hpp"

// Named: the unity build puts this file beside the catalog's, which has helpers of these names.
namespace long_list {
namespace {

const std::filesystem::path records = PALLEROKAMU_RECORDS;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The shipped list and then a million entries more: 20 MB, past the 16 MiB that a text is read to.
std::string long_list() {
    std::string list = file_text(PALLEROKAMU_LIST);
    for (int i = 0; i < 1'000'000; ++i) {
        list += "Kalle Painolla 301\r\n";
    }
    return list;
}

TEST(ReplayOnALongList, EveryRecordEndsAsItDidAndItsEntryGoesToTheScratch) {
    const std::string list = long_list();
    for (const char* name : {"thirst", "thirty_menus", "want_of_meat", "page_chicken_and_ctrl_c"}) {
        SCOPED_TRACE(name);
        const auto parsed = console::parse_record(file_text(records / (std::string(name) + ".record")));
        ASSERT_TRUE(std::holds_alternative<console::GameRecord>(parsed));
        const auto& record = std::get<console::GameRecord>(parsed);
        sim::Sim sim;
        sim.files().put("enkka.dat", list);
        console::ScratchStore scratch(sim.files());
        const sim::SimRun run = sim::replay_on_sim(sim, record, core::run_game, scratch);
        EXPECT_EQ(run.status, record.status);
        EXPECT_TRUE(sim.files().contents() == list) << "the list was written";
        // What the game added, as the catalog keeps it: one line in UTF-8, or nothing.
        const std::unique_ptr<console::StoredFile> seen =
            scratch.open("enkka.dat", console::FileStore::Access::read, {});
        std::string added(static_cast<std::size_t>(seen->size()) - list.size(), '\0');
        ASSERT_EQ(seen->read_at(static_cast<std::int64_t>(list.size()), added, {}),
                  static_cast<std::int64_t>(added.size()));
        const bool line = added.ends_with("\r\n");
        const std::string text =
            console::to_utf8(std::string_view(added).substr(0, added.size() - (line ? 2 : 0)));
        EXPECT_EQ(text + (line ? "\n" : ""), file_text(records / (std::string(name) + ".entry.txt")));
    }
}

}  // namespace
}  // namespace long_list
