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

#include "console/game_record.hpp"
#include "console/game_time_clock.hpp"
#include "core/game.hpp"
#include "sim/golden_file.hpp"
#include "sim/pictures.hpp"
#include "sim/sim.hpp"

namespace {

const std::filesystem::path records = PALLEROKAMU_RECORDS;

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

console::GameRecord parsed(const std::string& text) {
    auto result = console::parse_record(text);
    if (const auto* error = std::get_if<console::RecordError>(&result)) {
        ADD_FAILURE() << error->message();
        return {};
    }
    return std::get<console::GameRecord>(result);
}

// The colours and blink of every cell, in one number: the rows of text show the characters.
std::uint64_t colour_digest(const console::Screen& screen) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= screen.columns(); ++column) {
            hash = (hash ^ screen.cell(column, row).attribute) * 1099511628211ULL;
        }
    }
    return hash;
}

// Each picture the game showed: when, its mode, cursor and colours, then its 25 rows; a picture
// shown before is named by the moment it was first shown.
std::string screens_file(const std::vector<sim::Snapshot>& snapshots) {
    std::string out;
    std::map<std::string, sim::SimMs> seen;
    for (const sim::Snapshot& shot : snapshots) {
        std::ostringstream head;
        head << shot.screen.columns() << " columns, cursor " << shot.screen.cursor_column() << ","
             << shot.screen.cursor_row() << ", colours " << std::hex << colour_digest(shot.screen);
        std::string rows;
        for (int row = 1; row <= console::screen_rows; ++row) {
            rows += sim::row_text(shot.screen, row) + "\n";
        }
        const auto [first, is_new] = seen.emplace(head.str() + "\n" + rows, shot.at_ms);
        out += "@ " + std::to_string(shot.at_ms) + " ms: ";
        out += is_new ? head.str() + "\n" + rows : "as at " + std::to_string(first->second) + " ms\n";
    }
    return out;
}

std::string tones_file(const std::vector<sim::ToneChange>& tones) {
    std::string out;
    for (const sim::ToneChange& tone : tones) {
        out += std::to_string(tone.at_ms) + " " + std::to_string(tone.hz) + "\n";
    }
    return out;
}

struct Replayed {
    sim::SimRun run;
    std::vector<sim::Snapshot> snapshots;
    std::vector<sim::ToneChange> tones;
    std::string entry;  // what the game added to the list, as UTF-8
};

Replayed replayed(const console::GameRecord& record) {
    sim::Sim sim;
    sim.keep_pictures();
    const std::string list = file_text(PALLEROKAMU_LIST);
    sim.files().put("enkka.dat", list);
    Replayed out{sim::replay_on_sim(sim, record, core::run_game), sim.snapshots(), sim.tones(), ""};
    // Line by line, each line's CP437 text as its glyphs.
    std::string_view added = std::string_view(sim.files().contents()).substr(list.size());
    for (std::size_t end = 0; (end = added.find("\r\n")) != std::string_view::npos;
         added.remove_prefix(end + 2)) {
        out.entry += console::to_utf8(added.substr(0, end)) + "\n";
    }
    out.entry += console::to_utf8(added);
    return out;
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
        // The record the replay makes names the game that replayed it, whichever made the file.
        console::GameRecord expected = record;
        expected.version = console::game_version();
        EXPECT_EQ(game.run.record, expected) << "the replay takes every key at its moment";
        const std::string name = path.stem().string();
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".screens.txt", screens_file(game.snapshots)));
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".tones.txt", tones_file(game.tones)));
        EXPECT_TRUE(sim::same_as_golden_file(records, name + ".entry.txt", game.entry));
    }
}

TEST(Catalog, AThirtyMenuGameIsAFewHundredBytes) {
    const std::string text = file_text(records / "thirty_menus.record");
    EXPECT_LT(text.size(), 1000U);
    EXPECT_EQ(parsed(text).end_ms > 30 * 13000, true);
}

// Games played on the sim with keys at awkward moments: typed during pauses, before a look that
// finds none at the same moment, a millisecond or two after a pause, Ctrl-Break in a scene, an
// arrow in the menu.
struct Played {
    const char* what;
    std::vector<std::pair<sim::SimMs, std::string>> keys;
    std::optional<sim::SimMs> ctrl_break;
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
    played.files().put("enkka.dat", file_text(PALLEROKAMU_LIST));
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

// A machine whose every wake-up is late and whose drawing takes time, as a real one's: the game's
// clock, which seeds the draws, runs behind the machine's, and its record still gives every
// picture again in the same order.
TEST(RecordOfARealMachine, ReplaysToTheSamePicturesThoughItsClockRanAhead) {
    sim::Sim played(
        sim::SimOptions{.start = {21, 10, 0, 0}, .time_limit_ms = 300'000, .wake_delay_ns = 3'000'000});
    played.keep_pictures();
    played.keys_at(0, "\rx")
        .keys_at(20'000, "3")
        .keys_at(40'000, "4")
        .keys_at(60'000, "1")
        .keys_at(80'000, "x");
    played.files().put("enkka.dat", file_text(PALLEROKAMU_LIST));
    console::GameTimeClock game_clock(played);
    console::Console con(played, played, game_clock, played.files());
    game_clock.follow(con);
    EXPECT_THROW(core::run_game(con), sim::SimTimeLimit)
        << "the game waits at its list until the sim's day ends";
    const console::GameRecord record = con.record(0);
    ASSERT_GT(played.now_ms() - record.end_ms, 1000) << "the machine's clock ran ahead of the game's";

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
