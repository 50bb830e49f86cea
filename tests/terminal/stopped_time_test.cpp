// The time stopped, from made-up moments of running: a stop in a tone, the speaker's thread running
// (and handing the server more samples) before the continue is counted, the program's own stop in
// a silent pause, a continue with no stop before it, a stop too short to see, and a thread that
// merely waited.
#include "terminal/session/stopped_time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

constexpr Instant ms = 1'000'000;

// One thing the program's threads do, at a moment in milliseconds.
struct Step {
    enum Kind { runs, sounds_until, continued, continued_after_own_stop } kind;
    Instant at_ms;
};

struct StopCase {
    const char* name;
    std::vector<Step> steps;
    Instant stopped_ms;

    friend void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }
};

class StoppedTimeCases : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedTimeCases, CountsTheStopFromTheLastSampleHeard) {
    StoppedTime stopped(0);
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
            case Step::runs:
                stopped.running(step.at_ms * ms);
                break;
            case Step::sounds_until:
                stopped.sounds_until(step.at_ms * ms);
                break;
            case Step::continued:
            case Step::continued_after_own_stop:
                stopped.running(step.at_ms * ms);
                stopped.continued(step.at_ms * ms, step.kind == Step::continued_after_own_stop);
                break;
        }
    }
    EXPECT_EQ(stopped.total(), GetParam().stopped_ms * ms);
}

using enum Step::Kind;

// A tone sounds: the speaker's thread runs every few milliseconds and the server holds 10 ms of
// samples beyond; stopped at 1000 ms, continued at 1400 ms.
const std::vector<Step> tone_until_the_stop = {
    {runs, 995}, {sounds_until, 1005}, {runs, 997}, {runs, 1000}, {sounds_until, 1010}};

std::vector<Step> then(std::vector<Step> steps, const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedTimeCases,
    testing::Values(
        // The server plays its 10 ms into the stop: the game's time runs on that long.
        StopCase{"InATone", then(tone_until_the_stop, {{continued, 1400}}), 390},
        // The speaker's thread runs first after the stop, hands the server more samples and runs
        // again before the game's thread counts the continue: the stop is the same.
        StopCase{"CountedLate",
                 then(tone_until_the_stop,
                      {{runs, 1400}, {sounds_until, 1412}, {runs, 1402}, {runs, 1405}, {continued, 1406}}),
                 390},
        // The program's own stop (Ctrl-Z) in a silent pause: nothing runs from the pause's start,
        // so the stop is counted from there, which may lengthen that pause but never shortens it.
        StopCase{
            "OwnStopInASilentPause", {{runs, 100}, {sounds_until, 50}, {continued_after_own_stop, 900}}, 800},
        // A continue from outside in a silent pause, with no stop before it (kill -CONT): nothing.
        StopCase{
            "ContinueWithoutAStop", {{runs, 100}, {sounds_until, 50}, {continued, 900}, {runs, 1500}}, 0},
        // Two stops: each counted once.
        StopCase{
            "TwoStops",
            then(tone_until_the_stop, {{continued, 1400}, {runs, 1450}, {continued_after_own_stop, 1700}}),
            640},
        // Shorter than a thread's own waits: left in, and an earlier long wait without a stop
        // is not taken for it.
        StopCase{
            "TooShortToSee", {{runs, 100}, {runs, 600}, {runs, 612}, {continued_after_own_stop, 625}}, 0},
        // A thread that waited without a stop: nothing counted, whenever a continue comes later.
        StopCase{"NoContinue", {{runs, 100}, {runs, 600}, {runs, 700}}, 0}),
    [](const testing::TestParamInfo<StopCase>& stop_case) { return std::string(stop_case.param.name); });

}  // namespace
}  // namespace terminal
