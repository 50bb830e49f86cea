// AudioSpeaker: the PC speaker as a stream to the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service): a square wave whose tone changes take effect at the moment they belong to
// (plus a latency of about 15 ms, longer where the server ran dry), with the phase carried across a
// retune. No server: silence at once, and not one line of the audio stack's diagnostics on the terminal.
//
// Through libpulse's asynchronous API on its threaded main loop, not libpulse-simple: a simple
// stream's writes block (a frozen server would hold the game, and an end signal with it), it
// cannot be corked when the game falls silent, and it tells nothing of when a sample sounds, which
// the tone schedule needs to keep each note its length. Not PortAudio: Debian's has no PulseAudio
// host, and reaches a server only through ALSA's plugin where a machine happens to route it so;
// its probe of the ALSA devices held the start and the end for seconds on a machine without one.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

#include "console/backend.hpp"
#include "terminal/system_clock.hpp"
#include "terminal/tone_schedule.hpp"

namespace terminal {

using console::Speaker;

// The tone changes from the game (the single producer) to the audio callback (the single
// consumer), and who has the say over the stream: the callback stops it after a while of silence,
// and the game starts it again. Each change the game offers is either played by the running stream
// or finds it stopped for good, so the game restarts it; never both, never neither. Lock-free and
// allocation-free on the callback's side.
class ToneQueue {
public:
    // playing: the callback consumes changes. stopping: the callback means to end the stream and
    // is looking once more for a change. stopped: the stream has ended or is ending, and the game
    // owns it (and the callback's own state) until it calls restarted().
    enum class Run { playing, stopping, stopped };

    // The game's side. True: the running stream will play the change. False: the stream is
    // stopped and the change was not queued; the game may restart it and offer the change again.
    // `between` runs between the atomic steps (a test places the callback's steps there).
    template <class Between>
    bool offer(const ToneChange& change, Between&& between);
    bool offer(const ToneChange& change) {
        return offer(change, [] {});
    }
    // The game, with the stream stopped, before it starts it: the changes left over from the last
    // run are dropped (they belong to moments gone by).
    void restarted();
    // The game, when the stream would not start: it stays stopped.
    void halted();

    // The callback's side: the change due first, if any, and its consumption.
    const ToneChange* front() const;
    void pop();
    // After a while of silence with no change left: begin_stop() says the callback means to stop
    // (false if the stream was not playing); end_stop(), called right after it, is true when the
    // stream is to be corked, false when a change arrived meanwhile and the stream goes on.
    bool begin_stop();
    bool end_stop();

    Run run() const { return run_.load(); }

private:
    static constexpr std::size_t size = 64;
    std::array<ToneChange, size> changes_{};
    std::atomic<std::size_t> head_{0};  // written by the callback
    std::atomic<std::size_t> tail_{0};  // written by the game
    std::atomic<Run> run_{Run::stopped};
    // The game's: the queue position up to which its changes were pushed while the stream was
    // seen playing afterwards. The callback, which is bound to look at the queue once more after
    // begin_stop(), finds such a change and goes on playing, so the game must not take the stream.
    std::size_t promised_ = 0;
};

template <class Between>
bool ToneQueue::offer(const ToneChange& change, Between&& between) {
    bool pushed = false;
    for (;;) {
        Run run = run_.load();
        between();
        if (run == Run::playing || (run == Run::stopping && head_.load() < promised_)) {
            if (!pushed) {
                const std::size_t at = tail_.load(std::memory_order_relaxed);
                if (at - head_.load() == size) {
                    return true;  // the callback has stalled; a tone more or less changes nothing
                }
                changes_[at % size] = change;
                tail_.store(at + 1);
                pushed = true;
                between();
            }
            if (run == Run::stopping) {
                return true;  // the callback will find the promised change and take this one too
            }
            if (run_.load() == Run::playing) {
                promised_ = tail_.load(std::memory_order_relaxed);
                return true;
            }
            between();
            continue;
        }
        if (run == Run::stopping && !run_.compare_exchange_strong(run, Run::stopped)) {
            between();
            continue;  // the callback went on playing after all
        }
        return false;
    }
}

class AudioSpeaker final : public Speaker {
public:
    // Connects, in the background, to the server that PULSE_SERVER names or that listens in the
    // user's runtime folder ($XDG_RUNTIME_DIR/pulse/native); with neither, it stays silent. Tones
    // are placed on `clock`, the game's, so that a stop holds them as it holds the pauses.
    explicit AudioSpeaker(SystemClock& clock);
    AudioSpeaker(const AudioSpeaker&) = delete;
    AudioSpeaker& operator=(const AudioSpeaker&) = delete;
    ~AudioSpeaker() override;

    void tone_on(int hz, console::Instant late_by) override;
    void tone_off(console::Instant late_by) override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace terminal
