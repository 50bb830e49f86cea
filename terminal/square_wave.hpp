// The speaker's sound as a plain function: a square wave at the frequency the PC's timer would
// make (console's speaker_frequency), rendered sample by sample with its phase carried over, so a retune has
// no gap or jump.
#pragma once

#include <span>

#include "console/backend.hpp"

namespace terminal {

using console::speaker_frequency;

// Fills `out` with a square wave of `hz` (0: silence) at `sample_rate`, starting at `phase`
// (cycles, 0 to 1: the first half high, the second low), and returns the phase after the last
// sample, from which the next block goes on. Silence returns phase 0, so a new tone starts afresh.
double render_square(std::span<float> out, double hz, double sample_rate, double phase, float amplitude);

}  // namespace terminal
