// Google Benchmark: the work the console does per block of sound and per picture, and the list
// read from a high-score file of 1 GB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.hpp"
#include "console/text_file.hpp"
#include "terminal/files/posix_store.hpp"
#include "terminal/screen/painter.hpp"
#include "terminal/sound/tone_queue.hpp"

namespace {

// One audio callback's worth of square wave (256 samples at 48 kHz).
void render_square_block(benchmark::State& state) {
    std::vector<float> out(256);
    double phase = 0.0;
    for (auto _ : state) {
        phase = terminal::render_square(out, terminal::speaker_frequency(225), 48000.0, phase, 0.2F);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(render_square_block);

// The bytes of a picture that changes every cell, as present() works them out, from the screen
// to the view to the painter's bytes.
void bytes_of_a_picture(benchmark::State& state) {
    console::Screen screens[2];
    for (int n = 0; n < 1999; ++n) {  // the last cell would scroll
        screens[0].set_text_colour(n & 15);
        screens[0].set_background((n >> 4) & 7);
        screens[0].put(static_cast<console::Byte>('A' + n % 26));
        screens[1].set_text_colour((n + 1) & 15);
        screens[1].set_background(1);
        screens[1].put(219);
    }
    terminal::Painter painter({.depth = terminal::ColourDepth::xterm256,
                               .own_depth = terminal::ColourDepth::xterm256,
                               .erases_in_colour = true,
                               .controls = {.erase_characters = true,
                                            .erase_to_row_end = true,
                                            .column_move = true,
                                            .repeat = true},
                               .show_cursor = "",
                               .hide_cursor = "",
                               .encode = nullptr});
    std::size_t bytes = 0;
    int i = 0;
    for (auto _ : state) {
        bytes +=
            painter
                .paint(terminal::screen_view(screens[i ^= 1], 80, 25, true, terminal::ColourDepth::xterm256))
                .size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(bytes_of_a_picture);

// The list's first line from a file of 1 GB with no line end (the file system's zeros, a sparse
// file): the reads pass over the first 16 MiB and give up there with a read error. Aim: well
// under a tenth of a second, whatever the file's size.
void list_from_a_gigabyte_without_a_line_end(benchmark::State& state) {
    std::string name = (std::filesystem::temp_directory_path() / "pallerokamu-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(name.data());
    const auto path = folder / "enkka.dat";
    {
        std::ofstream(path, std::ios::binary);
    }
    std::filesystem::resize_file(path, 1ULL << 30);
    terminal::PosixStore store(folder);
    for (auto _ : state) {
        console::TextFile file;
        file.open_read(store, "enkka.dat");
        try {
            benchmark::DoNotOptimize(file.read_line(1));
            state.SkipWithError("a gigabyte read through");
        } catch (const console::FileError& refused) {
            int code = refused.code;  // the read stops at the longest list it takes
            benchmark::DoNotOptimize(code);
        }
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * console::longest_text);
    std::filesystem::remove_all(folder);
}
BENCHMARK(list_from_a_gigabyte_without_a_line_end)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
