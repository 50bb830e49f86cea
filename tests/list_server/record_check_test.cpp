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

// The catalog's games start on no named day; here they are dated 4 January 2027 at +02:00, so that
// thirty_menus began at 18:40 UTC, and posted ten minutes later.
constexpr std::string_view catalog_start = "start 20:40:00.00\n";
// Ends with its line feed, as catalog_start does, so that either can stand for the whole start
// line in a replacement.
constexpr std::string_view dated_start = "start 20:40:00.00 2027-01-04 +02:00\n";
constexpr std::string_view catalog_date = " 2027-01-04 +02:00";
// Must stay the same instant as dated_start, 20:40 less its two hours of offset, or the cases
// below measure from the wrong moment.
const list_server::StartMoment began{std::chrono::sys_days{std::chrono::January / 4 / 2027} + 18h + 40min};
const list_server::StartMoment posted = began + 10min;

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// text and no error here.
std::string file_text(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Changes the first place where from stands. When it is nowhere, the expectation fails and the
// text comes back unchanged, so a case that no longer fits its catalog record is noticed instead
// of testing a genuine one. It is EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A catalog record as it stands, without a date.
std::string undated(const std::string& name) {
    return file_text(std::string(PALLEROKAMU_RECORDS) + "/" + name + ".record");
}

// A catalog record with its start's date, as the terminal and the page write it.
std::string record(const std::string& name) {
    std::string text = undated(name);
    // The find gives the line feed before the start line; adding the length of a sample line, 18
    // characters, lands just after the hundredths. The date goes in there, which turns
    // catalog_start's line into dated_start's. The start must not be the first line of the record,
    // since the search needs a line feed before it.
    const std::size_t start_time = text.find("\nstart ") + std::string_view("\nstart HH:MM:SS.hh").size();
    return text.insert(start_time, catalog_date);
}

// The entry holds CP437 bytes, so its name and line are turned into UTF-8 before they are compared
// with the literals here.
TEST(RecordCheck, AGameToAnEntryGivesTheEntryTheReplayFound) {
    const auto checked = list_server::check_record(record("thirty_menus"), posted);
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(checked));
    const auto& entry = std::get<list_server::CheckedRecord>(checked).entry;
    EXPECT_EQ(console::to_utf8(entry.name), "Äijä Örmö");
    EXPECT_EQ(entry.weight, 370);
    EXPECT_EQ(console::to_utf8(entry.line), "Äijä Örmö Painolla 370");
}

TEST(RecordCheck, OneRecordWhateverItsLineEndsIsOneText) {
    std::string dos;
    for (const char c : record("thirty_menus")) {
        // Each line feed gets a carriage return before it and every other byte stays, so the two
        // posts differ in their line ends alone.
        dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const auto unix_one = list_server::check_record(record("thirty_menus"), posted);
    const auto dos_one = list_server::check_record(dos, posted);
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(dos_one));
    // The checked text, and not just the entry, must be equal: one game sent with either line ends
    // is then one text to whatever keeps it.
    EXPECT_EQ(std::get<list_server::CheckedRecord>(dos_one).text,
              std::get<list_server::CheckedRecord>(unix_one).text);
}

// A game played in the page with its time of day held (?time=) to an entry, dated 4 January 2027
// at 12:00 +02:00.
TEST(RecordCheck, AGameOfHeldDrawsIsTakenOnlyWhereTheSiteSaysSo) {
    const std::string text = file_text(std::string(PALLEROKAMU_FIXTURES) + "/page_held_game.record");
    // With the default limits a held game is refused by its kind, even though it reaches an entry;
    // take_held is what lets the same text through below.
    const auto refused = list_server::check_record(text, posted);
    ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
    EXPECT_EQ(std::get<Refusal>(refused).kind, Refusal::Kind::held_time);
    const auto taken = list_server::check_record(text, posted, {.take_held = true});
    // The message after an assertion is evaluated only when it fails. That matters here, as
    // std::get would throw if the variant held a checked record.
    ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(taken))
        << std::get<Refusal>(taken).message;
    EXPECT_EQ(std::get<list_server::CheckedRecord>(taken).entry.line, "Eka Painolla 210");
    // Its start's 12:00 is the dice's time of day: the game was played on that day, at any hour.
    const list_server::StartMoment early_that_day{std::chrono::sys_days{std::chrono::January / 3 / 2027} +
                                                  22h + 5min};
    // 22:05 UTC on 3 January is 00:05 on 4 January at +02:00: almost twelve hours before the 12:00
    // in the start line, but already on the day it names, so the game is taken.
    EXPECT_TRUE(std::holds_alternative<list_server::CheckedRecord>(
        list_server::check_record(text, early_that_day, {.take_held = true})));
    // Ten minutes earlier it is 23:55 on 3 January at +02:00, so the day the record names has not
    // yet begun where it was played.
    const auto day_before = list_server::check_record(text, early_that_day - 10min, {.take_held = true});
    ASSERT_TRUE(std::holds_alternative<Refusal>(day_before));
    EXPECT_EQ(std::get<Refusal>(day_before).kind, Refusal::Kind::wrong_moment);
}

// One record that must be refused, with the kind and words of its refusal.
struct Forgery {
    // Also the name of the test case, so it must be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* what;
    std::string text;
    Refusal::Kind kind;
    const char* says;  // a part of the refusal's line
};

// GoogleTest finds this by the argument's type and prints the short name in place of the struct's
// bytes.
void PrintTo(const Forgery& forgery, std::ostream* out) { *out << forgery.what; }

// Holds no state: each case is one call of check_record on its own text.
class ForgedRecord : public ::testing::TestWithParam<Forgery> {};

TEST_P(ForgedRecord, IsRefusedWithItsReason) {
    // All are posted ten minutes after thirty_menus began, a moment that DatedRecord shows to be
    // accepted, so a forgery of that dated record is not refused for its date.
    const auto checked = list_server::check_record(GetParam().text, posted);
    ASSERT_TRUE(std::holds_alternative<Refusal>(checked)) << "kept";
    const auto& refusal = std::get<Refusal>(checked);
    // Both the kind and a part of the message are compared, so that a record refused for some
    // other reason than its own fails the test.
    EXPECT_EQ(refusal.kind, GetParam().kind) << refusal.message;
    EXPECT_NE(refusal.message.find(GetParam().says), std::string::npos) << refusal.message;
}

INSTANTIATE_TEST_SUITE_P(
    Forgeries, ForgedRecord,
    ::testing::Values(
        Forgery{"a_weight_typed_into_the_text",
                replaced(record("thirty_menus"), dated_start, std::string(dated_start) + "weight 999\n"),
                Refusal::Kind::bad_record, "line 4"},
        Forgery{"an_entry_typed_after_the_end", record("thirty_menus") + "Äijä Painolla 999\n",
                Refusal::Kind::bad_record, "line"},
        Forgery{
            "a_heavier_end_typed_into_the_entry_checkpoint",
            replaced(record("thirty_menus"), "entry 0 370 ", "entry 0 999 "), Refusal::Kind::out_of_step,
            "the record says the entry \"Äijä Örmö\" at 999 kg, the game the entry \"Äijä Örmö\" at 370 kg"},
        Forgery{"a_weight_typed_into_a_meal_checkpoint",
                replaced(record("thirty_menus"), "meal 0 5 370\n", "meal 0 5 999\n"),
                Refusal::Kind::out_of_step,
                "the record says meal 5 eaten, 999 kg, the game meal 5 eaten, 370 kg"},
        Forgery{"a_weight_typed_into_a_turn_checkpoint",
                replaced(record("thirty_menus"), "turn 0 39\n", "turn 0 99\n"), Refusal::Kind::out_of_step,
                "at turn 2: the record says 99 kg, the game 39 kg"},
        Forgery{"another_name_typed_than_the_entry_says",
                replaced(record("thirty_menus"), "\n350 r\n", "\n350 q\n"), Refusal::Kind::out_of_step,
                "part"},
        Forgery{"keys_that_reach_no_entry", record("thirst"), Refusal::Kind::no_entry, "without an entry"},
        Forgery{"a_key_moved_to_a_moment_the_game_does_not_look",
                replaced(record("thirty_menus"), "\n10000 3\n", "\n10000 3\n1 3\n"),
                Refusal::Kind::out_of_step, "part"},
        Forgery{"an_end_the_game_does_not_come_to", replaced(record("thirty_menus"), "end 0 0", "end 0 1"),
                Refusal::Kind::out_of_step, "part"},
        Forgery{"a_game_longer_than_the_budget",
                replaced(record("thirty_menus"), "end 0 0", "end 999999999 0"), Refusal::Kind::over_budget,
                "longer"},
        Forgery{"draws_held_at_one_time_of_day",
                replaced(record("thirty_menus"), "+02:00\n", "+02:00 held\n"), Refusal::Kind::held_time,
                "held"},
        Forgery{"a_record_of_format_1",
                file_text(std::string(PALLEROKAMU_RECORDS) + "/format_1/thirty_menus.record"),
                Refusal::Kind::unchecked, "cannot prove its entry"},
        Forgery{"not_a_record_at_all", "weight 999\n", Refusal::Kind::bad_record, "line 1"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// When the game began, by the date and offset its start names, against the moment it is posted.
struct Dated {
    // Names the test case, under the same rules as Forgery's.
    const char* what;
    std::string_view start;  // the start line
    // The moment given to check_record as the time of the post, which the start is measured
    // against.
    list_server::StartMoment posted;
    // Not read when says is null, so the rows of kept records carry wrong_moment just to fill the
    // place.
    Refusal::Kind refused;  // what a refused one is refused as
    const char* says;       // a part of the refusal's line; nothing: kept
};

// Prints the case's name in a failure, as for Forgery.
void PrintTo(const Dated& dated, std::ostream* out) { *out << dated.what; }

class DatedRecord : public ::testing::TestWithParam<Dated> {};

// Starts from the undated record and swaps its whole start line, so that a case can name any day
// and offset, or none at all.
TEST_P(DatedRecord, IsKeptOnlyWhenPlayedAtABelievableMoment) {
    const auto checked = list_server::check_record(
        replaced(undated("thirty_menus"), catalog_start, GetParam().start), GetParam().posted);
    // A null says marks a record that must be kept; the return then leaves out the checks of a
    // refusal.
    if (GetParam().says == nullptr) {
        ASSERT_TRUE(std::holds_alternative<list_server::CheckedRecord>(checked))
            << std::get<Refusal>(checked).message;
        // The date has no part in the replay, so the weight is the same 370 kg under whichever day
        // is named.
        EXPECT_EQ(std::get<list_server::CheckedRecord>(checked).entry.weight, 370);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<Refusal>(checked)) << "kept";
    EXPECT_EQ(std::get<Refusal>(checked).kind, GetParam().refused);
    EXPECT_NE(std::get<Refusal>(checked).message.find(GetParam().says), std::string::npos)
        << std::get<Refusal>(checked).message;
}

// A short name that keeps the rows below readable.
constexpr auto wrong_moment = Refusal::Kind::wrong_moment;

// West of UTC the offset is added: 20:40 at -05:00 is 01:40 UTC on 5 January, seven hours after
// began. A post at began + 7h + 1min comes a minute after that start and is kept; one at began +
// 6h comes forty minutes past midnight, an hour too early, and is refused. The start on 4 November
// lies 61 days before the post, which the default limit does not allow.
INSTANTIATE_TEST_SUITE_P(
    Dates, DatedRecord,
    ::testing::Values(
        Dated{"posted_ten_minutes_after", dated_start, posted, wrong_moment, nullptr},
        Dated{"played_offline_and_posted_an_hour_later", dated_start, began + 1h, wrong_moment, nullptr},
        // 20:40 at +02:00 is 18:40 UTC: read as UTC, or the offset's sign turned, it would be later.
        Dated{"its_offset_counted_from_utc", dated_start, began + 30s, wrong_moment, nullptr},
        Dated{"west_of_utc", "start 20:40:00.00 2027-01-04 -05:00\n", began + 7h + 1min, wrong_moment,
              nullptr},
        Dated{"west_of_utc_before_it_began", "start 20:40:00.00 2027-01-04 -05:00\n", began + 6h,
              wrong_moment, "later than now"},
        Dated{"dated_tomorrow", "start 20:40:00.00 2027-01-05 +02:00\n", posted, wrong_moment,
              "later than now"},
        Dated{"older_than_the_limit", "start 20:40:00.00 2026-11-04 +02:00\n", posted, wrong_moment,
              "too long ago"},
        Dated{"no_day_of_the_calendar", "start 20:40:00.00 2027-02-30 +02:00\n", posted, wrong_moment,
              "not a day of the calendar"},
        Dated{"no_date_named", catalog_start, posted, wrong_moment, "on which day"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// A distance between a game's start and its post, and whether it is believed.
struct Moment {
    const char* what;
    std::chrono::seconds before_the_post;  // negative: after it
    bool kept;
};

// Prints the case's name in a failure, as for Forgery.
void PrintTo(const Moment& moment, std::ostream* out) { *out << moment.what; }

// Tries the rule for the moment by itself, with no record to read or replay.
class GameMoment : public ::testing::TestWithParam<Moment> {};

TEST_P(GameMoment, IsBelievedWithinItsLimits) {
    // The limit is set here to 30 days, so that the cases of 29 and 31 days do not hang on the
    // default.
    const list_server::CheckLimits limits{.oldest = 24h * 30};
    // The start is the post less the distance: -30s puts the start half a minute after the post,
    // as from a clock that runs ahead.
    const auto refusal = list_server::moment_refusal(posted - GetParam().before_the_post, posted, limits);
    // An empty result means that the moment is believed.
    EXPECT_EQ(!refusal.has_value(), GetParam().kept);
    if (refusal) {
        EXPECT_EQ(refusal->kind, Refusal::Kind::wrong_moment);
    }
}

// The rows stand on both sides of each limit: 29 days and 31 days around the oldest start, 30
// seconds and a whole day ahead of the post.
INSTANTIATE_TEST_SUITE_P(Moments, GameMoment,
                         ::testing::Values(Moment{"just_played", 10min, true},
                                           Moment{"played_offline_an_hour_before", 1h, true},
                                           Moment{"a_clock_a_little_ahead", -30s, true},
                                           Moment{"dated_tomorrow", -24h, false},
                                           Moment{"a_month_less_a_day_ago", 24h * 29, true},
                                           Moment{"older_than_the_limit", 24h * 31, false}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
