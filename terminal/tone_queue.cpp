// The tone queue and the placing of its changes on the stream's samples.
#include "terminal/tone_queue.hpp"

#include <algorithm>
#include <cmath>

namespace terminal {

namespace {
constexpr float volume = 0.2F;  // moderate: a square wave is loud

std::uint64_t samples_in(double seconds, double rate) {
    return static_cast<std::uint64_t>(std::llround(seconds * rate));
}
}  // namespace

// The counters' loads and stores order the slots' contents between the threads.
void ToneQueue::push(const ToneChange& change) {
    // The counters only grow and are reduced modulo `size` for the slot. With head 6 and tail 70,
    // 64 changes wait and the next is dropped; at head 7 it goes into slot 70 % 64 = 6.
    const std::size_t tail = tail_.load();
    if (tail - head_.load() < size) {
        changes_[tail % size] = change;
        tail_.store(tail + 1);
    }
}

// The pointer holds until pop(): push() does not reuse a slot before head has passed it.
const ToneChange* ToneQueue::front() const { return empty() ? nullptr : &changes_[head_.load() % size]; }

void ToneQueue::pop() { head_.store(head_.load() + 1); }

ToneTrack::ToneTrack(double sample_rate, double latency, double margin)
    : rate_(sample_rate),
      latency_(samples_in(latency, sample_rate)),
      margin_(samples_in(margin, sample_rate)) {}

// Everything but rate, latency and margin starts over, including a latency raised by lengthen().
void ToneTrack::restart(double stream_time) {
    *this = ToneTrack(rate_, static_cast<double>(latency_) / rate_, static_cast<double>(margin_) / rate_);
    anchored_ = true;
    anchor_at_ = stream_time;
    anchor_sample_ = latency_;
}

// Each round either takes a change that is due or writes samples up to the next one. At 48000 Hz
// with the anchor on sample 2400, a change stamped 1 s after it falls on 50400; with a margin of
// 480 it counts as late once more than 50880 samples are written.
void ToneTrack::render(std::span<float> out, ToneQueue& changes) {
    std::size_t done = 0;
    while (done < out.size()) {
        std::size_t until = out.size();
        if (const ToneChange* change = changes.front()) {
            const std::uint64_t here = written_ + done;
            // A change a little late (two stamped for one moment, a request that came early)
            // sounds at once, and the tune keeps its time.
            if (!anchored_ ||
                due_sample(*change) + static_cast<double>(margin_) < static_cast<double>(here)) {
                anchored_ = true;
                anchor_at_ = change->at;
                anchor_sample_ = here + (written_ == 0 ? latency_ : margin_);
            }
            const double due = due_sample(*change);  // may lie before the stream's start
            if (due <= static_cast<double>(here)) {
                // Only the step from tone to silence is noted; a repeated silence does not put off
                // rested().
                if (change->hz == 0.0 && hz_ != 0.0) {
                    silent_since_ = here;
                }
                hz_ = change->hz;
                changed_ = true;
                changed_at_ = change->at;
                changed_sample_ = here;
                changes.pop();
                continue;
            }
            // Counted from the start of `out`. A change due beyond the block stays queued for a
            // later call.
            until = static_cast<std::size_t>(
                std::min(due - static_cast<double>(written_), static_cast<double>(out.size())));
        }
        phase_ = render_square(out.subspan(done, until - done), hz_, rate_, phase_, volume);
        done = until;
    }
    written_ += out.size();
}

// The anchor stays, so notes already placed do not shift.
void ToneTrack::lengthen(double latency) { latency_ = samples_in(latency, rate_); }

double ToneTrack::due_sample(const ToneChange& change) const {
    // That sample is already reached, so render() takes the change without writing anything in
    // between: silence at 2.0000 and a tone at 2.0001 leave no gap.
    if (changed_ && change.at >= changed_at_ && change.at - changed_at_ <= same_moment) {
        return static_cast<double>(changed_sample_);
    }
    return static_cast<double>(anchor_sample_) + std::round((change.at - anchor_at_) * rate_);
}

bool ToneTrack::rested(const ToneQueue& changes) const {
    return hz_ == 0.0 && changes.empty() && written_ >= silent_since_ + latency_;
}

double render_square(std::span<float> out, double hz, double sample_rate, double phase, float amplitude) {
    if (hz <= 0.0) {
        std::fill(out.begin(), out.end(), 0.0F);
        return 0.0;
    }
    // Cycles per sample: 1000 Hz at 48000 gives 1/48, so about 24 samples high and 24 low.
    const double step = hz / sample_rate;
    for (float& sample : out) {
        sample = phase < 0.5 ? amplitude : -amplitude;
        phase += step;
        // Keeps the phase in 0 to 1 even when a step exceeds a whole cycle.
        phase -= std::floor(phase);
    }
    return phase;
}

}  // namespace terminal
