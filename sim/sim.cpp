// The virtual-time backend.
#include "sim/sim.hpp"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <utility>

#include "console/replay.hpp"

namespace sim {

using console::Byte;
using console::Console;
using console::Instant;
using console::KeyQueue;
using console::no_deadline;
using console::ProgramExit;
using console::Screen;
using console::TimeOfDay;

namespace {
// Runs a program against a clock that moves only by waiting, by the set cost of drawing and by
// take_time. A wait jumps straight to its deadline or to the next scripted key, whichever comes
// first, and then hands over what is due. Tones, bells and pictures are stamped from that same
// clock. The run functions at the end put a Console over the sim and turn a program's exit, the
// time limit or a parting into a SimRun; other exceptions pass through.
constexpr Instant ns_per_ms = 1'000'000;
}  // namespace

Sim::Sim(SimOptions options) : options_(options) {}

Sim& Sim::key_at(SimMs at_ms, Byte key) {
    // A multimap keeps entries of equal time in the order of insertion, so keys typed at one
    // moment arrive as typed. extended_at relies on this: its zero byte must come before the scan
    // code.
    script_.emplace(at_ms, key);
    return *this;
}

Sim& Sim::keys_at(SimMs at_ms, std::string_view keys) {
    for (const char key : keys) {
        key_at(at_ms, static_cast<Byte>(key));
    }
    return *this;
}

Sim& Sim::extended_at(SimMs at_ms, Byte scan_code) {
    key_at(at_ms, 0);
    return key_at(at_ms, scan_code);
}

Sim& Sim::break_at(SimMs at_ms) {
    script_.emplace(at_ms, std::nullopt);
    return *this;
}

Sim& Sim::keep_pictures(SimMs from_ms) {
    keep_from_ms_ = from_ms;
    return *this;
}

const Screen& Sim::screen_at(SimMs at_ms) const {
    if (last_ && last_->at_ms <= at_ms) {
        return last_->screen;
    }
    // The last picture answers for its own time and later even when nothing is kept; only earlier
    // moments need the snapshots.
    if (last_ && (!keep_from_ms_ || at_ms < *keep_from_ms_)) {
        throw std::logic_error("the picture at " + std::to_string(at_ms) +
                               " ms was not kept: the test asks for it with keep_pictures");
    }
    // Finds the first snapshot after the moment and steps back one: with pictures at 100 and 250
    // ms, 200 ms gives the one from 100.
    const auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), at_ms,
                                        [](SimMs t, const Snapshot& s) { return t < s.at_ms; });
    if (after == snapshots_.begin()) {
        throw std::out_of_range("nothing was on the screen at " + std::to_string(at_ms) + " ms");
    }
    return std::prev(after)->screen;
}

void Sim::present(const Screen& screen) {
    // The drawing time is charged before the comparison, so an unchanged picture costs time too.
    now_ns_ += options_.drawing_ns + jitter(options_.drawing_jitter_ns);
    if (last_ && last_->screen == screen) {
        return;
    }
    if (last_ && last_->at_ms == now_ms()) {
        last_->screen = screen;  // nobody saw the earlier one
        if (last_kept_) {
            snapshots_.back().screen = screen;
        }
        return;
    }
    const bool keep = keep_from_ms_ && now_ms() >= *keep_from_ms_;
    // With keeping from 500 ms and pictures at 300 and 700, the one from 300 goes in first, so
    // that screen_at(600) finds it. A picture at exactly 500 replaces it, and it is not needed.
    if (keep && last_ && !last_kept_ && now_ms() > *keep_from_ms_) {
        snapshots_.push_back(*last_);  // the one on the screen when the keeping began
    }
    last_ = Snapshot{now_ms(), screen};
    last_kept_ = keep;
    if (keep) {
        snapshots_.push_back(*last_);
    }
}

void Sim::bell() { bells_.push_back(now_ms()); }

void Sim::collect(KeyQueue& keys) {
    // A million looks for keys in one virtual instant is a loop that never waits.
    constexpr long most_polls_without_waiting = 1'000'000;
    // The count starts again only when a wait gets as far as setting the clock.
    if (++polls_without_waiting_ > most_polls_without_waiting) {
        throw SimStalled("the program looks for keys at " + std::to_string(now_ms()) +
                         " ms over and over without ever waiting");
    }
    while (!script_.empty() && script_.begin()->first * ns_per_ms <= now_ns_) {
        const auto key = script_.begin()->second;
        script_.erase(script_.begin());
        if (key) {
            keys.push(*key);
        } else {
            // A flag, not a queue: several breaks before the next take_break count as one.
            break_pending_ = true;
        }
    }
}

void Sim::wait(KeyQueue& keys, Instant deadline) {
    // A pending break ends a wait without deadline at once, with the clock unmoved; a wait with a
    // deadline still runs on.
    if (deadline == no_deadline && break_pending_) {
        collect(keys);
        return;
    }
    // Only the deadline is made late; a scripted key wakes the program at its own time.
    Instant wake = deadline == no_deadline
                       ? no_deadline
                       : deadline + options_.wake_delay_ns + jitter(options_.wake_jitter_ns);
    if (!script_.empty()) {
        // With a deadline at 1500 ms, a key at 1200 wakes at 1200. If the clock already stands at
        // 1300, the overdue key wakes at 1300, not in the past.
        wake = std::min(wake, std::max(script_.begin()->first * ns_per_ms, now_ns_));
    }
    if (wake == no_deadline) {
        std::string picture = text_picture(last_ ? last_->screen : Screen{});
        throw SimStalled("the program waits for a key at " + std::to_string(now_ms()) +
                         " ms that the script never gives; the screen:\n" + picture);
    }
    // Reaching the limit exactly also stops the run, and keys due at that moment are not
    // delivered.
    if (wake >= options_.time_limit_ms * ns_per_ms) {
        now_ns_ = options_.time_limit_ms * ns_per_ms;
        throw SimTimeLimit("the virtual clock reached " + std::to_string(now_ms()) + " ms");
    }
    now_ns_ = wake;
    polls_without_waiting_ = 0;
    collect(keys);
}

// Varies with the moment, the same for the same moment: a run is still a function of its script.
Instant Sim::jitter(Instant spread) const {
    if (spread <= 0) {
        return 0;
    }
    // The result lies from 0 to spread - 1.
    auto mixed = static_cast<std::uint64_t>(now_ns_ ^ spread);  // splitmix64's finaliser
    mixed = (mixed ^ (mixed >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27U)) * 0x94d049bb133111ebULL;
    mixed ^= mixed >> 31U;
    return static_cast<Instant>(mixed % static_cast<std::uint64_t>(spread));
}

bool Sim::take_break() { return std::exchange(break_pending_, false); }

void Sim::tone_on(int hz, Instant late_by) {
    if (hz != current_hz_) {
        // Only changes are listed, dated back to when they were due: at 1203 ms and 3 ms late, the
        // entry says 1200. Silence is 0 Hz, so tone_off before any tone adds nothing.
        current_hz_ = hz;
        tones_.push_back({(now_ns_ - late_by) / 1'000'000, hz});
    }
}

void Sim::tone_off(Instant late_by) { tone_on(0, late_by); }

Instant Sim::now() { return now_ns_; }

TimeOfDay Sim::time_of_day() { return console::time_after(options_.start, now_ms()); }

void PrintTo(const ToneChange& tone, std::ostream* out) {
    *out << tone.at_ms << " ms: ";
    if (tone.hz == 0) {
        *out << "silence";
    } else {
        *out << tone.hz << " Hz";
    }
}

SimRun run_on_sim(Sim& sim, const std::function<void(Console&)>& program) {
    return run_on_sim(sim, program, sim.files());
}

namespace {
SimRun run_on(Console& console, const std::function<void(Console&)>& program) {
    SimRun run{};
    try {
        program(console);
        // Neither handler below catches this, so a program that simply returns fails the run.
        throw std::logic_error("the program returned instead of ending through exit_program");
    } catch (const ProgramExit& exit) {
        run.status = exit.status;
        console.ended(exit.status);
    } catch (const SimTimeLimit&) {
        run.status.reset();
    }
    // A parting outranks the status set above, even the empty one of the time limit.
    if (console.parting()) {
        run.status = console::out_of_step_status;
        run.parting = console.parting();
    }
    console.finish();
    run.screen = console.screen();
    // The record needs a number, so a run stopped by the time limit is recorded with 0 while its
    // own status stays empty.
    run.record = console.record(run.status.value_or(0));
    return run;
}
}  // namespace

SimRun run_on_sim(Sim& sim, const std::function<void(Console&)>& program, console::FileStore& files) {
    Console console(sim, sim, sim, files);
    return run_on(console, program);
}

SimRun replay_on_sim(Sim& sim, const console::GameRecord& record,
                     const std::function<void(Console&)>& program) {
    return replay_on_sim(sim, record, program, sim.files());
}

SimRun replay_on_sim(Sim& sim, const console::GameRecord& record,
                     const std::function<void(Console&)>& program, console::FileStore& files) {
    // The replay stands between console and sim in all three roles, display, speaker and clock.
    console::Replay replay(sim, sim, sim, record, 1);
    Console console(replay, replay, replay, files);
    console.follow_record(replay.record());
    return run_on(console, program);
}

}  // namespace sim
