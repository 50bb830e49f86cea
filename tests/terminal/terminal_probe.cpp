// terminal_probe: scripted screens on the real terminal backends, for the terminal tests to read
// back through a terminal emulator. The first argument names the script.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "console/console.hpp"
#include "core/game_end.hpp"
#include "core/meals.hpp"
#include "terminal/session/terminal_main.hpp"
#include "title/title_screen.hpp"

namespace {

using console::Byte;
using console::Console;
using console::operator""_cp;

// The picture stays until the test types q.
[[noreturn]] void end_on_q(Console& con) {
    while (con.read_key() != 'q') {
    }
    con.exit_program(0);
}

// Every colour as a foreground on black, every background under white, the shades and blocks,
// and a blinking line; then keys until 'q'.
void colours(Console& con) {
    con.set_text_mode(80);
    for (int fg = 0; fg < 16; ++fg) {
        con.set_text_colour(fg);
        con.write_text("fg"_cp);
        con.write_text(static_cast<std::int16_t>(fg));
        con.write_text(" ░▒▓█▀▄"_cp);
        con.write_line();
    }
    for (int bg = 0; bg < 8; ++bg) {
        con.set_text_colour(15);
        con.set_background(bg);
        con.write_text("bg"_cp);
        con.write_text(static_cast<std::int16_t>(bg));
        con.write_text(" ░▒▓█"_cp);
        con.write_line();
    }
    con.set_background(0);
    con.set_text_colour(128 + 14);
    con.write_text("BLINK"_cp);
    con.set_text_colour(7);
    con.write_text(" still"_cp);
    end_on_q(con);
}

// The 40-column mode: letters, shades and blocks on blue.
void forty(Console& con) {
    con.set_text_mode(40);
    con.set_background(1);
    con.set_text_colour(14);
    con.clear_screen();
    con.write_text("Ab░▒▓█▀▄ä"_cp);
    con.go_to(39, 25);
    con.write_text("Z"_cp);
    con.go_to(3, 2);
    end_on_q(con);
}

// A file line full of escape sequences, shown as glyphs under a marker that must stay.
void file_line(Console& con) {
    con.set_text_mode(80);
    con.write_text("MARKER"_cp);
    con.write_line();
    auto file = con.open_read("escapes.txt");
    con.write_text(con.read_line(file, 255));
    con.close_file(file);
    con.write_line();
    con.write_text("END"_cp);
    end_on_q(con);
}

// Every key's codes, one key a line; the newest at the bottom.
void keys(Console& con) {
    con.set_text_mode(80);
    con.write_text("keys"_cp);
    con.write_line();
    for (;;) {
        const Byte key = con.read_key();
        con.write_text(static_cast<std::int16_t>(key));
        if (key == 0) {
            con.write_text(" "_cp);
            con.write_text(static_cast<std::int16_t>(con.read_key()));
        }
        con.write_line();
    }
}

// A long paste: its length, a hash of its bytes and how many were above ASCII, once `count` keys
// have come.
void paste(Console& con) {
    constexpr int count = 100'000;
    con.set_text_mode(80);
    con.write_text("ready"_cp);
    con.write_line();
    std::uint32_t hash = 2166136261U;
    int high = 0;
    for (int i = 0; i < count; ++i) {
        const Byte key = con.read_key();
        hash = (hash ^ key) * 16777619U;
        high += key >= 0x80 ? 1 : 0;
    }
    con.write_text(
        std::string_view(std::to_string(count) + " " + std::to_string(hash) + " " + std::to_string(high)));
    con.write_line();
    end_on_q(con);
}

// Deeper until the stack runs out; the volatile frame keeps the compiler from making a loop of it.
int overflow(int depth) {
    volatile char frame[1024];  // NOLINT(modernize-avoid-c-arrays)
    frame[0] = static_cast<char>(depth);
    if (depth < 0) {
        return 0;
    }
    return overflow(depth + 1) + frame[0];
}

// A picture to leave behind, then one of the ways out on a key: 'q' exit 0, 'f' a missing file,
// 'c' a crash, 'o' a stack overflow, 't' an exception of ours; any other key waits on (Ctrl-C, signals).
void ways_out(Console& con) {
    con.set_text_mode(80);
    con.set_text_colour(14);
    con.set_background(1);
    con.write_text("Elukkasi painaa 250 kg"_cp);
    con.write_line();
    con.set_text_colour(7);
    con.set_background(0);
    con.write_text("toinen rivi"_cp);
    con.write_line();
    for (;;) {
        switch (con.read_key()) {
            case 'q':
                con.exit_program(0);
            case 'f':
                con.open_read("no-such-file.dat");
                break;
            case 'o':
                std::printf("%d", overflow(0));
                break;
            case 't':
                throw std::logic_error("a fault of the probe");
            case 'c': {
                volatile std::uintptr_t nowhere =
                    16;  // unmapped, and hidden from the compiler: the crash is the point
                std::printf("%d",
                            *reinterpret_cast<volatile int*>(nowhere));  // NOLINT(performance-no-int-to-ptr)
                break;
            }
            default:
                break;
        }
    }
}

// A blue screen while a key is awaited: resize and suspend tests look at it.
void blue(Console& con) {
    con.set_text_mode(80);
    con.set_background(1);
    con.set_text_colour(15);
    con.clear_screen();
    con.write_text("top left"_cp);
    con.go_to(73, 25);
    con.write_text("bottom"_cp);
    con.go_to(1, 2);
    end_on_q(con);
}

// An entry appended to enkka.dat, then "appended" (or the runtime error) until q.
void append(Console& con) {
    con.set_text_mode(80);
    con.write_text("appending"_cp);
    con.write_line();
    auto file = con.open_append("enkka.dat");
    con.write_text(file, "Probe Painolla 311"_cp);
    con.write_line(file);
    con.close_file(file);
    con.write_text("appended"_cp);
    end_on_q(con);
}

// How many keys came before Enter: a paste of any length is counted.
void count(Console& con) {
    con.set_text_mode(80);
    con.write_text("counting"_cp);
    con.write_line();
    long keys = 0;
    while (con.read_key() != 13) {
        ++keys;
    }
    con.write_text(std::string_view("counted " + std::to_string(keys)));
    end_on_q(con);
}

// A whole new screen every millisecond, for ever: output enough to fill any terminal's buffer.
void flood(Console& con) {
    con.set_text_mode(80);
    for (int frame = 0;; ++frame) {
        con.set_background(frame % 8);
        con.clear_screen();
        for (int row = 1; row <= 25; ++row) {
            con.go_to(1, row);
            con.write_text(std::string_view(std::string(79, static_cast<char>('A' + (frame + row) % 26))));
        }
        con.pause_ms(1);
    }
}

// "ready", a key, then a busy half second outside the console before the next key is read: a
// Ctrl-C typed meanwhile is first seen by that key read, at the game moment of the key before it.
void late_break(Console& con) {
    con.set_text_mode(80);
    con.write_text("ready"_cp);
    con.read_key();
    con.write_text(" busy"_cp);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    end_on_q(con);
}

// "start", a pause of a second, "after", and then the code of the next key until q.
void hold(Console& con) {
    con.set_text_mode(80);
    con.write_text("start"_cp);
    con.pause_ms(1000);
    con.write_text(" after"_cp);
    con.write_line();
    con.write_text(static_cast<std::int16_t>(con.read_key()));
    end_on_q(con);
}

// 225 Hz for 300 ms, then 300 Hz for 200 ms, after a second of silence for the recorder.
void tones(Console& con) {
    con.set_text_mode(80);
    con.write_text("tones"_cp);
    con.pause_ms(1000);
    con.tone_on(225);
    con.pause_ms(300);
    con.tone_on(300);
    con.pause_ms(200);
    con.tone_off();
    con.pause_ms(500);
    con.exit_program(0);
}

// A beep of 150 ms every 450 ms until a key, each counted on the screen: the sound server may go
// away and come back meanwhile.
void beeps(Console& con) {
    con.set_text_mode(80);
    con.write_text("beeps"_cp);
    for (std::int16_t beep = 1; !con.key_waiting(); ++beep) {
        con.go_to(1, 2);
        con.write_text(beep);
        con.tone_on(896);
        con.pause_ms(150);
        con.tone_off();
        con.pause_ms(300);
    }
    con.read_key();
    con.exit_program(0);
}

// For a sound server stopped and continued meanwhile: a trill of 30 ms notes until a key, then
// after each key in turn silence, 700 Hz, silence, 350 Hz, and the end; each part says its name.
void stall(Console& con) {
    con.set_text_mode(80);
    con.write_text("trill"_cp);
    for (bool high = false; !con.key_waiting(); high = !high) {
        con.tone_on(high ? 550 : 440);
        con.pause_ms(30);
    }
    for (const int hz : {0, 700, 0, 350}) {
        con.read_key();
        if (hz == 0) {
            con.tone_off();
            con.write_text(" quiet"_cp);
        } else {
            con.tone_on(hz);
            con.write_text(hz == 700 ? " high"_cp : " low"_cp);
        }
    }
    con.read_key();
    con.tone_off();
    con.pause_ms(300);
    con.exit_program(0);
}

// A silent pause of 3 s between two words: a continue with no stop before it must not lengthen it.
void silent_pause(Console& con) {
    con.set_text_mode(80);
    con.write_text("pause"_cp);
    con.pause_ms(3000);
    con.write_text(" over"_cp);
    con.read_key();
    con.exit_program(0);
}

// Two playings of the title tune, as the title screen plays them, between a second of silence
// for the recorder and half a second more at the end. Between them the title screen looks for a
// key, here as slowly as a busy machine may: the next playing still starts on the very sample on
// which the first ended.
void title_tune(Console& con) {
    con.set_text_mode(40);
    con.write_text("tune"_cp);
    con.pause_ms(1000);
    title::title_tune(con);
    con.key_waiting();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    title::title_tune(con);
    con.pause_ms(500);
    con.exit_program(0);
}

// The title tune twice, then the end of a game whose creature weighs 250 kg: the name typed, its
// entry appended to enkka.dat, the list, and the final Enter. A whole game in seconds, for the
// soak that stops the program at random moments of it.
void tune_and_entry(Console& con) {
    con.set_text_mode(80);
    con.write_text("tune"_cp);
    con.write_line();
    con.pause_ms(1000);
    title::title_tune(con);
    title::title_tune(con);
    game::GameState state;
    state.weight = 250;
    core::end_game(con, state);
}

// The end of a game whose creature weighs 250 kg, as the game ends: the name typed, its entry, the
// list and the final Enter.
void entry(Console& con) {
    con.set_text_mode(80);
    game::GameState state;
    state.weight = 250;
    core::end_game(con, state);
}

}  // namespace

int main(int argc, char** argv) {
    // "entry" starts as the game starts: the list opened first (the machine's when setgid games,
    // then the group let go of), the warning where it cannot take an entry.
    if (argc == 2 && std::string_view(argv[1]) == "entry") {
        terminal::StartingList list = terminal::open_list_first(1, argv);
        return terminal::run_command(1, argv, entry, std::move(list), static_cast<int>(core::meals.size()));
    }
    const std::map<std::string, std::function<void(Console&)>> scripts = {
        {"colours", colours},
        {"forty", forty},
        {"file", file_line},
        {"keys", keys},
        {"paste", paste},
        {"ways-out", ways_out},
        {"blue", blue},
        {"tones", tones},
        {"beeps", beeps},
        {"stall", stall},
        {"pause", silent_pause},
        {"append", append},
        {"count", count},
        {"flood", flood},
        {"hold", hold},
        {"late-break", late_break},
        {"title-tune", title_tune},
        {"tune-and-entry", tune_and_entry},
    };
    const auto script = argc == 2 ? scripts.find(argv[1]) : scripts.end();
    if (script == scripts.end()) {
        std::fputs(
            "usage: terminal_probe "
            "colours|forty|file|keys|paste|ways-out|blue|tones|beeps|stall|pause|append|"
            "count|flood|hold|late-break|title-tune|tune-and-entry|entry\n",
            stderr);
        return 64;
    }
    return terminal::run_on_terminal(script->second);
}
