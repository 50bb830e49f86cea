// Sim: the virtual-time backend for tests. It is display+input, speaker and clock at once, with its
// files in memory: keys and Ctrl-Break are scripted at virtual times, pauses move the virtual
// clock, and every tone and bell is recorded with the virtual time at which it happened, and the
// pictures a test asks for (a long run keeps only its last one).
// A whole game becomes a fast, deterministic function of its start time of day, its key script
// and its files.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "sim/memory_store.hpp"
#include "sim/pictures.hpp"
#include "sim/stops.hpp"

namespace sim {

using console::Byte;
using console::Clock;
using console::Console;
using console::Display;
using console::Instant;
using console::KeyQueue;
using console::Screen;
using console::Speaker;
using console::TimeOfDay;

// Milliseconds of virtual time since the sim started.
using SimMs = std::int64_t;

struct SimOptions {
    TimeOfDay start{12, 0, 0, 0};
    // A run that reaches this virtual time stops with SimTimeLimit: a game with no keys goes on
    // for ever.
    SimMs time_limit_ms = 24LL * 60 * 60 * 1000;
    // Every wait that runs to its deadline wakes this much late, as a real machine's does, and up to
    // wake_jitter_ns more, which varies from one wake-up to the next as a loaded machine's does.
    Instant wake_delay_ns = 0;
    Instant wake_jitter_ns = 0;
    // Each picture shown takes this long to draw, and up to drawing_jitter_ns more (a terminal over
    // a network). With late wake-ups, it makes the sim's clock, the wall clock that the draws read,
    // run ahead of the game's clock as a real machine's does.
    Instant drawing_ns = 0;
    Instant drawing_jitter_ns = 0;
    // The local date of the start, which a record names; none: the sim knows no calendar.
    std::optional<console::LocalDate> date = std::nullopt;
};

struct ToneChange {
    SimMs at_ms;
    int hz;  // 0: silence

    friend bool operator==(const ToneChange&, const ToneChange&) = default;
    friend void PrintTo(const ToneChange& tone, std::ostream* out);  // "1200 ms: 440 Hz"
};

struct Snapshot {
    SimMs at_ms;
    Screen screen;
};

class Sim final : public console::Display, public console::Speaker, public console::Clock {
public:
    explicit Sim(SimOptions options = {});

    // --- the script: each key becomes waiting once the virtual clock reaches its time ---
    Sim& key_at(SimMs at_ms, Byte key);
    // Every byte of a CP437 text, typed at one moment.
    Sim& keys_at(SimMs at_ms, std::string_view keys);
    Sim& extended_at(SimMs at_ms, Byte scan_code);
    Sim& break_at(SimMs at_ms);
    // Keeps every picture on the screen from `from_ms` on: the one shown then and each one after.
    Sim& keep_pictures(SimMs from_ms = 0);

    // --- what happened ---
    SimMs now_ms() const { return now_ns_ / 1'000'000; }
    const std::vector<ToneChange>& tones() const { return tones_; }
    // Of the pictures kept (see keep_pictures), one each time the program blocked on a screen that
    // had changed.
    const std::vector<Snapshot>& snapshots() const { return snapshots_; }
    // The picture the person saw at `at_ms`: the last one presented at or before it. Throws
    // std::out_of_range when there was none, std::logic_error when it was not kept.
    const Screen& screen_at(SimMs at_ms) const;
    const std::vector<SimMs>& bells() const { return bells_; }
    // The files the program opens by name, and how they fail.
    MemoryStore& files() { return files_; }

    // The program computes for `ns` of virtual time between two console calls: a slow step.
    void take_time(Instant ns) { now_ns_ += ns; }

    // --- Display, Speaker, Clock ---
    void present(const Screen& screen) override;
    void bell() override;
    void collect(KeyQueue& keys) override;
    void wait(KeyQueue& keys, Instant deadline) override;
    bool take_break() override;
    void tone_on(int hz, Instant late_by) override;
    void tone_off(Instant late_by) override;
    Instant now() override;
    TimeOfDay time_of_day() override;
    std::optional<console::LocalDate> date() override { return options_.date; }

private:
    Instant jitter(Instant spread) const;

    SimOptions options_;
    Instant now_ns_ = 0;
    std::multimap<SimMs, std::optional<Byte>> script_;  // nullopt: Ctrl-Break
    bool break_pending_ = false;
    long polls_without_waiting_ = 0;
    std::vector<ToneChange> tones_;
    int current_hz_ = 0;
    std::optional<SimMs> keep_from_ms_;
    std::optional<Snapshot> last_;  // the picture last presented, kept or not
    bool last_kept_ = false;
    std::vector<Snapshot> snapshots_;
    std::vector<SimMs> bells_;
    MemoryStore files_;
};

// How a run on the sim ended.
struct SimRun {
    std::optional<int> status;   // the exit status; empty when the time limit stopped the run
    Screen screen;               // the last picture
    console::GameRecord record;  // the game as the console kept it
    std::optional<console::Parting> parting = std::nullopt;  // a replay that parted from its record: where
};

// Runs `program` on a Console over `sim` until the program ends (or the time limit stops it),
// with the sim's files or those of `files`. A stall (a key that never comes) propagates as
// SimStalled, a kill between two file calls as Killed.
SimRun run_on_sim(Sim& sim, const std::function<void(Console&)>& program);
SimRun run_on_sim(Sim& sim, const std::function<void(Console&)>& program, console::FileStore& files);
// Runs `program` on a Console that replays `record` over `sim` (at the record's own pace, so that
// the sim's pictures and tones fall at the record's moments), with the sim's files or those of
// `files`. At the first checkpoint where the game parts from the record it ends with
// out_of_step_status.
SimRun replay_on_sim(Sim& sim, const console::GameRecord& record,
                     const std::function<void(Console&)>& program);
SimRun replay_on_sim(Sim& sim, const console::GameRecord& record,
                     const std::function<void(Console&)>& program, console::FileStore& files);

}  // namespace sim
