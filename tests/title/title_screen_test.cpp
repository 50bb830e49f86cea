// The title screen on the sim: its picture and colours, the build-up, and the tune until a key.
#include "title/title_screen.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "sim/screen_compare.hpp"
#include "sim/sim.hpp"

namespace {

using sim::ToneChange;

struct TitleRun {
    sim::Sim sim;
    console::Console con{sim, sim, sim, sim.files()};
};

// The twelve notes from `start_ms`, then the silence after them.
void add_playing(std::vector<ToneChange>& tones, sim::SimMs start_ms) {
    constexpr int notes[12][2] = {{225, 300}, {300, 200}, {125, 300}, {100, 200}, {335, 300}, {230, 200},
                                  {225, 230}, {300, 120}, {225, 230}, {300, 330}, {125, 300}, {343, 200}};
    sim::SimMs at = start_ms;
    for (const auto& note : notes) {
        tones.push_back({at, note[0]});
        at += note[1];
    }
    tones.push_back({at, 0});
}

TEST(TitleScreen, FinishedScreenWithItsColoursAndCursor) {
    TitleRun run;
    run.sim.key_at(0, 'x');
    title::show_title(run.con);
    const console::Screen& screen = run.con.screen();

    ASSERT_EQ(screen.columns(), 40);
    EXPECT_EQ(sim::text_picture(screen, 1, 20),
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "                                        \n"
              "             PALLEROKAMU                \n"
              "            -------------               \n"
              "                                        \n"
              " Tämä on psycho versio Pumpelonista!    \n"
              " Tekiä ei ota mitään vastuuta jos joku  \n"
              " eläintten suojelia erehtyy pelailemaan \n"
              " tätä utopisen sairasta peliä!!!!!!!!!! \n"
              "                                        \n"
              "        Tää on ihan Zupasta!!!          \n"
              "                                        \n"
              "              By Vempu.                 \n"
              "                                        \n"
              "             <BUTTONII>                 \n"
              "                                        \n"
              "                                        \n");
    // Blanks written as part of a line take its colour; the rest keeps the grey of the clear.
    EXPECT_TRUE(sim::same_foregrounds(screen,
                                      "7777777777777777777777777777777777777777\n"
                                      "DDDDDDDDDDDDDDDDDDDDDDDD7777777777777777\n"
                                      "5555555555555555555555555777777777777777\n"
                                      "7777777777777777777777777777777777777777\n"
                                      "1111111111111111111111111111111111117777\n"
                                      "6666666666666666666666666666666666666677\n"
                                      "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE7\n"
                                      "2222222222222222222222222222222222222227\n"
                                      "7777777777777777777777777777777777777777\n"
                                      "3333333333333333333333333333337777777777\n"
                                      "7777777777777777777777777777777777777777\n"
                                      "0000000000000000000000077777777777777777\n"
                                      "7777777777777777777777777777777777777777\n"
                                      "4444444444444444444444477777777777777777\n"
                                      "7777777777777777777777777777777777777777\n",
                                      5, 19));
    const std::string all_blue(40, '1');
    std::string blue_screen;
    for (int row = 1; row <= 25; ++row) {
        blue_screen += all_blue + "\n";
    }
    EXPECT_TRUE(sim::same_backgrounds(screen, blue_screen));
    for (int column = 1; column <= 23; ++column) {
        EXPECT_TRUE(console::blinks(screen.cell(column, 18).attribute)) << "column " << column;
    }
    EXPECT_FALSE(console::blinks(screen.cell(1, 16).attribute));
    std::string blinking;
    for (int row = 1; row <= 25; ++row) {
        blinking += (row == 18 ? std::string(23, '*') + std::string(17, '.') : std::string(40, '.')) + "\n";
    }
    EXPECT_EQ(sim::blink_picture(screen), blinking) << "the prompt blinks and nothing else does";

    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), 19);
    EXPECT_TRUE(sim::same_colours(screen.attribute(), 0x80 | 1 << 4 | 4));
}

TEST(TitleScreen, BuildsUpLineByLineFor2500MsBeforeTheFirstNote) {
    TitleRun run;
    run.sim.key_at(0, 'x').keep_pictures();
    title::show_title(run.con);

    // The lowest written row on each picture the player saw before the tune.
    struct Seen {
        sim::SimMs at_ms;
        int lowest_row;  // 0: nothing written yet
    };
    const std::vector<Seen> expected = {{0, 0},     {200, 7},   {500, 9},   {800, 10}, {1100, 11},
                                        {1400, 12}, {1700, 14}, {2000, 16}, {2500, 18}};
    std::vector<Seen> seen;
    for (const sim::Snapshot& snapshot : run.sim.snapshots()) {
        if (snapshot.at_ms > 2500) {
            break;
        }
        int lowest = 0;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 40; ++column) {
                if (snapshot.screen.cell(column, row).ch != ' ') {
                    lowest = row;
                }
            }
        }
        seen.push_back({snapshot.at_ms, lowest});
    }
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].at_ms, expected[i].at_ms) << "picture " << i;
        EXPECT_EQ(seen[i].lowest_row, expected[i].lowest_row) << "picture " << i;
    }
    ASSERT_FALSE(run.sim.tones().empty());
    EXPECT_EQ(run.sim.tones().front(), (ToneChange{2500, 225}));
}

// The key is looked at only when a playing has ended, so it never cuts the tune short.
TEST(TitleScreen, TunePlaysToItsEndAfterTheKeyAndLeavesTheKeyWaiting) {
    struct Case {
        sim::SimMs key_ms;
        int playings;
    };
    const Case cases[] = {
        {0, 1},     // before the title appears
        {1000, 1},  // during the build-up
        {2500, 1},  // as the first note sounds
        {4000, 1},  // in the middle of the first playing
        {5410, 1},  // the moment the first playing ends
        {5411, 2},  // just after it: the tune is already playing again
        {8000, 2},  // during the second playing
        {8321, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key at " + std::to_string(c.key_ms) + " ms");
        TitleRun run;
        run.sim.key_at(c.key_ms, 'k');
        title::show_title(run.con);

        std::vector<ToneChange> expected;
        for (int playing = 0; playing < c.playings; ++playing) {
            add_playing(expected, 2500 + 2910 * playing);
        }
        EXPECT_EQ(run.sim.tones(), expected);
        EXPECT_EQ(run.sim.now_ms(), 2500 + 2910 * c.playings);

        const console::Screen before_read = run.con.screen();
        EXPECT_TRUE(run.con.key_waiting());
        EXPECT_EQ(run.con.read_key(), 'k');
        EXPECT_EQ(run.con.screen(), before_read) << "the key is not echoed";
    }
}

TEST(TitleScreen, KeysTypedEarlyAllStayWaitingInOrder) {
    TitleRun run;
    run.sim.key_at(100, 'a').key_at(3000, 'b').extended_at(4000, 72);
    title::show_title(run.con);
    EXPECT_EQ(run.con.read_key(), 'a');
    EXPECT_EQ(run.con.read_key(), 'b');
    EXPECT_EQ(run.con.read_key(), 0);
    EXPECT_EQ(run.con.read_key(), 72);
}

TEST(TitleScreen, WithoutAKeyTheTuneRepeatsWithoutEnd) {
    sim::Sim sim({.start = {12, 0, 0, 0}, .time_limit_ms = 60'000});
    console::Console con(sim, sim, sim, sim.files());
    EXPECT_THROW(title::show_title(con), sim::SimTimeLimit);

    std::vector<ToneChange> expected;
    for (sim::SimMs start = 2500; start + 2910 <= 60'000; start += 2910) {
        add_playing(expected, start);
    }
    ASSERT_GE(sim.tones().size(), expected.size());
    const std::vector<ToneChange> first(sim.tones().begin(),
                                        sim.tones().begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(first, expected);
    EXPECT_EQ(expected.size(), 19u * 13u);
}

}  // namespace
