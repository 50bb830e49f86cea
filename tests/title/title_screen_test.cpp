// The title screen on the sim: its picture and colours, the build-up, and the tune until a key.
#include "title/title_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pictures.hpp"
#include "sim/screen_compare.hpp"
#include "sim/sim.hpp"
#include "title/title_lines.hpp"
#include "title/title_tune.hpp"

namespace {

using sim::ToneChange;

struct TitleRun {
    sim::Sim sim;
    console::Console con{sim, sim, sim, sim.files()};
};

constexpr sim::SimMs tune_starts = title::title_build_up_ms;
constexpr sim::SimMs playing_ms = title::title_tune_ms;

// One playing of the tune from `start_ms`: its notes, then the silence after them.
void add_playing(std::vector<ToneChange>& tones, sim::SimMs start_ms) {
    sim::SimMs at = start_ms;
    for (const title::Note& note : title::title_tune_notes) {
        tones.push_back({at, note.hz});
        at += note.ms;
    }
    tones.push_back({at, 0});
}

// Every line of the title table stands on a row of its own from column 1, in the table's order,
// its leading blanks in its colour too, and nothing else is written on the all-blue screen.
TEST(TitleScreen, EveryLineStandsInItsColourInTheTablesOrder) {
    TitleRun run;
    run.sim.key_at(0, 'x');
    title::show_title(run.con);
    const console::Screen& screen = run.con.screen();
    ASSERT_EQ(screen.columns(), 40);
    std::string blue_screen;
    for (int row = 1; row <= console::screen_rows; ++row) {
        blue_screen += std::string(40, '1') + "\n";
    }
    EXPECT_TRUE(sim::same_backgrounds(screen, blue_screen));

    int previous_row = 0;
    std::size_t written = 0;
    for (const title::TitleLine& line : title::title_lines) {
        const std::string text = console::to_utf8(line.text);
        SCOPED_TRACE(text);
        const std::optional<int> row = sim::row_showing(screen, text);
        ASSERT_TRUE(row.has_value()) << sim::text_picture(screen);
        EXPECT_GT(*row, previous_row) << "in the table's order, each on a row of its own";
        for (int column = 1; column <= static_cast<int>(line.text.size()); ++column) {
            EXPECT_TRUE(
                sim::same_colours(screen.cell(column, *row).attribute,
                                  static_cast<console::Attribute>(console::colour::blue << 4 | line.colour)))
                << "column " << column;
        }
        previous_row = *row;
        written +=
            static_cast<std::size_t>(std::ranges::count_if(line.text, [](char c) { return c != ' '; }));
    }
    std::size_t shown = 0;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= 40; ++column) {
            shown += screen.cell(column, row).ch != ' ' ? 1 : 0;
        }
    }
    EXPECT_EQ(shown, written) << "nothing but the table's lines:\n" << sim::text_picture(screen);
}

// What the player sees of it, line by line: the name in light magenta, the blue line unseen on
// the blue screen, the blinking red prompt the only thing that blinks, the cursor under it.
TEST(TitleScreen, TheNameTheHiddenLineAndTheBlinkingPrompt) {
    TitleRun run;
    run.sim.key_at(0, 'x');
    title::show_title(run.con);
    const console::Screen& screen = run.con.screen();

    const std::optional<int> name = sim::row_showing(screen, "             PALLEROKAMU");
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(console::foreground_of(screen.cell(14, *name).attribute), console::colour::light_magenta);
    const std::optional<int> hidden = sim::row_showing(screen, " Tämä on psycho versio Pumpelonista!");
    ASSERT_TRUE(hidden.has_value());
    EXPECT_EQ(console::foreground_of(screen.cell(2, *hidden).attribute), console::colour::blue);

    const std::string prompt = "             <BUTTONII>";
    const std::optional<int> prompt_row = sim::row_showing(screen, prompt);
    ASSERT_TRUE(prompt_row.has_value());
    EXPECT_TRUE(sim::same_colours(screen.cell(14, *prompt_row).attribute, console::colour::blink |
                                                                              console::colour::blue << 4 |
                                                                              console::colour::red));
    std::string blinking;
    for (int row = 1; row <= console::screen_rows; ++row) {
        const std::size_t lit = row == *prompt_row ? prompt.size() : 0;
        blinking += std::string(lit, '*') + std::string(40 - lit, '.') + "\n";
    }
    EXPECT_EQ(sim::blink_picture(screen), blinking)
        << "the prompt blinks, its leading blanks too, and nothing else";

    EXPECT_EQ(screen.cursor_column(), 1);
    EXPECT_EQ(screen.cursor_row(), *prompt_row + 1);
    EXPECT_TRUE(sim::same_colours(screen.attribute(), 0x80 | 1 << 4 | 4));
}

// The lines come one by one: each pause shows the lines written before it, down to the line
// before the pause, and the tune starts when the last line is up.
TEST(TitleScreen, BuildsUpLineByLineBeforeTheFirstNote) {
    TitleRun run;
    run.sim.key_at(0, 'x').keep_pictures();
    title::show_title(run.con);

    // The lowest written row on each picture the player saw before the tune.
    struct Seen {
        sim::SimMs at_ms;
        int lowest_row;  // 0: nothing written yet

        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    for (const sim::Snapshot& snapshot : run.sim.snapshots()) {
        if (snapshot.at_ms > tune_starts) {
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
    const console::Screen& finished = run.con.screen();
    std::vector<Seen> expected = {{0, 0}};
    sim::SimMs at = title::title_first_pause_ms;
    for (const title::TitleLine& line : title::title_lines) {
        if (line.pause_ms > 0) {
            expected.push_back({at, *sim::row_showing(finished, console::to_utf8(line.text))});
            at += line.pause_ms;
        }
    }
    expected.push_back({at, *sim::row_showing(finished, console::to_utf8(title::title_lines.back().text))});
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].at_ms, expected[i].at_ms) << "picture " << i;
        EXPECT_EQ(seen[i].lowest_row, expected[i].lowest_row) << "picture " << i;
    }
    EXPECT_EQ(at, tune_starts);
    ASSERT_FALSE(run.sim.tones().empty());
    EXPECT_EQ(run.sim.tones().front(), (ToneChange{tune_starts, title::title_tune_notes.front().hz}));
}

// The key is looked at only when a playing has ended, so it never cuts the tune short.
TEST(TitleScreen, TunePlaysToItsEndAfterTheKeyAndLeavesTheKeyWaiting) {
    struct Case {
        sim::SimMs key_ms;
        int playings;
    };
    const Case cases[] = {
        {0, 1},                                          // before the title appears
        {tune_starts / 2, 1},                            // during the build-up
        {tune_starts, 1},                                // as the first note sounds
        {tune_starts + playing_ms / 2, 1},               // in the middle of the first playing
        {tune_starts + playing_ms, 1},                   // the moment the first playing ends
        {tune_starts + playing_ms + 1, 2},               // just after it: the tune is already playing again
        {tune_starts + playing_ms + playing_ms / 2, 2},  // during the second playing
        {tune_starts + 2 * playing_ms + 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key at " + std::to_string(c.key_ms) + " ms");
        TitleRun run;
        run.sim.key_at(c.key_ms, 'k');
        title::show_title(run.con);

        std::vector<ToneChange> expected;
        for (int playing = 0; playing < c.playings; ++playing) {
            add_playing(expected, tune_starts + playing_ms * playing);
        }
        EXPECT_EQ(run.sim.tones(), expected);
        EXPECT_EQ(run.sim.now_ms(), tune_starts + playing_ms * c.playings);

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
    for (sim::SimMs start = tune_starts; start + playing_ms <= 60'000; start += playing_ms) {
        add_playing(expected, start);
    }
    ASSERT_GE(sim.tones().size(), expected.size());
    const std::vector<ToneChange> first(sim.tones().begin(),
                                        sim.tones().begin() + static_cast<long>(expected.size()));
    EXPECT_EQ(first, expected);
    EXPECT_EQ(expected.size(), (60'000 - tune_starts) / playing_ms * (title::title_tune_notes.size() + 1));
}

}  // namespace
