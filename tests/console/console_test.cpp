// The console operations on the sim backend: output, keys, line input, pauses, tones, Ctrl-Break.
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sim/sim.hpp"

namespace console {
namespace {

using sim::MemoryFile;
using sim::run_on_sim;
using sim::Sim;
using sim::ToneChange;

class ConsoleTest : public ::testing::Test {
protected:
    std::string row(int r) { return con.screen().row_utf8(r); }
    std::string row_start(int r, std::size_t n) {
        std::string text;
        for (int column = 1; column <= static_cast<int>(n); ++column) {
            text += glyph_utf8(con.screen().cell(column, r).ch);
        }
        return text;
    }

    Sim sim;
    Console con{sim, sim, sim, sim.files()};
};

TEST_F(ConsoleTest, NumbersAreWrittenInDecimalWithTheirSign) {
    const std::pair<std::int16_t, const char*> cases[] = {
        {20, "20"}, {0, "0"}, {-10, "-10"}, {32767, "32767"}, {-32768, "-32768"}};
    for (const auto& [number, text] : cases) {
        con.clear_screen();
        con.write_text(number);
        EXPECT_EQ(row_start(1, 7), (std::string(text) + "       ").substr(0, 7));
        EXPECT_EQ(con.screen().cursor_column(), 1 + static_cast<int>(std::string(text).size()));
    }
}

TEST_F(ConsoleTest, ACharacterAndTheBellByte) {
    con.write_text(Byte{26});
    con.write_text("a\x07z"_cp);
    EXPECT_EQ(row_start(1, 3), "→az");
    ASSERT_EQ(sim.bells().size(), 1U);
}

TEST_F(ConsoleTest, KeyWaitingConsumesNothingAndReadKeyKeepsTheOrder) {
    sim.keys_at(0, "ab");
    sim.extended_at(0, scan::up);
    EXPECT_TRUE(con.key_waiting());
    EXPECT_TRUE(con.key_waiting());
    const Byte expected[] = {'a', 'b', 0, scan::up};
    for (const Byte key : expected) {
        EXPECT_TRUE(con.key_waiting()) << "the second code of an extended key is waiting too";
        EXPECT_EQ(con.read_key(), key);
    }
    EXPECT_FALSE(con.key_waiting());
    EXPECT_EQ(row(1), std::string(80, ' ')) << "read_key does not echo";
}

TEST_F(ConsoleTest, ReadKeyWaitsForAKeyTypedLater) {
    sim.key_at(1234, 'k');
    EXPECT_EQ(con.read_key(), 'k');
    EXPECT_EQ(sim.now_ms(), 1234);
}

TEST_F(ConsoleTest, PausesRunOnTheClockAndKeysPressedMeanwhileWait) {
    sim.key_at(300, 'x');
    con.pause_ms(1000);
    EXPECT_EQ(sim.now_ms(), 1000);
    EXPECT_TRUE(con.key_waiting());
    con.pause_ms(0);
    EXPECT_EQ(sim.now_ms(), 1000);
    EXPECT_EQ(con.read_key(), 'x');
}

// Pauses on a clock whose waits wake late. One step of a program: it computes for `work_ns`, then
// pauses, and the pause returns at `returns_at_us` of virtual time.
struct PauseStep {
    Instant work_ns;
    int pause_ms;
    Instant returns_at_us;
};
struct FollowOnCase {
    const char* name;
    Instant wake_delay_ns;
    std::vector<PauseStep> steps;

    friend void PrintTo(const FollowOnCase& c, std::ostream* os) { *os << c.name; }
};

class PauseFollowOn : public ::testing::TestWithParam<FollowOnCase> {};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Console, PauseFollowOn, ::testing::Values(
    FollowOnCase{"back_to_back_pauses_add_up_to_their_sum", 600'000,
                 {{0, 500, 500'600}, {0, 500, 1'000'600}, {0, 300, 1'300'600}}},
    FollowOnCase{"drawing_within_the_window_still_follows_on", 600'000,
                 {{0, 100, 100'600}, {400'000, 100, 200'600}}},
    FollowOnCase{"a_step_slower_than_the_window_starts_afresh", 600'000,
                 {{0, 100, 100'600}, {6'000'000, 100, 207'200}}},
    FollowOnCase{"the_window_is_five_milliseconds_after_the_wake_up", 2'000'000,
                 {{0, 100, 102'000}, {5'000'000, 100, 202'000}, {5'001'000, 100, 309'001}}},
    FollowOnCase{"wake_up_tails_of_a_loaded_machine_add_no_drift", 2'000'000,
                 {{0, 500, 502'000}, {0, 500, 1'002'000}, {1'400'000, 300, 1'302'000}}},
    FollowOnCase{"the_first_pause_runs_from_its_own_start", 600'000,
                 {{5'000'000, 100, 105'600}, {0, 100, 205'600}}},
    FollowOnCase{"a_pause_of_nothing_keeps_the_chain", 600'000,
                 {{0, 100, 100'600}, {0, 0, 100'600}, {0, 100, 200'600}}},
    FollowOnCase{"a_browsers_late_timers_add_no_drift", 30'000'000,
                 {{0, 100, 130'000}, {1'000'000, 100, 230'000}, {0, 300, 530'000}}},
    FollowOnCase{"a_wake_later_than_the_tolerance_starts_afresh", 150'000'000,
                 {{0, 100, 250'000}, {0, 100, 500'000}}}));
// clang-format on

TEST_P(PauseFollowOn, EachPauseReturnsOnTime) {
    Sim sim(sim::SimOptions{.wake_delay_ns = GetParam().wake_delay_ns});
    Console con(sim, sim, sim, sim.files());
    for (const PauseStep& step : GetParam().steps) {
        const Instant started = sim.now();
        sim.take_time(step.work_ns);
        con.pause_ms(step.pause_ms);
        EXPECT_EQ(sim.now(), step.returns_at_us * 1000) << "the pause of " << step.pause_ms << " ms";
        if (step.work_ns > 5'000'000) {
            EXPECT_GE(sim.now() - started - step.work_ns, step.pause_ms * Instant{1'000'000})
                << "not shortened";
        }
    }
}

TEST_F(ConsoleTest, APauseAfterAKeyWaitRunsFromItsOwnStart) {
    Sim late(sim::SimOptions{.wake_delay_ns = 600'000});
    Console c(late, late, late, late.files());
    late.key_at(300, 'k');
    c.pause_ms(100);
    c.read_key();
    c.pause_ms(100);
    EXPECT_EQ(late.now(), 400'600'000);
}

struct LineCase {
    const char* name;
    std::string keys;  // CP437 key codes, typed before the call
    int max;
    std::string result;
    std::string echo;  // CP437: the start of row 1 after the line

    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class ReadLine : public ConsoleTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLine, EditsEchoesAndCuts) {
    const auto& c = GetParam();
    sim.keys_at(0, c.keys);
    EXPECT_EQ(con.read_line(c.max), c.result);
    EXPECT_EQ(row_start(1, 16), to_utf8((c.echo + std::string(16, ' ')).substr(0, 16)));
    EXPECT_EQ(con.screen().cursor_row(), 2) << "Enter ends the line as a line end does";
    EXPECT_EQ(con.screen().cursor_column(), 1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine,
    ::testing::Values(
        LineCase{"FourteenLettersShowButTenReturn", "ABCDEFGHIJKLMN\r", 10, "ABCDEFGHIJ", "ABCDEFGHIJKLMN"},
        LineCase{"BackspaceRemovesTheLast", "abc\b\bd\r", 10, "ad", "ad"},
        LineCase{"BackspaceOnAnEmptyLineDoesNothing", "\b\bx\r", 10, "x", "x"},
        LineCase{"EscClearsTheLine", "abc\x1B" "de\r", 10, "de", "de"},
        LineCase{"ControlKeysAreIgnored", "a\x01\t\x7" "b\r", 10, "ab", "ab"},
        LineCase{"ExtendedKeysAreIgnoredWholly", std::string("a\0\x48\0\x4B" "b\r", 7), 10, "ab", "ab"},
        LineCase{"FinnishLettersAreCharacters", "\x84\x94\x8E\r", 10, "\x84\x94\x8E", "\x84\x94\x8E"},
        LineCase{"MaxZeroKeepsNothing", "abc\r", 0, "", "abc"},
        LineCase{"EnterAtOnce", "\r", 10, "", ""}),
    [](const auto& param_info) { return param_info.param.name; });
// clang-format on

TEST_F(ConsoleTest, ALineTakesAtMost126Characters) {
    sim.keys_at(0, std::string(130, 'x') + "\r");
    EXPECT_EQ(con.read_line(255).size(), 126U);
    EXPECT_EQ(con.screen().cursor_row(), 3) << "126 characters fill one row and 46 of the next";
}

TEST_F(ConsoleTest, BackspaceTakesBackACharacterAcrossTheWrap) {
    con.set_text_mode(40);
    sim.keys_at(0, std::string(41, 'x') + "\b\b\r");
    EXPECT_EQ(con.read_line(100), std::string(39, 'x'));
    EXPECT_EQ(con.screen().cell(40, 1).ch, ' ');
    EXPECT_EQ(con.screen().cell(1, 2).ch, ' ');
}

TEST_F(ConsoleTest, EnterOnRow25Scrolls) {
    con.go_to(1, 25);
    sim.keys_at(0, "hi\r");
    con.read_line(10);
    EXPECT_EQ(row_start(24, 2), "hi");
    EXPECT_EQ(con.screen().cursor_row(), 25);
}

TEST_F(ConsoleTest, CtrlBreakDuringAPauseActsAtTheNextOutputNotBefore) {
    sim.keys_at(100, "abc");
    sim.break_at(500);
    sim.keys_at(600, "d");
    const auto run = run_on_sim(sim, [](Console& c) {
        c.pause_ms(1000);
        c.pause_ms(1000);  // a pause is no output: the break still waits
        c.write_text("x"_cp);
        FAIL() << "the write should have ended the program";
    });
    ASSERT_EQ(run.status, 255);
    EXPECT_EQ(sim.now_ms(), 2000);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, 3), "^C ");
    EXPECT_EQ(run.screen.cursor_row(), 2);
}

TEST_F(ConsoleTest, CtrlBreakEndsAKeyWaitAndDiscardsTheWaitingKeys) {
    sim.break_at(700);
    sim.keys_at(700, "zz");
    const auto run = run_on_sim(sim, [](Console& c) {
        c.read_key();
        FAIL() << "the break should have ended the program";
    });
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(sim.now_ms(), 700);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, 2), "^C");
}

TEST_F(ConsoleTest, ExitProgramKeepsTheScreen) {
    const auto run = run_on_sim(sim, [](Console& c) {
        c.set_background(4);
        c.write_text("bye"_cp);
        c.exit_program(7);
    });
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(run.screen.row_utf8(1).substr(0, 3), "bye");
    EXPECT_EQ(background_of(run.screen.attribute()), 4);
}

// A tone of 18 Hz or less neither sounds nor silences the one playing; the exit silences it.
TEST(Speaker, TonesOf18HzOrLessChangeNothing) {
    Sim sim;
    run_on_sim(sim, [](Console& con) {
        con.tone_on(440);
        con.pause_ms(10);
        con.tone_on(18);
        con.tone_on(0);
        con.tone_on(-5);
        con.pause_ms(10);
        con.tone_on(19);
        con.pause_ms(10);
        con.tone_on(18);
        con.pause_ms(10);
        con.exit_program(0);
    });
    EXPECT_EQ(sim.tones(), (std::vector<ToneChange>{{0, 440}, {20, 19}, {40, 0}}));
}

// Each change as the speaker places it: at the moment it belongs to, to the nanosecond.
struct PlacingSpeaker final : Speaker {
    explicit PlacingSpeaker(Clock& on) : clock(on) {}
    void tone_on(int hz, Instant late_by) override { placed.emplace_back(clock.now() - late_by, hz); }
    void tone_off(Instant late_by) override { tone_on(0, late_by); }

    Clock& clock;
    std::vector<std::pair<Instant, int>> placed;
};

// Every wake-up comes 0.6 ms late. The changes after a pause sound from its end: the last note
// of a playing is not lengthened, and the silence after it and the first note of the next playing
// fall on the same moment; that note's pause begins at that moment too, though it is asked for
// 1.2 ms after the deadline. After a step slower than a wake-up, a change sounds when it is asked.
TEST(Speaker, AToneChangeSoundsFromTheEndOfThePauseItFollows) {
    Sim sim(sim::SimOptions{.wake_delay_ns = 600'000});
    PlacingSpeaker speaker(sim);
    Console con(sim, speaker, sim, sim.files());
    con.tone_on(343);
    con.pause_ms(200);
    con.tone_off();
    sim.take_time(300'000);  // the title screen looks for a key
    con.tone_on(225);
    sim.take_time(300'000);
    con.pause_ms(300);
    sim.take_time(6'000'000);
    con.tone_on(100);
    con.pause_ms(100);
    con.tone_off();
    const std::vector<std::pair<Instant, int>> expected = {
        {0, 343}, {200'000'000, 0}, {200'000'000, 225}, {506'600'000, 100}, {606'600'000, 0}};
    EXPECT_EQ(speaker.placed, expected);
}

// Every speaker sounds what the PC's timer makes of a tone: its clock over a whole divisor.
TEST(SpeakerFrequency, IsThatOfThePcTimerDivisor) {
    EXPECT_DOUBLE_EQ(speaker_frequency(225), 1193182.0 / 5303);
    EXPECT_DOUBLE_EQ(speaker_frequency(300), 1193182.0 / 3977);
    EXPECT_DOUBLE_EQ(speaker_frequency(19), 1193182.0 / 62799);
    EXPECT_EQ(speaker_frequency(18), 0.0);
    EXPECT_EQ(speaker_frequency(0), 0.0);
    EXPECT_EQ(speaker_frequency(-5), 0.0);
}

// Another game holds the list's lock: after a moment the screen says so, and the wait goes on
// until the lock is let go (the saying gone, the entry written) or Ctrl-Break ends the program at
// once, the file untouched.
TEST(ConsoleLockWait, AListAnotherGameHoldsIsSaidAndCtrlBreakEndsTheWait) {
    constexpr std::string_view said = "Toinen pelaaja kirjoittaa listaa";
    for (const bool lets_go : {true, false}) {
        SCOPED_TRACE(lets_go ? "let go" : "Ctrl-Break");
        Sim sim;
        sim.keep_pictures();
        MemoryFile& list = sim.files().put("enkka.dat", "head\r\n");
        list.locked = true;
        list.lets_go_after = lets_go ? 20 : -1;  // about a second
        if (!lets_go) {
            sim.break_at(2000);
        }
        const auto run = run_on_sim(sim, [](Console& con) {
            con.write_text("nimi");
            con.write_line();
            TextFile file = con.open_append("enkka.dat");
            con.write_text(file, "nimi Painolla 300");
            con.write_line(file);
            con.close_file(file);
            con.exit_program(0);
        });
        EXPECT_EQ(sim.screen_at(200).row_utf8(2).find(said), std::string::npos) << "not at once";
        EXPECT_EQ(sim.screen_at(500).row_utf8(2).find(said), 0U);
        if (lets_go) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(sim.files().contents(), "head\r\nnimi Painolla 300\r\n");
            EXPECT_EQ(run.screen.row_utf8(2).find(said), std::string::npos) << "gone once the lock is had";
        } else {
            EXPECT_EQ(run.status, ctrl_break_status);
            EXPECT_LE(sim.now_ms(), 2000 + 50) << "ended at once";
            EXPECT_EQ(sim.files().contents(), "head\r\n");
            EXPECT_FALSE(sim.files().file("enkka.dat").locked && list.lets_go_after != -1);
        }
    }
}

}  // namespace
}  // namespace console
