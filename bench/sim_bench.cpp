// sim_bench: whole turns on the sim, as tests of game code run them: turns a second and the peak
// memory, keeping no picture (as a test that asks for none) or every one. Usage: sim_bench
// [TURNS] [--keep-pictures]; prints "name value" lines.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/stage_choice.hpp"
#include "core/turn.hpp"
#include "game/game_state.hpp"
#include "scenes/scene_player.hpp"
#include "sim/sim.hpp"

int main(int argc, char** argv) {
    const long turns = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100'000;
    const bool keep = argc > 2 && std::string_view(argv[2]) == "--keep-pictures";
    // The weights of the nine stages in turn, so every scene is played.
    constexpr std::int16_t weights[] = {20, 75, 125, 175, 250, 350, 450, 525, 700};
    sim::Sim sim(sim::SimOptions{.time_limit_ms = INT64_MAX / 2'000'000});
    if (keep) {
        sim.keep_pictures();
    }
    console::Console con(sim, sim, sim, sim.files());
    game::GameState state;
    con.set_text_mode(80);
    const auto start = std::chrono::steady_clock::now();
    for (long turn = 0; turn < turns; ++turn) {
        state.weight = weights[turn % 9];
        state.stage = core::choose_stage(state.weight, state.stage);
        core::show_weight_screen(con, state);
        scenes::play_stage_scene(con, state, state.stage);
        core::drift(con, state);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("turns %ld\npictures_kept %zu\nturns_per_second %.0f\npeak_rss_kib %ld\n", turns,
                sim.snapshots().size(), static_cast<double>(turns) / seconds, usage.ru_maxrss);
    return 0;
}
