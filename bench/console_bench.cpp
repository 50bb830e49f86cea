// Google Benchmark: the work the console does per block of sound and per picture.
#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace
