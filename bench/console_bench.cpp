// Google Benchmark: the work the console does per block of sound and per picture, and the list
// read from a high-score file of 1 GB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/text_file.hpp"
#include "terminal/palette.hpp"
#include "terminal/square_wave.hpp"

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

// The colours of a whole 80x25 picture, as present() works them out.
void colours_of_a_picture(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (int cell = 0; cell < 2000; ++cell) {
            const auto c =
                terminal::terminal_colours(terminal::ColourDepth::xterm256, cell & 15, (cell >> 4) & 7);
            sum += c.foreground + c.background;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(colours_of_a_picture);

// The list's first line from a file of 1 GB with no line end (the file system's zeros, a sparse
// file): the whole gigabyte is passed over before the text ends. Aim: well under a second.
void list_from_a_gigabyte_without_a_line_end(benchmark::State& state) {
    std::string name = (std::filesystem::temp_directory_path() / "pallerokamu-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(name.data());
    const auto path = folder / "enkka.dat";
    { std::ofstream(path, std::ios::binary); }
    std::filesystem::resize_file(path, 1ULL << 30);
    for (auto _ : state) {
        console::TextFile file;
        file.open_read(path);
        benchmark::DoNotOptimize(file.read_line(1));
        benchmark::DoNotOptimize(file.read_line(255));
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * (std::int64_t{1} << 30));
    std::filesystem::remove_all(folder);
}
BENCHMARK(list_from_a_gigabyte_without_a_line_end)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
