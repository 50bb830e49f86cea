// The record check: a genuine game gives its entry, and each kind of forgery or fault its refusal.
#include "list_server/record_check.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "console/cp437.hpp"

namespace {

using list_server::Refusal;
using namespace std::chrono_literals;

const list_server::StartMoment posted{std::chrono::sys_days{std::chrono::January / 4 / 2027} + 12h};

std::string record(const std::string& name) {
    std::ifstream file(std::string(PALLEROKAMU_RECORDS) + "/" + name + ".record", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(RecordCheck, AGameToAnEntryGivesTheEntryTheReplayFound) {
    const auto checked = list_server::check_record(record("thirty_menus"), posted);
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(checked));
    const auto& entry = std::get<list_server::CheckedRecord>(checked).entry;
    EXPECT_EQ(console::to_utf8(entry.name), "Äijä Örmö");
    EXPECT_EQ(entry.weight, 229);
    EXPECT_EQ(console::to_utf8(entry.line), "Äijä Örmö Painolla 229");
}

TEST(RecordCheck, OneRecordWhateverItsLineEndsIsOneText) {
    std::string dos;
    for (const char c : record("thirty_menus")) {
        dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto unix_one = list_server::check_record(record("thirty_menus"), posted);
    const auto dos_one = list_server::check_record(dos, posted);
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(dos_one));
    EXPECT_EQ(std::get<list_server::CheckedRecord>(dos_one).text,
              std::get<list_server::CheckedRecord>(unix_one).text);
}

// A game played in the page with its time of day held (?time=), to an entry, as the page wrote it.
TEST(RecordCheck, AGameOfHeldDrawsIsTakenOnlyWhereTheSiteSaysSo) {
    std::ifstream file(std::string(PALLEROKAMU_FIXTURES) + "/page_held_game.record", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const auto refused = list_server::check_record(text.str(), posted);
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).kind, Refusal::Kind::held_time);
    const auto taken = list_server::check_record(text.str(), posted, {.take_held = true});
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(taken))
        << std::get<Refusal>(taken).message;
    EXPECT_EQ(std::get<list_server::CheckedRecord>(taken).entry.line, "Eka Painolla 210");
}

struct Forgery {
    const char* what;
    std::string text;
    Refusal::Kind kind;
    const char* says;  // a part of the refusal's line
};

void PrintTo(const Forgery& forgery, std::ostream* out) { *out << forgery.what; }

class ForgedRecord : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgedRecord, IsRefusedWithItsReason) {
    const auto checked = list_server::check_record(GetParam().text, posted);
    ASSERT_TRUE(std::holds_alternative<Refusal>(checked)) << "kept";
    const auto& refusal = std::get<Refusal>(checked);
    EXPECT_EQ(refusal.kind, GetParam().kind) << refusal.message;
    EXPECT_NE(refusal.message.find(GetParam().says), std::string::npos) << refusal.message;
}

INSTANTIATE_TEST_SUITE_P(
    Forgeries, ForgedRecord,
    ::testing::Values(
        Forgery{"a_weight_typed_into_the_text",
                replaced(record("thirty_menus"), "start 20:40:00.00\n", "start 20:40:00.00\nweight 999\n"),
                Refusal::Kind::bad_record, "line 4"},
        Forgery{"an_entry_typed_after_the_end", record("thirty_menus") + "Äijä Painolla 999\n",
                Refusal::Kind::bad_record, "line"},
        Forgery{"keys_that_reach_no_entry", record("thirst"), Refusal::Kind::no_entry, "without an entry"},
        Forgery{"a_key_moved_to_a_moment_the_game_does_not_look",
                replaced(record("thirty_menus"), "\n22300 3\n", "\n22300 3\n1 3\n"),
                Refusal::Kind::out_of_step, "part"},
        Forgery{"an_end_the_game_does_not_come_to", replaced(record("thirty_menus"), "end 0 0", "end 0 1"),
                Refusal::Kind::out_of_step, "part"},
        Forgery{"a_game_longer_than_the_budget",
                replaced(record("thirty_menus"), "end 0 0", "end 999999999 0"), Refusal::Kind::over_budget,
                "longer"},
        Forgery{"draws_held_at_one_time_of_day",
                replaced(record("thirty_menus"), "start 20:40:00.00\n", "start 20:40:00.00 held\n"),
                Refusal::Kind::held_time, "held"},
        Forgery{"not_a_record_at_all", "weight 999\n", Refusal::Kind::bad_record, "line 1"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

struct Moment {
    const char* what;
    std::chrono::seconds before_the_post;  // negative: after it
    bool kept;
};

void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.what; }

class GameMoment : public ::testing::TestWithParam<Moment> {};

TEST_P(GameMoment, IsBelievedWithinItsLimits) {
    const list_server::CheckLimits limits{.oldest = 24h * 30};
    const auto refusal = list_server::moment_refusal(posted - GetParam().before_the_post, posted, limits);
    EXPECT_EQ(!refusal.has_value(), GetParam().kept);
    if (refusal) {
        EXPECT_EQ(refusal->kind, Refusal::Kind::wrong_moment);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, GameMoment,
                         ::testing::Values(Moment{"just_played", 10min, true},
                                           Moment{"played_offline_an_hour_before", 1h, true},
                                           Moment{"a_clock_a_little_ahead", -30s, true},
                                           Moment{"dated_tomorrow", -24h, false},
                                           Moment{"a_month_less_a_day_ago", 24h * 29, true},
                                           Moment{"older_than_the_limit", 24h * 31, false}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(RecordCheck, ARecordThatNamesNoDatePassesTheMomentStep) {
    EXPECT_FALSE(list_server::moment_refusal(std::nullopt, posted, {}).has_value());
}

}  // namespace
