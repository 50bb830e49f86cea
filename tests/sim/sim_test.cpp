// The sim backend itself: the virtual clock, the script, the records, and failing loudly.
#include "sim/sim.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace sim {
namespace {

using console::operator""_cp;
using console::Console;
using console::TimeOfDay;

// The seed holds seconds and hundredths in its high word, hours and minutes in its low word: (59 *
// 256 + 91) * 65536 + 23 * 256 + 59 = 995825467. It must be taken before a pause moves the clock.
// It sees the time rounded down to a tick, while time_of_day() runs finer than that.
TEST(Sim, TimeOfDayStartsWhereTheTestSaysAndRunsWithTheVirtualClock) {
    Sim sim(SimOptions{.start = {23, 59, 59, 95}});
    Console con(sim, sim, sim, sim.files());
    con.reseed_from_clock();
    // As the PC's clock shows 23:59:59.95: at its last tick, 23:59:59.91.
    EXPECT_EQ(con.random_seed(), (59U * 256 + 91) * 65536 + 23U * 256 + 59);
    // 59.950 s plus 55 ms is 60.005 s, so the four fields roll over to zero together with 5 ms
    // left over.
    con.pause_ms(55);  // past midnight
    const TimeOfDay t = sim.time_of_day();
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 0);
    con.pause_ms(4);  // 9 ms past midnight
    EXPECT_EQ(sim.time_of_day().hundredths, 0) << "hundredths, not thousandths";
    con.pause_ms(1);
    EXPECT_EQ(sim.time_of_day().hundredths, 1);
}

// wait, now and take_time count nanoseconds, key_at milliseconds from the start of the run: the
// key at 15 ends the second wait at 15'000'000, not 15 ms after the 10'600'000 at which that wait
// began. now_ms() drops the fraction, so 10.6 ms reads as 10.
TEST(Sim, AWaitThatRunsToItsDeadlineWakesLateByTheWakeDelayAndAKeyWakesItOnTime) {
    Sim sim(SimOptions{.wake_delay_ns = 600'000});
    console::KeyQueue keys;
    sim.wait(keys, 10'000'000);
    EXPECT_EQ(sim.now(), 10'600'000);
    EXPECT_EQ(sim.now_ms(), 10);
    sim.key_at(15, 'k');
    sim.wait(keys, 20'000'000);
    EXPECT_EQ(sim.now(), 15'000'000);
    EXPECT_FALSE(keys.empty());
    sim.take_time(250'000);
    EXPECT_EQ(sim.now(), 15'250'000);
}

TEST(Sim, WaitingForAKeyThatNeverComesFailsWithThePicture) {
    Sim sim;
    Console con(sim, sim, sim, sim.files());
    con.write_text("waiting here"_cp);
    try {
        con.read_key();
        FAIL() << "a stall must not pass silently";
    } catch (const SimStalled& e) {
        EXPECT_NE(std::string(e.what()).find("waiting here"), std::string::npos);
    }
}

TEST(Sim, TheTimeLimitStopsARunThatGoesOnForEver) {
    Sim sim(SimOptions{.time_limit_ms = 5000});
    // Seven pauses end at 4900 ms and the eighth would end at 5600, so the limit cuts in during a
    // pause and the clock stops on 5000 exactly. The run has no status because the program never
    // exited.
    const auto run = run_on_sim(sim, [](Console& con) {
        for (;;) {
            con.pause_ms(700);
        }
    });
    EXPECT_FALSE(run.status.has_value());
    EXPECT_EQ(sim.now_ms(), 5000);
}

TEST(Sim, ScreensAreRecordedAsSeenWhenTheProgramBlocks) {
    Sim sim;
    sim.keep_pictures();
    Console con(sim, sim, sim, sim.files());
    con.write_text("one"_cp);
    con.clear_screen();
    con.write_text("two"_cp);  // "one" was never seen: nothing blocked in between
    con.pause_ms(100);
    con.pause_ms(100);  // same picture: no new snapshot
    con.write_text("!"_cp);
    con.pause_ms(100);
    // The program blocks at 0, 100 and 200 ms, which leaves snapshots at 0 and 200. screen_at()
    // gives the latest one not after the time asked, so 199 still shows "two ".
    ASSERT_EQ(sim.snapshots().size(), 2U);
    EXPECT_EQ(sim.screen_at(0).row_utf8(1).substr(0, 4), "two ");
    EXPECT_EQ(sim.screen_at(199).row_utf8(1).substr(0, 4), "two ");
    EXPECT_EQ(sim.screen_at(200).row_utf8(1).substr(0, 4), "two!");
    EXPECT_THROW(Sim().screen_at(0), std::out_of_range);
}

// Pictures at 0, 100, 200 and 300 ms ("0" to "3"): what is kept for each ask.
TEST(Sim, KeepsThePicturesTheTestAsksForAndAlwaysTheLastOne) {
    const auto first_rows = [](const Sim& sim) {
        std::string rows;
        for (const Snapshot& shot : sim.snapshots()) {
            rows += std::to_string(shot.at_ms) + ":" + shot.screen.row_utf8(1).substr(0, 1) + " ";
        }
        return rows;
    };
    struct Case {
        std::optional<SimMs> keep_from_ms;
        const char* kept;
    };
    // A start between two pictures also keeps the one standing at that moment: 150 keeps the
    // picture of 100 ms. With no ask the list stays empty, yet screen_at() still reaches the last
    // picture.
    for (const Case& c : {Case{std::nullopt, ""}, Case{0, "0:0 100:1 200:2 300:3 "},
                          Case{150, "100:1 200:2 300:3 "}, Case{200, "200:2 300:3 "}}) {
        Sim sim;
        if (c.keep_from_ms) {
            sim.keep_pictures(*c.keep_from_ms);
        }
        Console con(sim, sim, sim, sim.files());
        for (const char digit : std::string("0123")) {
            con.go_to(1, 1);
            con.write_text(static_cast<console::Byte>(digit));
            con.pause_ms(100);
        }
        EXPECT_EQ(first_rows(sim), c.kept) << c.keep_from_ms.value_or(-1);
        EXPECT_EQ(sim.screen_at(1000).row_utf8(1).substr(0, 1), "3") << "the last picture, always";
        if (c.keep_from_ms) {
            EXPECT_EQ(sim.screen_at(250).row_utf8(1).substr(0, 1), "2");
        }
        if (!c.keep_from_ms || *c.keep_from_ms > 0) {
            EXPECT_THROW(sim.screen_at(50), std::logic_error) << "not kept";
        }
    }
}

TEST(Sim, PicturesShowGlyphsAndColours) {
    Sim sim;
    Console con(sim, sim, sim, sim.files());
    con.set_text_mode(40);
    // The background is set before the clear so that the whole row takes it. Colour 14 comes after
    // the clear, which is why the 37 blanks still read as 7.
    con.set_background(1);
    con.clear_screen();
    con.set_text_colour(14);
    con.write_text("█ä"_cp);
    // 132 is 128 + 4: the 128 makes the cell blink, and the foreground picture shows the 4 alone.
    con.set_text_colour(132);
    con.write_text("x"_cp);
    EXPECT_EQ(text_picture(con.screen(), 1, 1), "█äx" + std::string(37, ' ') + "\n");
    EXPECT_EQ(foreground_picture(con.screen(), 1, 1), "EE4" + std::string(37, '7') + "\n");
    EXPECT_EQ(background_picture(con.screen(), 1, 1), std::string(40, '1') + "\n");
}

TEST(Sim, ABreakDueBeforeTheFirstWaitIsActedOnAtTheFirstOutput) {
    Sim sim;
    sim.break_at(0).keys_at(0, "a");
    const auto run = run_on_sim(sim, [](Console& con) {
        con.write_text("x"_cp);
        con.exit_program(0);
    });
    EXPECT_EQ(run.status, 255);
    // Here the key stands first in the script and the break still wins: had read_key() returned,
    // the status would be the code of 'a', 97.
    Sim reading;
    reading.keys_at(0, "a").break_at(0);
    EXPECT_EQ(run_on_sim(reading, [](Console& con) { con.exit_program(con.read_key()); }).status, 255)
        << "a break typed after a waiting key still ends the key read";
}

TEST(Sim, LookingForKeysWithoutEverWaitingFailsInsteadOfHanging) {
    Sim sim;
    Console con(sim, sim, sim, sim.files());
    EXPECT_THROW(for (;;) { con.key_waiting(); }, SimStalled);
}

TEST(Sim, TheBlinkPictureMarksBlinkingCells) {
    Sim sim;
    Console con(sim, sim, sim, sim.files());
    con.set_text_colour(132);
    con.write_text("ab"_cp);
    con.set_text_colour(4);
    con.write_text("c"_cp);
    EXPECT_EQ(blink_picture(con.screen(), 1, 1), "**" + std::string(78, '.') + "\n");
}

}  // namespace
}  // namespace sim
