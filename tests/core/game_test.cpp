// Whole games from the start-up to the exit, on the sim with the real title, splash and scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/game.hpp"
#include "core/game_state.hpp"
#include "core/turn.hpp"
#include "core_sim.hpp"
#include "scenes/scene_player.hpp"
#include "title/splash.hpp"

namespace core {
namespace {

using console::operator""_cp;
using testing::TempDir;
using testing::weight_shown;

// The start-up with a key waiting from the first moment: the title builds up for 2.5 s and plays
// its tune once (2.91 s), the splash takes 12.3 s.
constexpr console::SimMs title_ms = 2500 + 2910;
constexpr console::SimMs splash_ms = 12300;
constexpr console::SimMs first_turn_ms = title_ms + splash_ms;
constexpr console::SimMs eating_ms = 13000;
// How long each stage's scene plays, stages 1 to 9.
constexpr std::array<console::SimMs, 9> stage_scene_ms = {10000, 8000, 6000, 6000, 6000, 5000, 8000, 8000, 8000};

const std::string header = "Enkkalista\r\n";

void play(console::Console& con) { run_game(con); }

TEST(StartUp, TitleSplashAndTheTwoKeysThenTheFirstTurnAtTwentyKiloInStageOne) {
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        ASSERT_EQ(testing::scene_ms(stage), stage_scene_ms[static_cast<std::size_t>(stage - 1)]);
    }
    const console::TimeOfDay start{18, 30, 0, 0};
    console::SimOptions options{.start = start, .time_limit_ms = first_turn_ms + stage_scene_ms[0]};
    console::Sim sim(options);
    sim.key_at(0, '\r').key_at(0, 'x');
    TempDir dir;
    const auto run = console::run_on_sim(sim, play, dir.path());
    EXPECT_FALSE(run.status.has_value());

    const console::Screen& title = sim.screen_at(title_ms - 1);
    EXPECT_EQ(title.columns(), 40);
    EXPECT_EQ(console::background_of(title.cell(1, 1).attribute), 1);
    ASSERT_FALSE(sim.tones().empty());
    EXPECT_EQ(sim.tones().front().at_ms, 2500) << "the tune follows the build-up";
    EXPECT_EQ(sim.tones().back(), (console::ToneChange{title_ms, 0})) << "one playing, then the splash";
    const console::Screen& splash = sim.screen_at(first_turn_ms - 1);
    EXPECT_EQ(splash.columns(), 40);
    EXPECT_EQ(console::background_of(splash.cell(1, 1).attribute), 3) << "the splash is on cyan";

    // The first turn is the stage 1 scene over the weight screen of 20 kg, seen at the same time of day.
    console::Sim reference(console::SimOptions{.start = testing::time_after(start, first_turn_ms)});
    {
        console::Console con(reference, reference, reference);
        con.set_text_mode(80);
        con.clear_screen();
        GameState state;
        show_weight_screen(con, state);
        scenes::play_stage_scene(con, state, 1);
    }
    std::vector<console::Snapshot> turn;
    for (const console::Snapshot& shot : sim.snapshots()) {
        if (shot.at_ms >= first_turn_ms) {
            turn.push_back({shot.at_ms - first_turn_ms, shot.screen});
        }
    }
    ASSERT_EQ(turn.size(), reference.snapshots().size());
    for (std::size_t i = 0; i < turn.size(); ++i) {
        EXPECT_EQ(turn[i].at_ms, reference.snapshots()[i].at_ms);
        EXPECT_EQ(console::text_picture(turn[i].screen), console::text_picture(reference.snapshots()[i].screen));
        EXPECT_EQ(turn[i].screen, reference.snapshots()[i].screen);
    }
}

TEST(StartUp, AnyKeyEndsTheTitleAndIsTheFirstKeyOfTheLineAfterTheSplash) {
    console::Sim sim(console::SimOptions{.time_limit_ms = 40000});
    sim.key_at(6000, 'a');                        // in the second playing of the tune
    sim.key_at(30000, '\r').key_at(32000, 'x');  // Enter ends the line, one more key starts the game
    TempDir dir;
    console::run_on_sim(sim, play, dir.path());
    const console::SimMs splash_start = 2500 + 2 * 2910;
    EXPECT_EQ(sim.tones().back(), (console::ToneChange{splash_start, 0}));
    console::Sim alone;
    console::Console splash_alone(alone, alone, alone);
    title::show_splash(splash_alone);
    const console::Screen& before = splash_alone.screen();
    const console::Screen& echoed = sim.screen_at(splash_start + splash_ms);
    int changed = 0;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= 40; ++column) {
            if (before.cell(column, row) != echoed.cell(column, row)) {
                ++changed;
                EXPECT_EQ(echoed.cell(column, row).ch, 'a');
            }
        }
    }
    EXPECT_EQ(changed, 1) << "the title's key is echoed at the splash's cursor";
    EXPECT_EQ(sim.screen_at(31999).columns(), 40) << "the game waits for the key after Enter";
    EXPECT_EQ(sim.screen_at(32000).columns(), 80);
}

TEST(StartUp, WithoutKeysAfterTheStartTheGameGoesOnTurnAfterTurnWithoutAMenu) {
    console::Sim sim(console::SimOptions{.time_limit_ms = 3LL * 60 * 60 * 1000});
    sim.key_at(0, '\r').key_at(0, 'x');
    TempDir dir;
    dir.write(header);
    const auto run = console::run_on_sim(sim, play, dir.path());
    EXPECT_FALSE(run.status.has_value());
    for (const console::Snapshot& shot : sim.snapshots()) {
        if (shot.at_ms >= first_turn_ms) {
            ASSERT_EQ(shot.screen.columns(), 80) << "a menu at " << shot.at_ms << " ms";
        }
    }
    EXPECT_EQ(dir.read(), header);
}

}  // namespace
}  // namespace core
