// The speaker's sample clock and how it keeps with the device's.
#include "terminal/tone_schedule.hpp"

#include <algorithm>
#include <cmath>

namespace terminal {

namespace {
// An offset this large is no wobble of the device's estimates: the stream was held up.
constexpr double break_size = 0.100;
// A silence at least this long may slew the whole offset at once; the moment between two
// playings of a tune may not, or the second would start early or late.
constexpr double settled_silence = 0.050;
}  // namespace

void ToneSchedule::restart(double stream_time, double latency) {
    *this = ToneSchedule(rate_);
    anchor_ = stream_time;
    latency_ = latency;
}

// The sample (counted from this buffer's first) from which a change stamped `at` sounds.
double ToneSchedule::due_frame(double at) const {
    return std::ceil((at + latency_ - anchor_) * rate_) - static_cast<double>(frames_done_);
}

void ToneSchedule::slew(double seconds) {
    anchor_ += seconds;
    offset_ -= seconds;
    broken_ = false;
}

// The device's times and the sample clock drift apart slowly as their clocks differ, and the device's
// own estimates wobble and step (a sound server's latency report moves by tens of milliseconds
// in the first seconds of a stream): that offset is slewed a little in every buffer, never heard, and
// the rest in a silence. When the device ran dry (an underrun, a suspended process) its samples
// sound later all at once, and the tune catches up with the game at the next silence or tone
// change, not inside a tone.
void ToneSchedule::follow_device(std::uint64_t frames, const DeviceTimes& device) {
    const double sample_clock = anchor_ + static_cast<double>(frames_done_) / rate_;
    if (!have_reference_) {
        reference_ = device.first_sample - sample_clock;
        have_reference_ = true;
    } else {
        // A device that reports its times ahead of the call ran dry when it asks only once the
        // samples given before have sounded.
        const bool ran_dry = device.underflow || (device_ahead_ && device.now >= next_first_sample_);
        offset_ = device.first_sample - sample_clock - reference_;
        broken_ = broken_ || ran_dry || std::abs(offset_) > break_size;
    }
    device_ahead_ = device.first_sample > device.now;
    next_first_sample_ = device.first_sample + static_cast<double>(frames) / rate_;
    const bool silent = hz_ == 0.0;
    const bool long_silent =
        silent && static_cast<double>(frames_done_ - silent_since_) >= settled_silence * rate_;
    if ((silent && broken_) || long_silent) {
        slew(offset_);
    } else if (!broken_) {
        const double most = most_slew * static_cast<double>(frames) / rate_;
        slew(std::clamp(offset_, -most, most));
    }
}

}  // namespace terminal
