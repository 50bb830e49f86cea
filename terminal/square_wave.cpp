// The square-wave synthesis of the speaker.
#include "terminal/square_wave.hpp"

#include <algorithm>
#include <cmath>

namespace terminal {

// Advances a phase by hz / sample_rate per sample: from phase 0, 12000 Hz at 48000 gives two
// samples high, two low.
double render_square(std::span<float> out, double hz, double sample_rate, double phase, float amplitude) {
    if (hz <= 0.0) {
        std::fill(out.begin(), out.end(), 0.0F);
        return 0.0;
    }
    const double step = hz / sample_rate;
    for (float& sample : out) {
        sample = phase < 0.5 ? amplitude : -amplitude;
        phase += step;
        // Dropping all whole cycles wraps the phase even when a step exceeds 1.
        phase -= std::floor(phase);
    }
    return phase;
}

}  // namespace terminal
