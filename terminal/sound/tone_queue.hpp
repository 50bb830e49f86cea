// The speaker's tones as samples: the changes the game asks for, handed to the sound server's
// thread, and placed on the stream's samples at an anchor plus a fixed latency, as the page places
// them on its audio clock. Pure: the tests feed it changes and read the samples.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/backend.hpp"

namespace terminal {

using console::speaker_frequency;

// A tone change stamped with the game's clock (seconds) at the moment it belongs to; 0 Hz: silence.
struct ToneChange {
    double at;
    double hz;
};

// The changes from the game's thread to the sound server's, in order, without a lock or an
// allocation: one thread pushes, the other takes. When the server's thread has stalled and the
// queue is full, the last change wins: later ones wait beside the queue, each in place of the one
// before, and are taken after what the queue holds, so the game's newest state (the tune's last
// silence, the beep asked just now) is never the one lost.
class ToneQueue {
public:
    void push(const ToneChange& change);
    // The change waiting longest, or none.
    const ToneChange* front();
    // Takes the change that front() gave last (every caller looks before it takes).
    void pop();
    bool empty();

private:
    struct Numbered {
        ToneChange change;
        std::uint64_t number;  // counted from 1 over every change pushed
    };
    // The newest change, handed over through three slots: the pusher writes its own, then swaps it
    // with the one in the middle; the taker swaps the middle with its own once a fresh one is
    // there. Neither ever waits for the other.
    static constexpr unsigned fresh = 4;
    const Numbered& newest();

    static constexpr std::size_t size = 64;
    std::array<Numbered, size> changes_{};
    std::atomic<std::size_t> head_ = 0;
    std::atomic<std::size_t> tail_ = 0;
    std::array<Numbered, 3> newest_{};
    std::atomic<unsigned> middle_ = 1;
    unsigned pushing_ = 0;      // the pusher's slot
    std::uint64_t pushed_ = 0;  // the pusher's count
    bool overflowing_ = false;  // the pusher's: changes go beside the queue until it is empty
    unsigned taking_ = 2;       // the taker's slot
    std::uint64_t taken_ = 0;   // the number of the last change taken
    enum class Shown { none, queued, newest } shown_ = Shown::none;  // what front() gave last
};

// The stream's samples. A change stamped `at` sounds on sample anchor + (at - anchor's stamp) of the
// stream, so every note lasts as long as the game meant, however unevenly the server asks for
// samples. A change that comes late (its sample written more than a margin ago: after a stop, an
// underrun, a server that was slow to open the stream) is the new anchor: it sounds `margin` after the
// samples written so far, or `latency` after the start of a stream that holds nothing yet.
class ToneTrack {
public:
    ToneTrack(double sample_rate, double latency, double margin);

    // A new stream, empty, whose first sample sounds at `stream_time`: the anchor, its latency
    // ahead. (A track never restarted takes its first change for the anchor.)
    void restart(double stream_time);
    // Fills `out` with the next samples, taking from `changes` those that fall due in them.
    void render(std::span<float> out, ToneQueue& changes);
    // The server holds more of the stream from now on: `latency` from the sample written to the
    // sample heard.
    void lengthen(double latency);
    // True once the last sample of the last tone has played (a latency of silence written after
    // it) and no change waits: the stream may rest.
    bool rested(ToneQueue& changes) const;
    // Takes at once every change stamped up to `game_time`: the tone from here on is the one the
    // game asked for last, and nothing of what it asked before is played late (after a stalled
    // server, a stream that was slow to open).
    void take_until(ToneQueue& changes, double game_time);
    // The next change starts a fresh timing, a margin after the samples written: the stamps of the
    // changes before it no longer say where a sample lies (the server stalled while the game went on).
    void retime();

private:
    // The sample on which `change` sounds, from the anchor; a change of one moment with the one
    // before it sounds on that one's sample.
    double due_sample(const ToneChange& change) const;

    // Changes this close are of one moment: the game asks for them one after the other at the end
    // of a pause (a silence and the next tone, between two playings of the tune), and the clock is
    // read for each. Apart, they would leave a sample or two of silence between them.
    static constexpr double same_moment = 0.000'25;

    double rate_;
    std::uint64_t latency_;  // in samples
    std::uint64_t margin_;
    std::uint64_t written_ = 0;
    bool anchored_ = false;
    double anchor_at_ = 0.0;
    std::uint64_t anchor_sample_ = 0;
    bool changed_ = false;  // the last change taken, and the sample it took effect on
    double changed_at_ = 0.0;
    std::uint64_t changed_sample_ = 0;
    double hz_ = 0.0;
    double phase_ = 0.0;
    std::uint64_t silent_since_ = 0;
};

// Fills `out` with a square wave of `hz` (0: silence) at `sample_rate`, starting at `phase`
// (cycles, 0 to 1: the first half high, the second low), and returns the phase after the last
// sample, from which the next block goes on, so a retune has no gap or jump. Silence returns
// phase 0, so a new tone starts afresh.
double render_square(std::span<float> out, double hz, double sample_rate, double phase, float amplitude);

}  // namespace terminal
