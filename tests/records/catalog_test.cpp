// Every record of the catalog replayed on the sim: the screens in order, the tones and the list
// entry, against the files beside it; and games played on the sim give records that replay them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog_files.hpp"
#include "console/game_record.hpp"
#include "core/game.hpp"
#include "sim/golden_file.hpp"
#include "sim/pictures.hpp"
#include "sim/sim.hpp"

namespace {

using catalog::file_text;
using catalog::Replayed;
using catalog::replayed;
using catalog::screens_file;
using catalog::tones_file;
const std::filesystem::path& records = catalog::folder;

console::GameRecord parsed(const std::string& text) {
    auto result = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&result)) {
        ADD_FAILURE() << error->message();
        return {};
    }
    return std::get<console::GameRecord>(result);
}

// A record as a game of an older format would have kept it.
console::GameRecord in_format(console::GameRecord record, int format) {
    if (format < 2) {
        record.date.reset();
        record.readings.clear();
        record.checkpoints.clear();
    }
    record.format = format;
    return record;
}

std::vector<std::filesystem::path> catalog() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(records)) {
        if (entry.path().extension() == ".record") {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(Catalog, EveryRecordReplaysToItsScreensItsTonesAndItsListEntry) {
    const auto paths = catalog();
    ASSERT_GE(paths.size(), 3U);
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        const console::GameRecord record = parsed(file_text(path));
        const Replayed game = replayed(record);
        ASSERT_EQ(game.run.status, record.status) << "the game ends as it did";
        EXPECT_FALSE(game.run.parting) << game.run.parting->line();
        // The record the replay makes names the game that replayed it, whichever made the file.
        console::GameRecord expected = record;
        expected.version = console::game_version();
        EXPECT_EQ(in_format(game.run.record, record.format), expected)
            << "the replay takes every key at its moment and passes every checkpoint";
        const std::string name = path.stem().string();
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".screens.txt", screens_file(game.snapshots)));
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".tones.txt", tones_file(game.tones)));
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".entry.txt", game.entry));
    }
}

TEST(Catalog, AThirtyMenuGameIsAFewKilobytesWithItsCheckpoints) {
    const std::string text = file_text(records / "thirty_menus.record");
    EXPECT_LT(text.size(), 3000U);
    const console::GameRecord record = parsed(text);
    EXPECT_GT(record.end_ms, 30 * 13000);
    EXPECT_GE(record.checkpoints.size(), 60U);
}

// A record of format 1, written when the game's own clock seeded every draw, replays to the pictures,
// tones and entry beside it: those it showed when it was made, for as long as the game is the same
// (the catalog command writes what it shows after a change; nothing in it can tell).
TEST(Catalog, ARecordOfFormatOneReplaysAsBefore) {
    const std::filesystem::path old = records / "format_1";
    const console::GameRecord record = parsed(file_text(old / "thirty_menus.record"));
    ASSERT_EQ(record.format, 1);
    const Replayed game = replayed(record);
    EXPECT_EQ(game.run.status, 0);
    EXPECT_TRUE(sim::same_as_golden_file(old, "thirty_menus.screens.txt", screens_file(game.snapshots)));
    EXPECT_TRUE(sim::same_as_golden_file(old, "thirty_menus.tones.txt", tones_file(game.tones)));
    EXPECT_TRUE(sim::same_as_golden_file(old, "thirty_menus.entry.txt", game.entry));
}

// Each script of the catalog plays on the sim to the record beside it: the catalog can be made
// again by one command (remake_catalog), and a change that moves a record shows here first.
TEST(Catalog, EveryScriptPlaysToItsRecord) {
    int scripts = 0;
    for (const auto& path : catalog()) {
        SCOPED_TRACE(path.filename().string());
        const auto script =
            catalog::parse_script(file_text(std::filesystem::path(path).replace_extension(".script")));
        ASSERT_TRUE(std::holds_alternative<catalog::Script>(script)) << std::get<std::string>(script);
        EXPECT_EQ(catalog::record_of(std::get<catalog::Script>(script)), parsed(file_text(path)))
            << "cmake --build BUILD --target catalog makes it again";
        ++scripts;
    }
    EXPECT_GE(scripts, 5);
}

struct BadScript {
    const char* text;
    const char* says;

    friend void PrintTo(const BadScript& bad, std::ostream* out) { *out << bad.says; }
};

TEST(Catalog, AScriptThatIsNotOneSaysItsLine) {
    for (const BadScript& bad : {
             BadScript{"5410 x\n", "line 1: a script begins with \"start\""},
             BadScript{"# a game\nstart 25:00:00.00\n", "line 2: a script begins with \"start\""},
             BadScript{"start 10:00:00.00\n5410 \x01\nuntil 10\n", "line 2: a key line"},
             BadScript{"start 10:00:00.00\nbreak soon\n", "line 2: \"break\" is followed by"},
             BadScript{"start 10:00:00.00\n5410 x\n", "the script ends with \"until\""},
         }) {
        const auto script = catalog::parse_script(bad.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(script)) << bad.text;
        EXPECT_TRUE(std::get<std::string>(script).starts_with(bad.says)) << std::get<std::string>(script);
    }
}

// Games played on the sim with keys at awkward moments: typed during pauses, before a look that
// finds none at the same moment, a millisecond or two after a pause, Ctrl-Break in a scene, an
// arrow in the menu.
struct Played {
    const char* what;
    std::vector<std::pair<sim::SimMs, std::string>> keys;
    std::optional<sim::SimMs> ctrl_break;

    friend void PrintTo(const Played& played, std::ostream* out) { *out << played.what; }
};

class RecordOfAGame : public ::testing::TestWithParam<Played> {};

TEST_P(RecordOfAGame, ReplaysToTheSamePicturesTonesAndRecord) {
    sim::Sim played(sim::SimOptions{.start = {7, 5, 30, 41}, .time_limit_ms = 400'000});
    played.keep_pictures();
    for (const auto& [at, keys] : GetParam().keys) {
        played.keys_at(at, keys);
    }
    if (GetParam().ctrl_break) {
        played.break_at(*GetParam().ctrl_break);
    }
    played.files().put("enkka.dat", catalog::shipped_list());
    const sim::SimRun run = sim::run_on_sim(played, core::run_game);
    const console::GameRecord record = parsed(console::record_text(run.record));
    ASSERT_EQ(record, run.record) << "the text gives the record back";

    const Replayed game = replayed(record);
    EXPECT_EQ(game.run.status, run.status.value_or(0));
    EXPECT_EQ(game.run.record, record);
    ASSERT_EQ(game.snapshots.size(), played.snapshots().size());
    for (std::size_t i = 0; i < game.snapshots.size(); ++i) {
        ASSERT_EQ(game.snapshots[i].at_ms, played.snapshots()[i].at_ms) << "picture " << i;
        ASSERT_EQ(game.snapshots[i].screen, played.snapshots()[i].screen)
            << "picture " << i << ":\n"
            << sim::text_picture(game.snapshots[i].screen) << "\nwas\n"
            << sim::text_picture(played.snapshots()[i].screen);
    }
    EXPECT_EQ(game.tones, played.tones());
}

INSTANTIATE_TEST_SUITE_P(
    Games, RecordOfAGame,
    ::testing::Values(
        Played{"keys_in_pauses",
               {{0, "\r"}, {100, "x"}, {19'003, "2"}, {21'000, "x"}, {45'000, "1"}, {47'000, "y"}},
               {}},
        Played{"ctrl_break_in_a_scene", {{3000, "\r"}, {6000, "x"}}, 25'001},
        Played{
            "keys_a_moment_after_a_pause", {{0, "x"}, {17'712, "\r"}, {17'713, "k"}, {27'714, "5"}}, 40'711},
        Played{"an_arrow_and_a_wrong_key_in_the_menu",
               {{0, "\rx"}, {18'000, std::string("\0H", 2)}, {40'000, "q3"}, {60'000, "z"}},
               {}}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// A machine whose every wake-up is late and whose drawing takes time, as a real one's: its clock,
// which the draws read, runs ahead of the game's, and its record, which keeps what the clock said,
// still gives every picture again in the same order.
TEST(RecordOfARealMachine, ReplaysToTheSamePicturesThoughItsClockRanAhead) {
    sim::Sim played(sim::SimOptions{.start = {21, 10, 0, 0},
                                    .time_limit_ms = 300'000,
                                    .wake_delay_ns = 3'000'000,
                                    .drawing_ns = 400'000});
    played.keep_pictures();
    played.keys_at(0, "\rx")
        .keys_at(20'000, "3")
        .keys_at(40'000, "4")
        .keys_at(60'000, "1")
        .keys_at(80'000, "x");
    played.files().put("enkka.dat", catalog::shipped_list());
    console::Console con(played, played, played, played.files());
    EXPECT_THROW(core::run_game(con), sim::SimTimeLimit)
        << "the game waits at its list until the sim's day ends";
    const console::GameRecord record = con.record(0);
    ASSERT_GT(played.now_ms() - record.end_ms, 1000) << "the machine's clock ran ahead of the game's";
    ASSERT_FALSE(record.readings.empty()) << "the draws read the machine's clock";

    const Replayed game = replayed(record);
    std::vector<std::vector<std::string>> want;
    std::vector<std::vector<std::string>> got;
    const auto rows = [](const console::Screen& screen) {
        std::vector<std::string> text;
        text.reserve(console::screen_rows);
        for (int row = 1; row <= console::screen_rows; ++row) {
            text.push_back(sim::row_text(screen, row));
        }
        return text;
    };
    want.reserve(played.snapshots().size());
    got.reserve(game.snapshots.size());
    for (const sim::Snapshot& shot : played.snapshots()) {
        want.push_back(rows(shot.screen));
    }
    for (const sim::Snapshot& shot : game.snapshots) {
        got.push_back(rows(shot.screen));
    }
    EXPECT_EQ(got, want);
}

}  // namespace
