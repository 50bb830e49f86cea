// Google Benchmark: the work the console does per block of sound and per picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/screen.hpp"
#include "terminal/picture.hpp"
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
    terminal::Painter painter({terminal::ColourDepth::xterm256, true, "", "", nullptr});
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

}  // namespace
