// The speaker's square wave rendered to samples: its frequency, its phase across a retune, and
// the tones that are not played.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "terminal/sound/tone_queue.hpp"

namespace terminal {
namespace {

constexpr double wave_rate = 48000.0;

// Sign changes at their sample positions.
std::vector<std::size_t> crossings(const std::vector<float>& samples) {
    std::vector<std::size_t> at;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            at.push_back(i);
        }
    }
    return at;
}

double measured_hz(const std::vector<float>& samples) {
    const auto at = crossings(samples);
    return static_cast<double>(at.size() - 1) / 2.0 /
           (static_cast<double>(at.back() - at.front()) / wave_rate);
}

std::vector<float> render(double hz, std::size_t n, double& phase) {
    std::vector<float> out(n);
    phase = render_square(out, hz, wave_rate, phase, 0.2F);
    return out;
}

TEST(SquareWave, FrequencyFromZeroCrossingsWithinHalfAPercent) {
    for (const int hz : {19, 100, 225, 300, 440, 888, 2000, 8000}) {
        double phase = 0.0;
        const auto samples = render(speaker_frequency(hz), 48000, phase);
        EXPECT_NEAR(measured_hz(samples), hz, hz * 0.005) << hz;
        for (const float s : samples) {
            ASSERT_EQ(std::abs(s), 0.2F);
        }
    }
}

TEST(SquareWave, RetuneKeepsThePhaseSoNoHalfCycleIsCutShort) {
    // Rendering in blocks with a retune between them is the same as one wave whose step changes.
    double phase = 0.0;
    auto first = render(225.0, 1000, phase);
    const double phase_at_retune = phase;
    const auto second = render(300.0, 1000, phase);
    double expected = phase_at_retune;
    for (std::size_t i = 0; i < second.size(); ++i) {
        ASSERT_EQ(second[i], expected < 0.5 ? 0.2F : -0.2F) << i;
        expected += 300.0 / wave_rate;
        expected -= std::floor(expected);
    }
    // The half cycle running at the retune ends where the phase says, not at once.
    first.insert(first.end(), second.begin(), second.end());
    const auto at = crossings(first);
    for (std::size_t i = 1; i < at.size(); ++i) {
        const auto gap = static_cast<double>(at[i] - at[i - 1]);
        EXPECT_GE(gap, wave_rate / 300.0 / 2.0 - 1.0) << "a cut-short half cycle at sample " << at[i];
        EXPECT_LE(gap, wave_rate / 225.0 / 2.0 + 1.0);
    }
}

TEST(SquareWave, SilenceIsZeroAndANewToneStartsAfresh) {
    double phase = 0.37;
    const auto quiet = render(0.0, 100, phase);
    EXPECT_EQ(phase, 0.0);
    for (const float s : quiet) {
        EXPECT_EQ(s, 0.0F);
    }
    const auto again = render(225.0, 10, phase);
    EXPECT_EQ(again[0], 0.2F);
}

}  // namespace
}  // namespace terminal
