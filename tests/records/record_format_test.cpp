// The record's text: what it writes, and a clear answer, by line, for every way a text is not one.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "console/game_record.hpp"

namespace {

using console::GameRecord;
using console::RecordError;

const std::string head = "pallerokamu record 1\nversion 1.0.0\nstart 18:30:05.07\n";

TEST(RecordFormat, KeysOfOneMomentShareALineAndOnlyVisibleAsciiStandsAsItself) {
    GameRecord record;
    record.version = "1.0.0";
    record.start = {18, 30, 5, 7};
    record.keys = {{5410, '\r'}, {5410, 'x'}, {5410, '%'}, {7000, ' '},
                   {7000, 0x84}, {7000, 0},   {7000, 72},  {9000, std::nullopt}};
    record.end_ms = 9000;
    record.status = 255;
    const std::string text = console::record_text(record);
    EXPECT_EQ(text, head + "5410 %0Dx%25\n1590 %20%84%00H\nbreak 2000\nend 0 255\n");
    const auto back = console::parse_record(text);
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    EXPECT_EQ(std::get<GameRecord>(back), record);
}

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

TEST(RecordFormat, ADosEditorsLineEndsBlankLinesAtTheEndAndLowerCaseHexAreRead) {
    const auto back = console::parse_record(
        "pallerokamu record 1\r\nversion 0.9\r\nstart 00:00:00.00\r\n10 %0d\r\nend 5 0\r\n\r\n\n");
    ASSERT_TRUE(std::holds_alternative<GameRecord>(back));
    const auto& record = std::get<GameRecord>(back);
    EXPECT_EQ(record.keys, (std::vector<console::RecordedKey>{{10, '\r'}}));
    EXPECT_EQ(record.end_ms, 15);
}

struct Bad {
    std::string text;
    int line;
    std::string says;
};

class BadRecord : public ::testing::TestWithParam<Bad> {};

TEST_P(BadRecord, IsRefusedWithItsLineAndWhatIsWrong) {
    const auto result = console::parse_record(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<RecordError>(result)) << GetParam().text;
    const RecordError& error = std::get<RecordError>(result);
    EXPECT_EQ(error.line, GetParam().line) << error.message();
    EXPECT_NE(error.message().find(GetParam().says), std::string::npos) << error.message();
    EXPECT_EQ(error.message().find('\n'), std::string::npos) << "one line";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BadRecord,
    ::testing::Values(
        Bad{"", 0, "not a pallerokamu record"}, Bad{"Enkkalista\r\n", 1, "not a pallerokamu record"},
        Bad{"pallerokamu record 2\nversion 9.0.0\n", 1, "format 2, from a newer pallerokamu"},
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
        Bad{std::string(console::largest_record_bytes + 1, 'x'), 0, "larger than any record"}),
    [](const auto& param_info) { return "case_" + std::to_string(param_info.index); });

TEST(RecordFormat, TheTimeOfDayGoesRoundTheClock) {
    EXPECT_EQ(console::time_after({23, 59, 59, 99}, 10), (console::TimeOfDay{0, 0, 0, 0}));
    EXPECT_EQ(console::time_after({12, 0, 0, 0}, 3 * 86'400'000LL + 61'015),
              (console::TimeOfDay{12, 1, 1, 1}));
}

}  // namespace
