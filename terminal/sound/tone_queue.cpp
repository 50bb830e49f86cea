// The tone queue and the placing of its changes on the stream's samples.
#include "terminal/sound/tone_queue.hpp"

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
    const Numbered numbered{change, ++pushed_};
    newest_[pushing_] = numbered;
    pushing_ = middle_.exchange(pushing_ | fresh) & ~fresh;
    const std::size_t tail = tail_.load();
    const std::size_t held = tail - head_.load();
    overflowing_ = overflowing_ && held != 0;
    if (!overflowing_ && held < size) {
        changes_[tail % size] = numbered;
        tail_.store(tail + 1);
    } else {
        overflowing_ = true;
    }
}

const ToneQueue::Numbered& ToneQueue::newest() {
    if ((middle_.load() & fresh) != 0) {
        taking_ = middle_.exchange(taking_) & ~fresh;
    }
    return newest_[taking_];
}

// A change that was also taken as the newest, before the queue showed it, is not taken again.
const ToneChange* ToneQueue::front() {
    std::size_t head = head_.load();
    const std::size_t tail = tail_.load();  // once: a change queued after this one is seen next time
    while (head != tail && changes_[head % size].number <= taken_) {
        head_.store(++head);
    }
    if (head != tail) {
        shown_ = Shown::queued;
        return &changes_[head % size].change;
    }
    const Numbered& last = newest();
    shown_ = last.number > taken_ ? Shown::newest : Shown::none;
    return shown_ == Shown::newest ? &last.change : nullptr;
}

// Takes the change that front() showed last, even if a newer one has come since.
void ToneQueue::pop() {
    if (shown_ == Shown::newest) {
        taken_ = newest_[taking_].number;
    } else if (shown_ == Shown::queued) {
        const std::size_t head = head_.load();
        taken_ = changes_[head % size].number;
        head_.store(head + 1);
    }
    shown_ = Shown::none;
}

bool ToneQueue::empty() { return front() == nullptr; }

ToneTrack::ToneTrack(double sample_rate, double latency, double margin)
    : rate_(sample_rate),
      latency_(samples_in(latency, sample_rate)),
      margin_(samples_in(margin, sample_rate)) {}

void ToneTrack::restart(double stream_time) {
    *this = ToneTrack(rate_, static_cast<double>(latency_) / rate_, static_cast<double>(margin_) / rate_);
    anchored_ = true;
    anchor_at_ = stream_time;
    anchor_sample_ = latency_;
}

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
            until = static_cast<std::size_t>(
                std::min(due - static_cast<double>(written_), static_cast<double>(out.size())));
        }
        phase_ = render_square(out.subspan(done, until - done), hz_, rate_, phase_, volume);
        done = until;
    }
    written_ += out.size();
}

void ToneTrack::lengthen(double latency) { latency_ = samples_in(latency, rate_); }

double ToneTrack::due_sample(const ToneChange& change) const {
    if (changed_ && change.at >= changed_at_ && change.at - changed_at_ <= same_moment) {
        return static_cast<double>(changed_sample_);
    }
    return static_cast<double>(anchor_sample_) + std::round((change.at - anchor_at_) * rate_);
}

void ToneTrack::take_until(ToneQueue& changes, double game_time) {
    const double before = hz_;
    for (const ToneChange* change = changes.front(); change != nullptr && change->at <= game_time;
         change = changes.front()) {
        hz_ = change->hz;
        changes.pop();
    }
    if (hz_ == 0.0 && before != 0.0) {
        silent_since_ = written_;
        phase_ = 0.0;
    }
}

void ToneTrack::retime() {
    anchored_ = false;
    changed_ = false;
}

bool ToneTrack::rested(ToneQueue& changes) const {
    return hz_ == 0.0 && changes.empty() && written_ >= silent_since_ + latency_;
}

double render_square(std::span<float> out, double hz, double sample_rate, double phase, float amplitude) {
    if (hz <= 0.0) {
        std::fill(out.begin(), out.end(), 0.0F);
        return 0.0;
    }
    const double step = hz / sample_rate;
    for (float& sample : out) {
        sample = phase < 0.5 ? amplitude : -amplitude;
        phase += step;
        phase -= std::floor(phase);
    }
    return phase;
}

}  // namespace terminal
