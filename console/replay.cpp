// The replay of a record over a display and a real clock.
#include "console/replay.hpp"

#include <algorithm>
#include <utility>

#include "console/console.hpp"

namespace console {

namespace {
// Feeds a game the keys of its record as the record's clock reaches them. That clock moves only in
// wait, which sleeps until the next key, the deadline or the record's end, then delivers what is
// due. Sleeps and tones find their real moments from real_anchor_, which drop_the_players_keys
// shifts by the time the display was held.
constexpr Instant ns_per_ms = 1'000'000;
}  // namespace

// next_key_ points into the member record_, so record_ must be filled first; real_moment divides
// by speed_, hence at least 1.
Replay::Replay(Display& shown_on, Speaker& heard_on, Clock& real_clock, GameRecord record, int speed)
    : shown_on_(shown_on),
      heard_on_(heard_on),
      real_clock_(real_clock),
      record_(std::move(record)),
      speed_(std::max(speed, 1)),
      next_key_(record_.keys.begin()),
      real_anchor_(real_clock.now()),
      held_(shown_on.held_time()) {}

void Replay::present(const Screen& screen) { shown_on_.present(screen); }

void Replay::bell() { shown_on_.bell(); }

void Replay::drop_the_players_keys() {
    KeyQueue dropped;
    shown_on_.collect(dropped);
    if (shown_on_.take_break()) {
        throw ProgramExit{ctrl_break_status, 0, true};
    }
    const Instant held = shown_on_.held_time();
    // If the held time grows from 200 to 500, later real moments move on by 300, so the replay
    // does not rush to catch up.
    real_anchor_ += held - std::exchange(held_, held);
}

void Replay::deliver(KeyQueue& keys) {
    for (; next_key_ != record_.keys.end() && (*next_key_).at_ms * ns_per_ms <= now_; ++next_key_) {
        if (const auto key = (*next_key_).key) {
            keys.push(*key);
        } else {
            break_due_ = true;
        }
    }
}

void Replay::collect(KeyQueue& keys) {
    drop_the_players_keys();
    deliver(keys);
}

void Replay::wait(KeyQueue& keys, Instant deadline) {
    drop_the_players_keys();
    const Instant end = record_.end_ms * ns_per_ms;
    Instant until = std::min(deadline, end);
    if (next_key_ != record_.keys.end()) {
        until = std::min(until, (*next_key_).at_ms * ns_per_ms);
    }
    // A wait that reaches the end returns there with the last keys; the next one that asks for
    // more throws.
    if (now_ >= end && deadline > now_) {
        throw ProgramExit{record_.status};  // the record ends here: the game went no further
    }
    while (now_ < until) {
        // Worked out anew each turn, since a hold during the sleep moves real_anchor_.
        const Instant real_until = real_moment(until);
        if (real_clock_.now() >= real_until) {
            now_ = until;
            break;
        }
        KeyQueue dropped;
        shown_on_.wait(dropped, real_until);
        drop_the_players_keys();
    }
    deliver(keys);
}

Instant Replay::real_moment(Instant at) const { return real_anchor_ + (at - anchor_) / speed_; }

Instant Replay::late_by(Instant late_on_record) {
    // At speed 2, a tone of moment 800 ms belongs 400 ms after the anchor; sounded at 430, it is
    // 30 late.
    return std::max<Instant>(real_clock_.now() - real_moment(now_ - late_on_record), 0);
}

void Replay::tone_on(int hz, Instant late_on_record) { heard_on_.tone_on(hz, late_by(late_on_record)); }

void Replay::tone_off(Instant late_on_record) { heard_on_.tone_off(late_by(late_on_record)); }

bool Replay::take_break() { return std::exchange(break_due_, false); }

void Replay::end_if_asked() { shown_on_.end_if_asked(); }

Instant Replay::now() { return now_; }

std::optional<LocalDate> Replay::date() { return record_.date; }

TimeOfDay Replay::time_of_day() {
    return record_.held ? record_.start : time_after(record_.start, now_ / ns_per_ms);
}

}  // namespace console
