// terminal_bench_probe: measurements on the real terminal backends, driven by
// bench/terminal_bench.py. Results go as "name value" lines to the file named by argv[2]; a
// recorded game's pictures (bench/game_bytes.py) go as the bytes the terminal gets for each.
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.hpp"
#include "console/replay.hpp"
#include "console/run_to_exit.hpp"
#include "console/scratch_store.hpp"
#include "core/game.hpp"
#include "core/stage_choice.hpp"
#include "core/turn.hpp"
#include "game/game_state.hpp"
#include "scenes/scene_player.hpp"
#include "terminal/files/posix_store.hpp"
#include "terminal/files/record_files.hpp"
#include "terminal/screen/drawing.hpp"
#include "terminal/session/system_clock.hpp"
#include "terminal/session/terminal_main.hpp"
#include "terminal/session/terminal_session.hpp"
#include "title/splash.hpp"

namespace {

using console::Console;
using console::operator""_cp;

std::ofstream results;

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void finish(Console& con) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    results << "peak_rss_kib " << usage.ru_maxrss << "\n";
    results.flush();
    con.exit_program(0);
}

// 500 pauses of 1 to 50 ms: how far past its deadline each one ends.
void pauses(Console& con) {
    terminal::SystemClock clock;
    con.set_text_mode(80);
    con.write_text("pauses"_cp);
    std::vector<double> late_ms;
    std::uint32_t seed = 1;
    for (int i = 0; i < 500; ++i) {
        seed = seed * 1103515245U + 12345U;
        const int ms = 1 + static_cast<int>((seed >> 16) % 50);
        const auto start = clock.now();
        con.pause_ms(ms);
        late_ms.push_back(static_cast<double>(clock.now() - start) / 1e6 - ms);
    }
    std::sort(late_ms.begin(), late_ms.end());
    results << "pause_overshoot_median_ms " << late_ms[250] << "\n"
            << "pause_overshoot_p99_ms " << late_ms[495] << "\n"
            << "pause_overshoot_max_ms " << late_ms.back() << "\n";
    finish(con);
}

// CPU used by a 10-second pause and by a 10-second wait for a key (the script sends it).
void idle(Console& con) {
    con.set_text_mode(80);
    con.write_text("idle"_cp);
    con.tone_off();  // waits until the speaker has started on its own thread: that is no idling
    double before = cpu_seconds();
    con.pause_ms(10'000);
    results << "cpu_10s_pause_ms " << (cpu_seconds() - before) * 1000 << "\n";
    con.write_text(" key"_cp);
    before = cpu_seconds();
    con.read_key();
    results << "cpu_10s_key_wait_ms " << (cpu_seconds() - before) * 1000 << "\n";
    finish(con);
}

// Pictures to count the bytes of: each after a key, so the script can tell them apart.
void frames(Console& con) {
    con.set_text_mode(80);
    con.write_text("frames"_cp);
    con.read_key();
    con.set_background(1);  // a full-screen change: every cell from black to blue, with text
    con.set_text_colour(14);
    con.clear_screen();
    for (int row = 1; row <= 25; ++row) {
        con.go_to(1, row);
        con.write_text("████████▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒░░░░░░░░ Elukkasi painaa 250 kg ░░░░░░░░▒▒▒▒▒▒▒▒▓▓▓▓"_cp);
    }
    con.read_key();
    con.go_to(40, 12);  // one cell
    con.write_text("X"_cp);
    con.read_key();
    // A stage-style frame: the creature's second frame, about 10 rows of 30 cells changed.
    con.set_text_colour(6);
    for (int row = 8; row <= 17; ++row) {
        con.go_to(25, row);
        con.write_text("▄▄██▀▀  ▄▄██████▀▀  ▄▄██▀▀  ▄▄"_cp);
    }
    con.read_key();
    finish(con);
}

// The splash as the game shows it, after a pause as the title's tune ends in one: the script
// times each picture as it arrives, from the first of the splash on.
void splash(Console& con) {
    con.set_text_mode(40);
    con.write_text("splash"_cp);
    con.pause_ms(1000);
    title::show_splash(con);
    con.pause_ms(500);  // shows the finished splash at once, as the game's line read does
    finish(con);
}

// After a second of silence for the recorder, 30 notes of 150 ms with silences of 150 to 177 ms
// between them, so that each change falls at another moment of the server's requests: the moment
// (CLOCK_MONOTONIC, ns) each note was asked for.
void tones(Console& con) {
    con.set_text_mode(80);
    con.write_text("tones"_cp);
    con.pause_ms(1000);
    for (int note = 0; note < 30; ++note) {
        timespec asked{};
        clock_gettime(CLOCK_MONOTONIC, &asked);
        con.tone_on(300 + 20 * note);
        results << "asked_" << note << " " << asked.tv_sec * 1'000'000'000LL + asked.tv_nsec << "\n";
        con.pause_ms(150);
        con.tone_off();
        con.pause_ms(150 + (note * 7) % 28);
    }
    con.pause_ms(500);
    finish(con);
}

// Turns of the larger stages as the turn loop plays them without a menu (the weight screen, the
// scene, the drift), two of each of stages 4, 5, 6 and 8, at a weight in the middle of the stage;
// after a key, so the script can begin to read.
void turns(Console& con) {
    con.set_text_mode(80);
    con.write_text("turns"_cp);
    con.read_key();
    for (const std::int16_t weight : {175, 250, 350, 525}) {
        game::GameState state;
        for (int turn = 0; turn < 2; ++turn) {
            state.weight = weight;
            state.stage = core::choose_stage(weight, state.stage);
            core::show_weight_screen(con, state);
            scenes::play_stage_scene(con, state, state.stage);
            core::drift(con, state);
        }
    }
    finish(con);
}

// A beep as a menu's wrong key gives, then silent turns (a picture every half second for 15 s) and
// an end screen's wait for a key: bench/speaker_rest.py measures the CPU of the program and of the
// sound server meanwhile.
void rest(Console& con) {
    con.set_text_mode(80);
    con.write_text("rest"_cp);
    con.tone_on(896);
    con.pause_ms(120);
    con.tone_off();
    for (std::int16_t turn = 0; turn < 30; ++turn) {
        con.go_to(1, 2);
        con.write_text(turn);
        con.pause_ms(500);
    }
    con.write_text(" key"_cp);
    con.read_key();
    finish(con);
}

// The first frame, then out: the script times exec to its first drawn picture.
void first_frame(Console& con) {
    con.set_text_mode(80);
    con.write_text("first"_cp);
    con.read_key();
    finish(con);
}

// A display on a clock of its own that runs as fast as it can: each picture painted as the
// terminal's drawing paints it, and in each wait the blink edges that the terminal wakes for. The
// bytes of each picture go to `out` as "picture N" and a line end, then the N bytes.
class PictureLog final : public console::Display, public console::Clock, public console::Speaker {
public:
    PictureLog(const terminal::TerminalSession& session, std::ofstream& out)
        : drawing_(session.painted(), 0), columns_(session.columns()), rows_(session.rows()), out_(out) {}

    void present(const console::Screen& screen) override {
        log(drawing_.present(screen, now_, columns_, rows_));
    }
    void bell() override {}
    void collect(console::KeyQueue& /*keys*/) override {}
    void wait(console::KeyQueue& /*keys*/, console::Instant deadline) override {
        now_ = std::min(deadline, drawing_.next_blink_edge(now_).value_or(console::no_deadline));
        if (drawing_.blink_due(now_)) {
            log(drawing_.again(now_, columns_, rows_));
        }
    }
    bool take_break() override { return false; }
    console::Instant now() override { return now_; }
    console::TimeOfDay time_of_day() override { return {}; }  // the replay's is the record's
    void tone_on(int /*hz*/, console::Instant /*late_by*/) override {}
    void tone_off(console::Instant /*late_by*/) override {}

private:
    void log(const std::string& bytes) {
        if (!bytes.empty()) {
            out_ << "picture " << bytes.size() << "\n" << bytes;
        }
    }

    terminal::Drawing drawing_;
    int columns_;
    int rows_;
    std::ofstream& out_;
    console::Instant now_ = 0;
};

// The record's game on the session's terminal, its pictures logged; the list is the one in the
// current folder, never written.
int game_pictures(const char* record_file, const char* results_file) {
    auto record = terminal::read_record(record_file);
    if (const auto* error = std::get_if<std::string>(&record)) {
        std::fprintf(stderr, "terminal_bench_probe: %s\n", error->c_str());
        return 1;
    }
    std::ofstream out(results_file, std::ios::binary);
    terminal::TerminalSession session;
    session.start();
    {
        PictureLog log(session, out);
        console::Replay replay(log, log, log, std::get<console::GameRecord>(std::move(record)), 1);
        terminal::PosixStore here(".");
        console::ScratchStore scratch(here);
        Console con(replay, replay, replay, scratch);
        console::run_to_exit(con, core::run_game);
    }
    session.stop("", "");
    return out.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "game") {
        return game_pictures(argv[2], argv[3]);
    }
    const std::map<std::string, std::function<void(Console&)>> runs = {
        {"pauses", pauses}, {"idle", idle},   {"frames", frames}, {"first-frame", first_frame},
        {"splash", splash}, {"tones", tones}, {"turns", turns},   {"rest", rest}};
    const auto run = argc == 3 ? runs.find(argv[1]) : runs.end();
    if (run == runs.end()) {
        std::fputs(
            "usage: terminal_bench_probe pauses|idle|frames|first-frame|splash|tones|turns|rest RESULTS\n"
            "       terminal_bench_probe game RECORD PICTURES\n",
            stderr);
        return 64;
    }
    results.open(argv[2]);
    return terminal::run_on_terminal(run->second);
}
