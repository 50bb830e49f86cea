// ToneSchedule: the speaker's sample clock. It places each tone change on the sample that belongs
// to the moment the game meant it for, and keeps that clock with the sound device's own without
// ever moving it while a tone sounds. Pure: it is fed the device's reported times, so tests can
// make them up.
#pragma once

#include <cstdint>
#include <optional>

namespace terminal {

// A tone change stamped with the stream time (seconds) of the moment it belongs to; 0 Hz is silence.
struct ToneChange {
    double at;
    double hz;
};

// What the device reports with one buffer it asks for, in stream seconds.
struct DeviceTimes {
    double first_sample;     // when the buffer's first sample will sound
    double now;              // when the device asked for it
    bool underflow = false;  // the host says the device ran dry before this buffer
};

class ToneSchedule {
public:
    explicit ToneSchedule(double sample_rate) : rate_(sample_rate) {}

    // The stream starts (again) in silence: its sample 0 belongs to `stream_time`, and a change
    // sounds `latency` seconds after its stamp (the part of the stream rendered ahead).
    void restart(double stream_time, double latency);

    // The program was stopped, and the game's clock left the stop out where the device's did not:
    // the device's next times are taken afresh as the reference, so the tune goes on where it was.
    void rebase() {
        have_reference_ = false;
        broken_ = false;
        device_ahead_ = false;  // the buffers before the stop say nothing of whether it ran dry
    }

    // The device holds `seconds` more of the stream from now on (its target length grew after it
    // ran dry), so it asks for each sample that much earlier: a change is placed that much later
    // after its stamp. The sample clock moves at the next tone change or silence, as for the
    // underrun that made it grow, and the two cancel out: no note is moved by more than
    // the difference.
    void lengthen(double seconds) {
        latency_ += seconds;
        anchor_ += seconds;
    }

    // Lays out the next `frames` samples as runs of one tone each, in order: `play(hz, count)`.
    // The changes that fall due in them are taken from `changes` (front() and pop()). Without
    // news of the device the clock runs on as it was.
    template <class Changes, class Play>
    void lay_out(std::uint64_t frames, const std::optional<DeviceTimes>& device, Changes& changes,
                 Play&& play);

    double hz() const { return hz_; }
    // The offset: seconds by which the device sounds the samples later than the sample clock
    // says, not yet slewed.
    double offset() const { return offset_; }

    // The most the clock moves while a tone sounds: 1 ms in a second of sound, which no ear hears.
    static constexpr double most_slew = 0.001;

private:
    void follow_device(std::uint64_t frames, const DeviceTimes& device);
    // Moves the sample clock `seconds` towards the device's.
    void slew(double seconds);
    double due_frame(double at) const;

    double rate_;
    double latency_ = 0.0;
    double anchor_ = 0.0;  // the stream time of sample 0, plus what has been slewed since
    std::uint64_t frames_done_ = 0;
    double hz_ = 0.0;
    bool have_reference_ = false;
    double reference_ = 0.0;  // device time less sample clock at the first buffer
    double offset_ = 0.0;
    bool broken_ = false;             // a break waits for the next silence or tone change
    std::uint64_t silent_since_ = 0;  // the sample from which the speaker has been silent
    bool device_ahead_ = false;
    double next_first_sample_ = 0.0;  // where the next buffer sounds if the device runs on
};

template <class Changes, class Play>
void ToneSchedule::lay_out(std::uint64_t frames, const std::optional<DeviceTimes>& device, Changes& changes,
                           Play&& play) {
    if (device) {
        follow_device(frames, *device);
    }
    std::uint64_t done = 0;
    while (done < frames) {
        std::uint64_t until = frames;
        if (const ToneChange* change = changes.front()) {
            const double due = due_frame(change->at);
            if (!(due > static_cast<double>(done))) {  // due by now
                if (change->hz == 0.0 && hz_ != 0.0) {
                    silent_since_ = frames_done_ + done;
                }
                hz_ = change->hz;
                changes.pop();
                if (broken_) {  // the tone starts here, so the clock may move here
                    slew(offset_);
                }
                continue;
            }
            if (due < static_cast<double>(frames)) {
                until = static_cast<std::uint64_t>(due);
            }
        }
        play(hz_, until - done);
        done = until;
    }
    frames_done_ += frames;
}

}  // namespace terminal
