// Whole games from the start-up to the exit, on the sim with the real title, splash and scenes.
#include "core/game.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/meals.hpp"
#include "core/stage_choice.hpp"
#include "core/turn.hpp"
#include "core_sim.hpp"
#include "game/game_state.hpp"
#include "scenes/scene_player.hpp"
#include "title/splash.hpp"
#include "title/title_lines.hpp"
#include "title/title_tune.hpp"

namespace core {
namespace {

using console::operator""_cp;
using testing::list_header;
using testing::weight_shown;

// The start-up with a key waiting from the first moment: the title builds up for 2.5 s and plays
// its tune once (2.91 s), the splash takes 12.3 s.
constexpr sim::SimMs title_ms = title::title_build_up_ms + title::title_tune_ms;
constexpr sim::SimMs splash_ms = 12300;
constexpr sim::SimMs first_turn_ms = title_ms + splash_ms;
constexpr sim::SimMs eating_ms = 13000;
// How long each stage's scene plays, stages 1 to 9.
constexpr std::array<sim::SimMs, 9> stage_scene_ms = {10000, 8000, 6000, 6000, 6000, 5000, 8000, 8000, 8000};

void play(console::Console& con) { run_game(con); }

TEST(StartUp, TitleSplashAndTheTwoKeysThenTheFirstTurnAtTwentyKiloInStageOne) {
    for (std::int16_t stage = 1; stage <= 9; ++stage) {
        ASSERT_EQ(testing::scene_ms(stage), stage_scene_ms[static_cast<std::size_t>(stage - 1)]);
    }
    const console::TimeOfDay start{18, 30, 0, 0};
    sim::SimOptions options{.start = start, .time_limit_ms = first_turn_ms + stage_scene_ms[0]};
    sim::Sim sim(options);
    sim.keep_pictures();
    sim.key_at(0, '\r').key_at(0, 'x');
    const auto run = sim::run_on_sim(sim, play);
    EXPECT_FALSE(run.status.has_value());

    const console::Screen& title = sim.screen_at(title_ms - 1);
    EXPECT_EQ(title.columns(), 40);
    EXPECT_EQ(console::background_of(title.cell(1, 1).attribute), 1);
    ASSERT_FALSE(sim.tones().empty());
    EXPECT_EQ(sim.tones().front().at_ms, title::title_build_up_ms) << "the tune follows the build-up";
    EXPECT_EQ(sim.tones().back(), (sim::ToneChange{title_ms, 0})) << "one playing, then the splash";
    const console::Screen& splash = sim.screen_at(first_turn_ms - 1);
    EXPECT_EQ(splash.columns(), 40);
    EXPECT_EQ(console::background_of(splash.cell(1, 1).attribute), 3) << "the splash is on cyan";

    // The first turn is the stage 1 scene over the weight screen of 20 kg, seen at the same time of day.
    sim::Sim reference(sim::SimOptions{.start = sim::time_after(start, first_turn_ms)});
    reference.keep_pictures();
    {
        console::Console con(reference, reference, reference, reference.files());
        con.set_text_mode(80);
        con.clear_screen();
        game::GameState state;
        show_weight_screen(con, state);
        scenes::play_stage_scene(con, state, 1);
    }
    std::vector<sim::Snapshot> turn;
    for (const sim::Snapshot& shot : sim.snapshots()) {
        if (shot.at_ms >= first_turn_ms) {
            turn.push_back({shot.at_ms - first_turn_ms, shot.screen});
        }
    }
    ASSERT_EQ(turn.size(), reference.snapshots().size());
    for (std::size_t i = 0; i < turn.size(); ++i) {
        EXPECT_EQ(turn[i].at_ms, reference.snapshots()[i].at_ms);
        EXPECT_EQ(sim::text_picture(turn[i].screen), sim::text_picture(reference.snapshots()[i].screen));
        EXPECT_EQ(turn[i].screen, reference.snapshots()[i].screen);
    }
}

TEST(StartUp, TheCreatureStartsAtTwentyKilo) {
    // Stage 1 scrolls its weight line away, but its draw 5 tells the weight: pick the start time
    // that makes the first scene's draw 5.
    const sim::SimOptions start = testing::start_for({{first_turn_ms, 6, 5}});
    sim::Sim sim(sim::SimOptions{.start = start.start, .time_limit_ms = first_turn_ms + 1000});
    sim.keep_pictures();
    sim.key_at(0, '\r').key_at(0, 'x');
    sim::run_on_sim(sim, play);
    EXPECT_EQ(testing::row_text(sim.screen_at(first_turn_ms), 24), "Painoni laski 20 k,g eli ruoki homo!");
}

TEST(StartUp, AnyKeyEndsTheTitleAndIsTheFirstKeyOfTheLineAfterTheSplash) {
    sim::Sim sim(sim::SimOptions{.time_limit_ms = 40000});
    sim.keep_pictures();
    sim.key_at(6000, 'a');                       // in the second playing of the tune
    sim.key_at(30000, '\r').key_at(32000, 'x');  // Enter ends the line, one more key starts the game
    sim::run_on_sim(sim, play);
    const sim::SimMs splash_start = title::title_build_up_ms + 2 * title::title_tune_ms;
    EXPECT_EQ(sim.tones().back(), (sim::ToneChange{splash_start, 0}));
    sim::Sim alone;
    console::Console splash_alone(alone, alone, alone, alone.files());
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

// The tune looks for a key only through key_waiting, which leaves a Ctrl-Break alone: the first
// playing ends in full, and the break acts at the splash's first output, before its first pause.
TEST(StartUp, CtrlBreakDuringTheTuneActsAtTheSplashsFirstOutput) {
    sim::Sim sim(sim::SimOptions{.time_limit_ms = 40000});
    sim.break_at(3000).key_at(4000, 'a');  // both in the first playing
    const auto run = sim::run_on_sim(sim, play);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(sim.tones().size(), title::title_tune_notes.size() + 1)
        << "one playing and the silence after it";
    EXPECT_EQ(sim.tones().back(), (sim::ToneChange{title_ms, 0}));
    EXPECT_EQ(sim.now_ms(), title_ms) << "not one pause of the splash ran";
    EXPECT_EQ(run.screen.columns(), 40);
    EXPECT_EQ(console::background_of(run.screen.cell(1, 1).attribute), 3) << "the splash's cyan";
    std::string shown;
    for (int row = 1; row <= console::screen_rows; ++row) {
        for (int column = 1; column <= 40; ++column) {
            if (run.screen.cell(column, row).ch != ' ') {
                shown += static_cast<char>(run.screen.cell(column, row).ch);
            }
        }
    }
    EXPECT_EQ(shown, "^C") << "no piece of the logo: " << sim::text_picture(run.screen);
}

TEST(StartUp, WithoutKeysAfterTheStartTheGameGoesOnTurnAfterTurnWithoutAMenu) {
    sim::Sim sim(sim::SimOptions{.time_limit_ms = 3LL * 60 * 60 * 1000});
    sim.keep_pictures();
    sim.key_at(0, '\r').key_at(0, 'x');
    sim.files().put("enkka.dat", list_header);
    const auto run = sim::run_on_sim(sim, play);
    EXPECT_FALSE(run.status.has_value());
    for (const sim::Snapshot& shot : sim.snapshots()) {
        if (shot.at_ms >= first_turn_ms) {
            ASSERT_EQ(shot.screen.columns(), 80) << "a menu at " << shot.at_ms << " ms";
        }
    }
    EXPECT_EQ(sim.files().contents(), list_header);
}

// A whole game of thirty meals, every key typed at once at the start: the title's Enter, the key
// after the splash, thirty choices each with the key that closes its screen, the key after the
// end message, the name and the final Enter. Every turn then opens a menu.
// The choices, over and over: each meal is followed by beer, which quenches the thirst, and meat
// comes often enough for the creature to live through all thirty.
constexpr std::string_view meal_cycle = "1525354555";
constexpr std::string_view name = "PALLERO";

std::string thirty_meal_keys() {
    std::string keys = "\rx";
    for (int meal = 0; meal < 30; ++meal) {
        keys += meal_cycle[static_cast<std::size_t>(meal) % meal_cycle.size()];
        keys += 'x';
    }
    return keys + "k" + std::string(name) + "\r\r";
}

struct Game {
    console::TimeOfDay start;
    sim::SimRun run;
    std::vector<sim::Snapshot> snapshots;
    std::string file;
};

Game thirty_meals(const console::TimeOfDay& start) {
    sim::Sim sim(sim::SimOptions{.start = start});
    sim.keep_pictures();
    sim.keys_at(0, thirty_meal_keys());
    sim.files().put("enkka.dat", list_header);
    const auto run = sim::run_on_sim(sim, play);
    return {start, run, sim.snapshots(), sim.files().contents()};
}

TEST(WholeGame, ThirtyMealsFromTheStartUpToTheExit) {
    // The first evening start, by the second, at which the creature ends heavy enough for the list.
    std::optional<Game> game;
    for (int second = 0; second < 600 && !game; ++second) {
        Game candidate = thirty_meals(sim::time_after({19, 0, 0, 0}, second * 1000LL));
        if (candidate.file != list_header) {
            game = std::move(candidate);
        }
    }
    ASSERT_TRUE(game.has_value());

    // Each turn shows two frames; the eating screens between them end on their last line. A spoiled
    // meal shows nothing that a person could see: its closing key is already waiting.
    std::vector<sim::Snapshot> frames;
    std::vector<sim::SimMs> meals_eaten;
    for (const sim::Snapshot& shot : game->snapshots) {
        if (shot.at_ms < first_turn_ms) {
            continue;
        }
        if (shot.screen.columns() == 80) {
            frames.push_back(shot);
        } else if (sim::row_showing(shot.screen, " Annathan pian lisää!!")) {
            meals_eaten.push_back(shot.at_ms);
        }
    }
    ASSERT_EQ(frames.size(), 2 * 30 + 1) << "thirty turns, then the end";
    const sim::Snapshot end = frames.back();
    frames.pop_back();

    // Turn by turn: its length by its stage and meal, and the weight moved by one of the turn's
    // drift steps and one of the meal's own steps (or the loss of a spoiled meal), as the tables
    // give them: each step on its own is the feeding and turn tests' to check.
    const auto moved_by = [&](int from, int to, char choice, bool eaten) {
        const Meal& meal = meals[static_cast<std::size_t>(choice - '1')];
        for (const int d : drift_steps) {
            for (const int m : eaten ? std::vector<int>(meal.weight_steps.begin(), meal.weight_steps.end())
                                     : std::vector<int>{-spoiled_loss}) {
                if (from + d + m == to) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_EQ(frames.front().at_ms, first_turn_ms);
    int weights_seen = 0;
    std::int16_t stage = 1;
    for (std::size_t turn = 0; turn < 30; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        const sim::SimMs starts = frames[2 * turn].at_ms;
        const sim::SimMs next = turn + 1 < 30 ? frames[2 * turn + 2].at_ms : end.at_ms;
        const bool eaten =
            std::ranges::any_of(meals_eaten, [&](sim::SimMs t) { return t > starts && t < next; });
        const char choice = meal_cycle[turn % meal_cycle.size()];
        if (choice == '5') {
            EXPECT_TRUE(eaten) << "beer never spoils";
        }
        const std::optional<int> weight = weight_shown(frames[2 * turn].screen);
        EXPECT_EQ(weight, weight_shown(frames[2 * turn + 1].screen)) << "both frames of a turn";
        stage = weight ? choose_stage(static_cast<std::int16_t>(*weight), stage) : 1;  // stage 1 hides it
        EXPECT_EQ(next - starts,
                  stage_scene_ms[static_cast<std::size_t>(stage - 1)] + (eaten ? eating_ms : 0));
        const std::optional<int> next_weight =
            turn + 1 < 30 ? weight_shown(frames[2 * turn + 2].screen) : std::nullopt;
        if (weight && next_weight) {
            EXPECT_TRUE(moved_by(*weight, *next_weight, choice, eaten))
                << *weight << " kg to " << *next_weight;
        }
        weights_seen += weight ? 1 : 0;
    }
    EXPECT_GT(weights_seen, 20);
    EXPECT_GE(meals_eaten.size(), 18U);

    // The end: the thirty menus, the entry, the list and the exit.
    ASSERT_EQ(game->run.status, 0);
    const std::string entry = game->file.substr(list_header.size());
    ASSERT_TRUE(entry.starts_with("PALLERO Painolla ") && entry.ends_with("\r\n")) << entry;
    const int final_weight = std::stoi(entry.substr(17));
    EXPECT_GT(final_weight, 200);
    const std::optional<int> last_shown = weight_shown(frames[2 * 29].screen);
    ASSERT_TRUE(last_shown.has_value());
    EXPECT_TRUE(moved_by(*last_shown, final_weight, meal_cycle[29 % meal_cycle.size()], true));
    EXPECT_EQ(end.screen, game->run.screen);
    EXPECT_EQ(testing::trimmed_rows(end.screen, 1, 9),
              "Aikasi loppu äjjä!\n Pääsit TOP äärettömään listaan jätkä!\n Annahan nimes!: PALLERO\nE\n" +
                  entry.substr(0, entry.size() - 2) + "\n\n\n\n\n");
}

}  // namespace
}  // namespace core
