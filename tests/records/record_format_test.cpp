// The record's text: what it writes, and a clear answer, by line, for every way a text is not one.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "console/game_record.hpp"

namespace {

using console::GameRecord;
using console::RecordError;

const std::string head = "pallerokamu record 2\nversion 1.0.0\nstart 18:30:05.07\n";

// The record is compared as exact text first and then read back, so a fault that writing and
// reading share cannot hide. Every moment is written as the milliseconds since the line before:
// 7000 - 5410 gives 1590, and 9000 - 7000 gives "break 2000".
TEST(RecordFormat, KeysOfOneMomentShareALineAndOnlyVisibleAsciiStandsAsItself) {
    GameRecord record;
    record.version = "1.0.0";
    record.start = {18, 30, 5, 7};
    // The percent sign opens an escape and a space parts the fields, so both must be escaped
    // themselves, as %25 and %20. Byte 72 is a visible H and stands as itself after %00. A key
    // without a value is the Ctrl-Break, which takes a line of its own.
    record.keys = {{5410, '\r'}, {5410, 'x'}, {5410, '%'}, {7000, ' '},
                   {7000, 0x84}, {7000, 0},   {7000, 72},  {9000, std::nullopt}};
    // The game ends at the moment of the break, so the end line counts 0 milliseconds; its second
    // number is the exit status.
    record.end_ms = 9000;
    // The highest status a record can hold: 256 is refused among the bad texts below.
    record.status = 255;
    const std::string text = console::record_text(record);
    EXPECT_EQ(text, head + "5410 %0Dx%25\n1590 %20%84%00H\nbreak 2000\nend 0 255\n");
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    EXPECT_EQ(std::get<GameRecord>(back), record);
}

// The line breaks on both sides of the searched text make it the whole line: a record without a
// date writes none, and "held" comes last.
TEST(RecordFormat, AHeldTimeOfDayIsSaidOnTheStartLine) {
    GameRecord record;
    record.start = {12, 0, 0, 0};
    record.held = true;
    const std::string text = console::record_text(record);
    EXPECT_NE(text.find("\nstart 12:00:00.00 held\n"), std::string::npos) << text;
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    EXPECT_EQ(std::get<GameRecord>(back), record);
}

// Here the blank lines come after the end line, where they are let be; a key line in the same
// place is refused.
TEST(RecordFormat, ADosEditorsLineEndsBlankLinesAtTheEndAndLowerCaseHexAreRead) {
    const auto back = console::parse_record(
        "pallerokamu record 1\r\nversion 0.9\r\nstart 00:00:00.00\r\n10 %0d\r\nend 5 0\r\n\r\n\n");
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    const auto& record = std::get<GameRecord>(back);
    EXPECT_EQ(record.keys, (console::RecordedKeys{{10, '\r'}}));
    // The end line's 5 is added to the key's moment, 10, since the record keeps moments from the
    // start of the game and not the steps between lines.
    EXPECT_EQ(record.end_ms, 15);
}

// A record of this format says when the game was played, what the clock read at the draws where it
// ran ahead of the game's, and what the game showed at each turn, meal and entry, each line at its
// moment among the keys.
TEST(RecordFormat, TheDateTheClocksReadingsAndTheCheckpointsStandAmongTheKeys) {
    GameRecord record;
    record.version = "1.0.0";
    // Just before midnight, so that the readings fall on the next day: 5410 ms after 23:59:59.95
    // is 00:00:05.36, and the reading of 00:00:05.40 is 40 ms ahead of it.
    record.start = {23, 59, 59, 95};
    // The last number is the offset from UTC in minutes: -150 is written as -02:30.
    record.date = console::LocalDate{2027, 1, 4, -150};
    record.keys = {{5410, '\r'}, {5410, 'x'}, {22300, '3'}};
    // The two readings at 22300 share one clock line and keep their order.
    record.readings = {{5410, {0, 0, 5, 40}}, {22300, {0, 0, 22, 30}}, {22300, {0, 0, 22, 31}}};
    // The entry's name is made of bytes, escaped in the same way as keys: the percent sign and the
    // space at its end come out as %25 and %20, so the space is not lost on reading.
    record.checkpoints = {console::Checkpoint::turn(20), console::Checkpoint::meal_spoiled(3, -10),
                          console::Checkpoint::turn(-10), console::Checkpoint::entry("\x8e%i ", 214)};
    // One moment for each checkpoint above, in the same order; the two lists must stay equally
    // long, as the loop indexes both.
    const std::vector<console::GameMs> moments = {5410, 22300, 22300, 30000};
    for (std::size_t i = 0; i < moments.size(); ++i) {
        record.checkpoints[i].at_ms = moments[i];
    }
    record.end_ms = 31000;
    const std::string text = console::record_text(record);
    // Lines of one moment stand as keys, clock, checkpoints, and those after the first say 0. The
    // steps count from the line before, whatever its kind: 22300 - 5410 is 16890, 30000 - 22300 is
    // 7700, and 31000 - 30000 is 1000.
    EXPECT_EQ(text,
              "pallerokamu record 2\nversion 1.0.0\nstart 23:59:59.95 2027-01-04 -02:30\n"
              "5410 %0Dx\nclock 0 00:00:05.40\nturn 0 20\n"
              "16890 3\nclock 0 00:00:22.30 00:00:22.31\nmeal 0 3 -10 spoiled\nturn 0 -10\n"
              "entry 7700 214 %8E%25i%20\nend 1000 0\n");
    const auto back = console::parse_record(text);
    // The message is built only when the check fails, so taking the error out of the result does
    // not throw on a good record.
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back)) << std::get<RecordError>(back).message();
    EXPECT_EQ(std::get<GameRecord>(back), record);
}

// Keys past what a record holds are counted on a line of their own at the moment of the first,
// after that moment's keys and before its other lines; what follows is only readings and checkpoints.
TEST(RecordFormat, KeysLeftOutAreCountedAtTheirMoment) {
    GameRecord record;
    record.version = "1.0.0";
    record.start = {8, 0, 0, 0};
    // The last kept key shares its moment with the first one left out, which gives "left 0" right
    // after its line.
    record.keys = {{5410, '\r'}, {30000, 'x'}};
    record.keys_left_out = 17'500'000;
    record.left_out_at_ms = 30000;
    // The reading at that same moment must come after the "left" line, though it would otherwise
    // follow the keys directly.
    record.readings = {{30000, {8, 0, 31, 0}}};
    record.checkpoints = {console::Checkpoint::turn(20)};
    record.checkpoints[0].at_ms = 40000;
    record.end_ms = 41000;
    const std::string text = console::record_text(record);
    EXPECT_EQ(text,
              "pallerokamu record 2\nversion 1.0.0\nstart 08:00:00.00\n5410 %0D\n24590 x\n"
              "left 0 17500000\nclock 0 08:00:31.00\nturn 10000 20\nend 1000 0\n");
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back)) << std::get<RecordError>(back).message();
    EXPECT_EQ(std::get<GameRecord>(back), record);
}

// A record of format 1 was written before there were readings and checkpoints: it is read and
// written as it was, and a checkpoint's word in it is no key line.
TEST(RecordFormat, AFormatOneRecordIsReadAndWrittenAsItWas) {
    const std::string text = "pallerokamu record 1\nversion 1.0.0\nstart 20:40:00.00\n5410 %0Dx\nend 100 0\n";
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    EXPECT_EQ(std::get<GameRecord>(back).format, 1);
    // The format read must be kept in the record: written as format 2, the first line would
    // differ.
    EXPECT_EQ(console::record_text(std::get<GameRecord>(back)), text);
    const auto refused =
        console::parse_record("pallerokamu record 1\nversion 1.0.0\nstart 20:40:00.00\nturn 0 20\nend 0 0\n");
    ASSERT_TRUE(std::holds_alternative<RecordError>(refused));
    EXPECT_EQ(std::get<RecordError>(refused).line, 4);
}

// A text that must be refused, the line the error must name, and a part of what its message must
// say. Lines count from 1; 0 stands for a text refused as a whole for its size.
struct Bad {
    std::string text;
    int line;
    std::string says;

    // GoogleTest finds this by its name and prints a failing case with it, instead of the bytes of
    // the struct.
    friend void PrintTo(const Bad& bad, std::ostream* out) {
        *out << "line " << bad.line << ": " << bad.says;
    }
};

class BadRecord : public ::testing::TestWithParam<Bad> {};

TEST_P(BadRecord, IsRefusedWithItsLineAndWhatIsWrong) {
    const auto result = console::parse_record(GetParam().text);
    // Stops the test here if the text was accepted, since taking the error out below would then
    // throw.
    ASSERT_TRUE(std::holds_alternative<RecordError>(result)) << GetParam().text;
    const RecordError& error = std::get<RecordError>(result);
    EXPECT_EQ(error.line, GetParam().line) << error.message();
    // Only a part of the message is looked for, so its other wording may change without touching
    // the cases.
    EXPECT_NE(error.message().find(GetParam().says), std::string::npos) << error.message();
    EXPECT_EQ(error.message().find('\n'), std::string::npos) << "one line";
}

// The tests are named by their place, from case_0, as test names cannot hold such texts; a case
// put in the middle renames those after it. A text that breaks off is reported at its last line:
// the head alone at 3, with one key line at 4.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadRecord,
    ::testing::Values(
        Bad{"", 1, "not a pallerokamu record"}, Bad{"Enkkalista\r\n", 1, "not a pallerokamu record"},
        Bad{"pallerokamu record 3\nversion 9.0.0\n", 1, "format 3, from a newer pallerokamu"},
        Bad{"pallerokamu record x\n", 1, "not a number"},
        Bad{"pallerokamu record 0\n", 1, "no record format 0"},
        Bad{"pallerokamu record 1\nversion 1.10.0\nstart 00:00:00.00\nend 0 0\n", 2,
            "made by pallerokamu 1.10.0, newer than this one (" + std::string(console::game_version()) + ")"},
        Bad{"pallerokamu record 1\nversion one\n", 2, "the game's version"},
        Bad{"pallerokamu record 1\nversion 1.0.0\nstart 24:00:00.00\n", 3, "HH:MM:SS.hh"},
        Bad{"pallerokamu record 1\nversion 1.0.0\nstart 1:00:00.00\n", 3, "HH:MM:SS.hh"},
        Bad{"pallerokamu record 1\nversion 1.0.0\nstart 10:00:00.00 frozen\n", 3, "\"held\""},
        Bad{head, 3, "ends before its \"end\" line"},
        Bad{head + "100 x\n", 4, "ends before its \"end\" line"},
        Bad{head + "-5 x\nend 0 0\n", 4, "not \"-5\""}, Bad{head + "5x\nend 0 0\n", 4, "not \"5x\""},
        Bad{head + "5\nend 0 0\n", 4, "has the keys"},
        Bad{head + "5 %4\nend 0 0\n", 4, "two hexadecimal digits"},
        Bad{head + "5 %G0\nend 0 0\n", 4, "two hexadecimal digits"}, Bad{head + "5 a b\nend 0 0\n", 4, "%XX"},
        Bad{head + "5 \xe4\nend 0 0\n", 4, "%XX"},
        Bad{head + "999999999999 x\nend 0 0\n", 4, "milliseconds since the line before"},
        Bad{head + "break\nend 0 0\n", 4, "\"break\" is followed by"},
        Bad{head + "end 0 256\n", 4, "exit status (0-255)"}, Bad{head + "end 0\n", 4, "exit status"},
        Bad{head + "end 0 0\n\n5 x\n", 6, "nothing may follow"},
        Bad{head + "left 0 5\nleft 0 5\nend 0 0\n", 5, "\"left\" comes once"},
        Bad{head + "left 0 0\nend 0 0\n", 4, "how many keys were left out"},
        Bad{head + "left 5\nend 0 0\n", 4, "how many keys were left out"},
        Bad{head + "left 0 5\n10 x\nend 0 0\n", 5, "no key follows the \"left\" line"},
        Bad{head + "left 0 5\nbreak 10\nend 0 0\n", 5, "no key follows the \"left\" line"},
        Bad{"pallerokamu record 1\nversion 1.0.0\nstart 00:00:00.00\nleft 0 5\nend 0 0\n", 4, "not \"left\""},
        Bad{std::string(console::largest_record_bytes + 1, 'x'), 0, "larger than any record"},
        Bad{"pallerokamu record 2\nversion 1.0.0\nstart 10:00:00.00 2027-13-01 +02:00\n", 3, "YYYY-MM-DD"},
        Bad{"pallerokamu record 2\nversion 1.0.0\nstart 10:00:00.00 2027-01-01 02:00\n", 3, "+HH:MM"},
        Bad{"pallerokamu record 2\nversion 1.0.0\nstart 10:00:00.00 2027-01-01\n", 3, "+HH:MM"},
        Bad{head + "clock 5\nend 0 0\n", 4, "what the clock said"},
        Bad{head + "clock 5 25:00:00.00\nend 0 0\n", 4, "what the clock said"},
        Bad{head + "clock x 10:00:00.00\nend 0 0\n", 4, "\"clock\" is followed by the milliseconds"},
        Bad{head + "turn 0\nend 0 0\n", 4, "the weight shown"},
        Bad{head + "turn 0 40000\nend 0 0\n", 4, "the weight shown"},
        Bad{head + "meal 0 0 20\nend 0 0\n", 4, "the meal (1-9)"},
        Bad{head + "meal 0 2 20 rotten\nend 0 0\n", 4, "\"spoiled\""},
        Bad{head + "entry 0 214 a\x01\nend 0 0\n", 4, "written as keys"},
        Bad{head + "entry 0\nend 0 0\n", 4, "the weight and the name"}),
    [](const auto& param_info) { return "case_" + std::to_string(param_info.index); });

TEST(RecordFormat, TheTimeOfDayGoesRoundTheClock) {
    // The clock counts hundredths, so 10 ms is the one step that carries through every field to
    // midnight.
    EXPECT_EQ(console::time_after({23, 59, 59, 99}, 10), (console::TimeOfDay{0, 0, 0, 0}));
    // The three whole days drop out. The 61015 ms left are a minute, a second and 15 ms, of which
    // one whole hundredth counts and the other 5 ms are cut off.
    EXPECT_EQ(console::time_after({12, 0, 0, 0}, 3 * 86'400'000LL + 61'015),
              (console::TimeOfDay{12, 1, 1, 1}));
}

}  // namespace
