// The speaker's sample clock fed with made-up device times: two playings of the title tune and a
// silence, on a steady device, one whose clock runs 0.5% slow, one whose reported times step by
// 40 ms, one that runs dry for 50 ms in the middle of a note (and one that holds more after it),
// and one that takes its first buffers all at once.
#include "terminal/tone_schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace terminal {
namespace {

constexpr double rate = 48000.0;
constexpr std::uint64_t buffer = 256;
constexpr double latency = 0.052;
constexpr double lead = 0.040;       // how far ahead of its sound the device asks for a buffer
constexpr double sound_lag = 0.003;  // the device sounds sample 0 this long after the stream time 0
constexpr double tune_start = 0.100;
constexpr double seconds = 8.0;

// The title tune's notes, as the game plays them.
struct Note {
    double hz;
    int ms;
};
// clang-format off
const std::vector<Note> tune = {
    {225, 300}, {300, 200}, {125, 300}, {100, 200}, {335, 300}, {230, 200},
    {225, 230}, {300, 120}, {225, 230}, {300, 330}, {125, 300}, {343, 200},
};
// clang-format on

// Two playings from tune_start, each ended by a silence; between them the title screen looks for
// a key, which on a busy machine can take a few milliseconds, enough for a buffer to begin in
// that silence. Then silence.
constexpr double key_check = 0.006;
std::vector<ToneChange> two_playings() {
    std::vector<ToneChange> changes;
    double at = tune_start;
    for (int playing = 0; playing < 2; ++playing) {
        for (const Note& note : tune) {
            changes.push_back({at, note.hz});
            at += note.ms / 1000.0;
        }
        changes.push_back({at, 0.0});
        at += key_check;
    }
    return changes;
}

// The changes that the game has made by the moment the device asks.
struct GameChanges {
    std::vector<ToneChange> all;
    std::size_t next = 0;
    double now = 0.0;

    const ToneChange* front() const {
        return next < all.size() && all[next].at <= now ? &all[next] : nullptr;
    }
    void pop() { ++next; }
};

// A device: when sample n sounds, and when it asks for the buffer that starts with sample n.
struct Device {
    const char* name;
    std::function<double(double n)> sounds_at;
    std::function<double(double n)> asks_at;
};

void PrintTo(const Device& device, std::ostream* os) { *os << device.name; }

// One run of a single tone as it came out.
struct Heard {
    double hz;
    std::uint64_t first;
    std::uint64_t count;
};

struct Playing {
    std::vector<Heard> heard;  // the tones, without the silences
    double offset_at_end = 0.0;
};

Playing play(const Device& device) {
    ToneSchedule schedule(rate);
    schedule.restart(0.0, latency);
    GameChanges game{two_playings()};
    std::vector<Heard> runs;
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(seconds * rate); n += buffer) {
        const double at = static_cast<double>(n);
        DeviceTimes times{device.sounds_at(at), device.asks_at(at)};
        game.now = times.now;
        schedule.lay_out(buffer, times, game, [&](double hz, std::uint64_t count) {
            if (!runs.empty() && runs.back().hz == hz) {
                runs.back().count += count;
            } else {
                runs.push_back({hz, runs.empty() ? 0 : runs.back().first + runs.back().count, count});
            }
        });
    }
    Playing playing{{}, schedule.offset()};
    for (const Heard& run : runs) {
        if (run.hz != 0.0) {
            playing.heard.push_back(run);
        }
    }
    return playing;
}

std::uint64_t samples_of(const Note& note) { return static_cast<std::uint64_t>(note.ms) * 48; }

// How much later than the game asked (plus the latency) the note's first sample sounds.
double lateness(const Device& device, const Heard& heard, const ToneChange& asked) {
    return device.sounds_at(static_cast<double>(heard.first)) - (asked.at + latency);
}

// clang-format off
const Device steady{"steady",
    [](double n) { return sound_lag + n / rate; },
    [](double n) { return sound_lag + n / rate - lead; }};
const Device slow_by_half_a_percent{"slow_by_half_a_percent",
    [](double n) { return sound_lag + n / rate * 1.005; },
    [](double n) { return sound_lag + n / rate * 1.005 - lead; }};
// The sound server's report of its latency steps by 40 ms one and a half seconds in; the device
// itself runs on as before.
const Device reports_step_by_40_ms{"reports_step_by_40_ms",
    [](double n) { return sound_lag + n / rate + (n >= 1.5 * rate ? 0.040 : 0.0); },
    [](double n) { return sound_lag + n / rate - lead; }};
// It asks for its first eight buffers at once, as a stream does when it starts.
const Device fills_at_the_start{"fills_at_the_start",
    [](double n) { return sound_lag + n / rate; },
    [](double n) { return std::max(0.0013, sound_lag + n / rate - lead); }};
// clang-format on

class SteadyRhythm : public ::testing::TestWithParam<Device> {};

INSTANTIATE_TEST_SUITE_P(ToneSchedule, SteadyRhythm,
                         ::testing::Values(steady, slow_by_half_a_percent, reports_step_by_40_ms,
                                           fills_at_the_start),
                         [](const auto& device) { return std::string(device.param.name); });

// Every note of both playings lasts the samples of its pause, give or take the slow following of
// the device (1 ms in a second of sound) and a sample of rounding; and after the silence the
// clock is back with the device.
TEST_P(SteadyRhythm, EveryNoteLastsTheSamplesOfItsPause) {
    const Playing playing = play(GetParam());
    ASSERT_EQ(playing.heard.size(), 2 * tune.size());
    for (std::size_t i = 0; i < playing.heard.size(); ++i) {
        const Note& note = tune[i % tune.size()];
        SCOPED_TRACE("note " + std::to_string(i % tune.size() + 1) + " of playing " +
                     std::to_string(i / tune.size() + 1));
        EXPECT_EQ(playing.heard[i].hz, note.hz);
        const double slack = static_cast<double>(samples_of(note)) * ToneSchedule::most_slew + 1.0;
        EXPECT_NEAR(static_cast<double>(playing.heard[i].count), static_cast<double>(samples_of(note)),
                    slack);
    }
    EXPECT_NEAR(playing.offset_at_end, 0.0, 1e-9);
}

TEST(ToneSchedule, OnASteadyDeviceEveryNoteSoundsAFixedTimeAfterItWasAskedFor) {
    const Playing playing = play(steady);
    const std::vector<ToneChange> asked = two_playings();
    for (std::size_t i = 0, k = 0; i < playing.heard.size(); ++i, ++k) {
        k += asked[k].hz == 0.0 ? 1 : 0;  // the silence between the playings
        EXPECT_NEAR(lateness(steady, playing.heard[i], asked[k]), sound_lag, 1.0 / rate) << "note " << i;
    }
}

// The device runs dry for 50 ms during the fourth note: that note still sounds whole, the fifth
// gives up the 50 ms so that the tune is back in step with the game, and the rest is exact.
TEST(ToneSchedule, AnUnderrunIsTakenUpAtTheNextToneChange) {
    constexpr double gap = 0.050;
    const double dry_from = (tune_start + latency + 0.9) * rate;  // 100 ms into the fourth note
    const Device runs_dry{
        "runs_dry", [=](double n) { return sound_lag + n / rate + (n >= dry_from ? gap : 0.0); },
        [=](double n) { return sound_lag + n / rate - lead + (n >= dry_from ? gap : 0.0); }};
    const Playing playing = play(runs_dry);
    ASSERT_EQ(playing.heard.size(), 2 * tune.size());
    const std::vector<ToneChange> asked = two_playings();
    for (std::size_t i = 0, k = 0; i < playing.heard.size(); ++i, ++k) {
        k += asked[k].hz == 0.0 ? 1 : 0;
        const Note& note = tune[i % tune.size()];
        const double short_by = i == 4 ? gap * rate : 0.0;
        EXPECT_NEAR(static_cast<double>(playing.heard[i].count),
                    static_cast<double>(samples_of(note)) - short_by, 1.0)
            << "note " << i;
        if (i > 4) {
            EXPECT_NEAR(lateness(runs_dry, playing.heard[i], asked[k]), sound_lag, 1.0 / rate)
                << "note " << i;
        }
    }
}

// The device runs dry for 50 ms during the fourth note and then holds 30 ms more (its target
// length grew), so it asks for every later sample 30 ms sooner: with the schedule told, no change
// comes too late for its sample, the fifth note gives up only the 20 ms of the gap that the longer
// latency does not take, and every later note sounds 30 ms later than before, whole.
TEST(ToneSchedule, ALongerLatencyAfterAnUnderrunTakesUpItsGap) {
    constexpr double gap = 0.050;
    constexpr double longer = 0.030;
    const double dry_from = (tune_start + latency + 0.9) * rate;
    const auto after = [=](double n, double value) { return n >= dry_from ? value : 0.0; };
    const Device holds_more{"holds_more", [=](double n) { return sound_lag + n / rate + after(n, gap); },
                            [=](double n) { return sound_lag + n / rate - lead + after(n, gap - longer); }};
    ToneSchedule schedule(rate);
    schedule.restart(0.0, latency);
    GameChanges game{two_playings()};
    std::vector<Heard> runs;
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(seconds * rate); n += buffer) {
        const double at = static_cast<double>(n);
        const bool first_dry = at >= dry_from && at < dry_from + buffer;
        if (first_dry) {
            schedule.lengthen(longer);
        }
        DeviceTimes times{holds_more.sounds_at(at), holds_more.asks_at(at), first_dry};
        game.now = times.now;
        schedule.lay_out(buffer, times, game, [&](double hz, std::uint64_t count) {
            if (!runs.empty() && runs.back().hz == hz) {
                runs.back().count += count;
            } else {
                runs.push_back({hz, runs.empty() ? 0 : runs.back().first + runs.back().count, count});
            }
        });
    }
    std::erase_if(runs, [](const Heard& run) { return run.hz == 0.0; });
    ASSERT_EQ(runs.size(), 2 * tune.size());
    const std::vector<ToneChange> asked = two_playings();
    for (std::size_t i = 0, k = 0; i < runs.size(); ++i, ++k) {
        k += asked[k].hz == 0.0 ? 1 : 0;
        const double short_by = i == 4 ? (gap - longer) * rate : 0.0;
        EXPECT_NEAR(static_cast<double>(runs[i].count),
                    static_cast<double>(samples_of(tune[i % tune.size()])) - short_by, 1.0)
            << "note " << i;
        if (i > 4) {
            EXPECT_NEAR(lateness(holds_more, runs[i], asked[k]), sound_lag + longer, 1.5 / rate)
                << "note " << i;
        }
    }
}

// The host's own word that the device ran dry counts as much as its times.
TEST(ToneSchedule, AReportedUnderflowWaitsForTheNextToneChange) {
    ToneSchedule schedule(rate);
    schedule.restart(0.0, latency);
    GameChanges game{{{0.0, 440.0}, {0.5, 220.0}}};
    std::uint64_t n = 0;
    std::vector<double> hz_at_buffer;
    const auto one_buffer = [&](double shift, bool underflow) {
        const double t = static_cast<double>(n) / rate;
        DeviceTimes times{sound_lag + t + shift, sound_lag + t - lead + shift, underflow};
        game.now = times.now;
        schedule.lay_out(buffer, times, game, [](double, std::uint64_t) {});
        n += buffer;
    };
    while (static_cast<double>(n) < 0.2 * rate) {
        one_buffer(0.0, false);
    }
    one_buffer(0.020, true);
    EXPECT_NEAR(schedule.offset(), 0.020, 1e-9) << "not slewed while 440 Hz sounds";
    while (static_cast<double>(n) < 0.4 * rate) {
        one_buffer(0.020, false);
    }
    EXPECT_NEAR(schedule.offset(), 0.020, 1e-9);
    while (static_cast<double>(n) < 0.7 * rate) {
        one_buffer(0.020, false);
    }
    EXPECT_EQ(schedule.hz(), 220.0);
    EXPECT_NEAR(schedule.offset(), 0.0, 1e-9) << "slewed at the change to 220 Hz";
}

}  // namespace
}  // namespace terminal
