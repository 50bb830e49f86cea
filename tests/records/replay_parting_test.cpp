// A replay that knows when it is out of step: a record of this format played again on the sim
// agrees with the game to its end, and a record that the game does not follow (a changed weight,
// meal or entry, moments moved as by a changed pause, a draw read otherwise) stops at the first
// difference with one line; play_record gives a list what the replay found.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>

#include "catalog_files.hpp"
#include "console/console.hpp"
#include "console/game_record.hpp"
#include "core/game.hpp"
#include "sim/record_play.hpp"
#include "sim/sim.hpp"

namespace {

using console::Checkpoint;
using console::GameRecord;
using sim::RecordPlay;

using catalog::catalog_record;
const std::string& list = catalog::shipped_list();

// The thirty-menu game of the catalog, with its checkpoints.
const GameRecord& thirty_menus() {
    static const GameRecord record = catalog_record("thirty_menus");
    return record;
}

// The place of the nth checkpoint of a kind (from 1) among a record's checkpoints.
std::size_t index_of(const GameRecord& record, Checkpoint::Kind kind, int n) {
    for (std::size_t i = 0, seen = 0; i < record.checkpoints.size(); ++i) {
        if (record.checkpoints[i].kind == kind && ++seen == static_cast<std::size_t>(n)) {
            return i;
        }
    }
    throw std::out_of_range("too few checkpoints");
}
std::size_t index_of_turn(const GameRecord& record, int turn) {
    return index_of(record, Checkpoint::Kind::turn, turn);
}
std::size_t index_of_meal(const GameRecord& record, int meal) {
    return index_of(record, Checkpoint::Kind::meal, meal);
}

TEST(ReplayParting, ARecordOfThisFormatAgreesWithTheGameToItsEntry) {
    const GameRecord& record = thirty_menus();
    ASSERT_EQ(record.format, console::record_format);
    EXPECT_GE(record.checkpoints.size(), 60U) << "a turn and a meal for each of thirty menus";
    const RecordPlay play = sim::play_record(record, list, core::run_game);
    EXPECT_EQ(play.outcome, RecordPlay::Outcome::agreed);
    EXPECT_EQ(play.status, 0);
    EXPECT_FALSE(play.parting);
    ASSERT_TRUE(play.entry);
    EXPECT_EQ(console::to_utf8(play.entry->name), "Äijä Örmö");
    EXPECT_EQ(play.entry->weight, record.checkpoints.back().weight);
    EXPECT_GT(play.entry->weight, 200);
}

// The last turn of the thirty-menu game, and its entry's weight, as the record says them.
std::string at_the_last_turn() {
    const auto& passed = thirty_menus().checkpoints;
    const auto turns = std::count_if(passed.begin(), passed.end(), [](const Checkpoint& checkpoint) {
        return checkpoint.kind == Checkpoint::Kind::turn;
    });
    return "the record and the game part at turn " + std::to_string(turns) + ": ";
}
std::string entry_weight() { return std::to_string(thirty_menus().checkpoints.back().weight) + " kg"; }

// Each way a record can part from the game: what is changed in it, and the line the replay ends
// with.
struct Change {
    const char* what;
    std::function<void(GameRecord&)> change;
    std::string line;    // whole, or its beginning where it names a moment
    std::string also{};  // and what it says after that
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.what; }

class PartedRecord : public ::testing::TestWithParam<Change> {};

TEST_P(PartedRecord, StopsAtTheFirstDifferenceWithOneLine) {
    GameRecord record = thirty_menus();
    GetParam().change(record);
    const RecordPlay play = sim::play_record(record, list, core::run_game);
    EXPECT_EQ(play.outcome, RecordPlay::Outcome::parted);
    EXPECT_EQ(play.status, console::out_of_step_status);
    ASSERT_TRUE(play.parting);
    EXPECT_TRUE(play.parting->line().starts_with(GetParam().line)) << play.parting->line();
    EXPECT_NE(play.parting->line().find(GetParam().also), std::string::npos) << play.parting->line();
}

// A pause of the game made a second longer from the seventh menu's eating screen on: every moment
// after it comes a second later in the record than in the game.
void moments_later_from(GameRecord& record, console::GameMs from, console::GameMs by) {
    console::RecordedKeys later;
    for (console::RecordedKey key : record.keys) {
        key.at_ms += key.at_ms >= from ? by : 0;
        later.push_back(key);
    }
    record.keys = later;
    for (auto& reading : record.readings) {
        reading.at_ms += reading.at_ms >= from ? by : 0;
    }
    for (auto& checkpoint : record.checkpoints) {
        checkpoint.at_ms += checkpoint.at_ms >= from ? by : 0;
    }
    record.end_ms += by;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartedRecord,
    ::testing::Values(
        Change{"a_weight", [](GameRecord& r) { r.checkpoints[index_of_turn(r, 12)].weight = 214; },
               "the record and the game part at turn 12: the record says 214 kg, the game "},
        Change{"a_spoiled_meal",
               [](GameRecord& r) {
                   Checkpoint& meal = r.checkpoints[index_of_meal(r, 3)];
                   meal.spoiled = !meal.spoiled;
               },
               "the record and the game part at turn ", "the record says meal 3 "},
        Change{"the_entry", [](GameRecord& r) { r.checkpoints.back().name = "Voittaja"; },
               at_the_last_turn() + "the record says the entry \"Voittaja\" at " + entry_weight() +
                   ", the game the entry \"Äijä Örmö\" at " + entry_weight()},
        Change{"no_entry", [](GameRecord& r) { r.checkpoints.pop_back(); },
               at_the_last_turn() + "the record says the game ended at "},
        Change{"an_entry_more",
               [](GameRecord& r) { r.checkpoints.push_back(Checkpoint::entry("Toinen", 229)); },
               at_the_last_turn() +
                   "the record says the entry \"Toinen\" at 229 kg, the game ended with status 0"},
        Change{"the_end_status", [](GameRecord& r) { r.status = 1; },
               at_the_last_turn() + "the record says the game ends with status 1, the game with status 0"},
        Change{
            "a_pause_a_second_longer",
            [](GameRecord& r) { moments_later_from(r, r.checkpoints[index_of_turn(r, 7)].at_ms + 1, 1000); },
            "the record and the game part at turn "},
        Change{"the_clock_read_otherwise",
               [](GameRecord& r) {
                   // What the clock might have said at the meal's draw had it run ahead: a reading
                   // whose draw of four comes out otherwise.
                   const Checkpoint& meal = r.checkpoints[index_of_meal(r, 5)];
                   const auto draw = [](const console::TimeOfDay& reading) {
                       console::RandomGenerator generator;
                       generator.reseed(reading);
                       return generator.below(4);
                   };
                   console::GameMs ahead = 10;
                   while (draw(console::time_after(r.start, meal.at_ms + ahead)) ==
                          draw(console::time_after(r.start, meal.at_ms))) {
                       ahead += 10;
                   }
                   r.readings.push_back({meal.at_ms, console::time_after(r.start, meal.at_ms + ahead)});
                   std::stable_sort(r.readings.begin(), r.readings.end(),
                                    [](const auto& a, const auto& b) { return a.at_ms < b.at_ms; });
               },
               "the record and the game part at turn ", ": the record says meal "}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// A record of format 1 has no checkpoints: it plays as it plays, and the list is told it was not
// checked, with the entry the replay made (the one beside it in the catalog).
TEST(ReplayParting, ARecordOfFormatOnePlaysUnchecked) {
    const RecordPlay play = sim::play_record(catalog_record("format_1/thirty_menus"), list, core::run_game);
    EXPECT_EQ(play.outcome, RecordPlay::Outcome::unchecked);
    EXPECT_FALSE(play.parting);
    const std::string entry = catalog::file_text(catalog::folder / "format_1" / "thirty_menus.entry.txt");
    ASSERT_EQ(play.entry.has_value(), !entry.empty());
    if (play.entry) {
        EXPECT_EQ(
            console::to_utf8(play.entry->name) + " Painolla " + std::to_string(play.entry->weight) + "\n",
            entry);
    }
}

TEST(ReplayParting, ARecordOverTheBudgetIsNotPlayed) {
    const GameRecord& record = thirty_menus();
    EXPECT_EQ(sim::play_record(record, list, core::run_game, {.most_game_ms = record.end_ms - 1}).outcome,
              RecordPlay::Outcome::over_budget);
    EXPECT_EQ(sim::play_record(record, list, core::run_game, {.most_keys = record.keys.size() - 1}),
              RecordPlay{});
}

// A game whose keys pass what its record may hold plays on as it would; its record keeps the keys
// that fit, counts the rest from the moment of the first, and reads back as it was written. Its
// replay goes as far as the kept keys and there stops with one line, since the game it shows would
// take keys that nobody knows.
TEST(ReplayParting, KeysPastWhatARecordHoldsAreCountedAndTheReplayStopsThere) {
    const auto play = [](std::size_t most_key_text) {
        sim::Sim played(sim::SimOptions{.start = {9, 15, 0, 0}, .time_limit_ms = 200'000});
        played.keys_at(0, "\rx").keys_at(20'000, "3").keys_at(40'000, std::string(500, 'x')).break_at(70'000);
        played.files().put("enkka.dat", list);
        return sim::run_on_sim(played, [most_key_text](console::Console& con) {
            con.hold_recorded_keys_within(most_key_text);
            core::run_game(con);
        });
    };
    const sim::SimRun whole = play(console::most_key_text_bytes);
    const sim::SimRun cut = play(20);  // room for the first two key lines, not a third
    ASSERT_EQ(whole.status, console::ctrl_break_status);
    EXPECT_EQ(cut.status, whole.status) << "the game itself is the same";
    EXPECT_EQ(whole.record.keys_left_out, 0U);
    EXPECT_EQ(cut.record.keys.size(), 3U);
    EXPECT_EQ(cut.record.keys_left_out, whole.record.keys.size() - 3);
    EXPECT_EQ(cut.record.left_out_at_ms, (*std::next(whole.record.keys.begin(), 3)).at_ms);
    EXPECT_EQ(cut.record.checkpoints, whole.record.checkpoints) << "only keys are left out";

    const std::string text = console::record_text(cut.record);
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back)) << std::get<console::RecordError>(back).message();
    EXPECT_EQ(std::get<GameRecord>(back), cut.record);

    const RecordPlay replayed = sim::play_record(cut.record, list, core::run_game);
    EXPECT_EQ(replayed.outcome, RecordPlay::Outcome::parted);
    EXPECT_EQ(replayed.status, console::out_of_step_status);
    ASSERT_TRUE(replayed.parting);
    EXPECT_EQ(replayed.parting->line(), "the record and the game part at turn " +
                                            std::to_string(replayed.parting->turn) + ": the record says " +
                                            std::to_string(cut.record.keys_left_out) +
                                            " keys more than a record holds, left out from " +
                                            console::seconds_text(cut.record.left_out_at_ms) +
                                            " on, the game cannot go on without them");
}

// A game that ends without an entry (Ctrl-Break in a menu) agrees with its record too, and a
// record whose game was broken off elsewhere parts where the break comes instead.
TEST(ReplayParting, AGameEndedByCtrlBreakAgreesAndABreakMovedParts) {
    sim::Sim played(sim::SimOptions{.start = {9, 15, 0, 0}, .time_limit_ms = 200'000});
    played.keys_at(0, "\rx").keys_at(20'000, "3").keys_at(40'000, "x").break_at(70'000);
    played.files().put("enkka.dat", list);
    const GameRecord record = sim::run_on_sim(played, core::run_game).record;
    ASSERT_EQ(record.status, console::ctrl_break_status);
    const RecordPlay play = sim::play_record(record, list, core::run_game);
    EXPECT_EQ(play.outcome, RecordPlay::Outcome::agreed) << (play.parting ? play.parting->line() : "");
    EXPECT_FALSE(play.entry);

    GameRecord earlier = record;
    constexpr console::GameMs break_at = 30'000;  // before the meal's screen has ended
    earlier.keys = {};
    for (const console::RecordedKey key : record.keys) {
        if (key.key && key.at_ms < break_at) {
            earlier.keys.push_back(key);
        }
    }
    earlier.keys.push_back({break_at, std::nullopt});
    const RecordPlay parted = sim::play_record(earlier, list, core::run_game);
    EXPECT_EQ(parted.outcome, RecordPlay::Outcome::parted);
    ASSERT_TRUE(parted.parting);
    EXPECT_EQ(parted.parting->game_did, "ended with status 255") << parted.parting->line();
}

}  // namespace
