// The speaker on PortAudio, and the hand-over of tone changes and of the stream between the game
// and the audio callback.
#include "terminal/speaker.hpp"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <thread>

#include "terminal/audio_probe.hpp"
#include "terminal/square_wave.hpp"

namespace terminal {

namespace {

constexpr double sample_rate = 48000.0;
constexpr unsigned long frames_per_buffer = 256;  // 5.3 ms
constexpr float volume = 0.2F;                    // moderate: a square wave is loud
// Devices render a little further ahead than they say; a change placed inside what is already
// rendered would sound late and shorten or lengthen a tone.
constexpr double latency_margin = 0.020;
// The stream stops itself after this long without a tone, so a silent game costs no CPU.
constexpr double idle_seconds = 1.0;

double seconds(console::Instant ns) { return static_cast<double>(ns) / 1e9; }

// ALSA's own messages (a machine without a sound card has dozens) go nowhere.
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// Standard error sent to /dev/null while the audio stack starts or stops: ALSA, JACK and
// PulseAudio print there on their own.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
    ~QuietStandardError() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

}  // namespace

// The callback may take no lock, not even one hidden in an atomic.
static_assert(std::atomic<ToneQueue::Run>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

void ToneQueue::restarted() {
    head_.store(tail_.load(std::memory_order_relaxed));
    run_.store(Run::playing);
}

void ToneQueue::halted() { run_.store(Run::stopped); }

const ToneChange* ToneQueue::front() const {
    const std::size_t next = head_.load(std::memory_order_relaxed);
    return next == tail_.load(std::memory_order_acquire) ? nullptr : &changes_[next % size];
}

void ToneQueue::pop() { head_.store(head_.load(std::memory_order_relaxed) + 1); }

bool ToneQueue::begin_stop() {
    Run run = Run::playing;
    return run_.compare_exchange_strong(run, Run::stopping);
}

bool ToneQueue::end_stop() {
    // A change pushed by a game that saw the stream playing before begin_stop() is in the queue by
    // now: the stream goes on, unless the game has taken the stream in the meantime.
    if (tail_.load() != head_.load(std::memory_order_relaxed)) {
        Run run = Run::stopping;
        if (run_.compare_exchange_strong(run, Run::playing)) {
            return false;
        }
    }
    return true;
}

struct AudioSpeaker::State {
    PaStream* stream = nullptr;
    bool initialised = false;
    ToneQueue queue;

    // The callback's own (and the game's while the stream is stopped): the sample clock on which
    // tone changes are placed, so each tone lasts as many samples as the game asked, however
    // unevenly the device takes them; and the square wave's phase.
    double latency = 0.0;
    ToneSchedule schedule{sample_rate};
    double phase = 0.0;
    double silent_for = 0.0;

    std::optional<AudioStackTrial> trial;

    // PortAudio probes every device as it starts, which takes about a tenth of a second: that
    // runs beside the title's first picture instead of before it, and the first tone (seconds
    // later) finds it done.
    std::thread opening;
    void open();
    void close();

    void ask(double new_hz, double late_by);
    int render(float* out, unsigned long frames, const DeviceTimes& device);

    static int on_audio(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                        PaStreamCallbackFlags flags, void* user) {
        // Some hosts leave the DAC time at 0; then the moment of the call stands in for it.
        const double first = time->outputBufferDacTime > 0.0 ? time->outputBufferDacTime : time->currentTime;
        const DeviceTimes device{first, time->currentTime, (flags & paOutputUnderflow) != 0};
        return static_cast<State*>(user)->render(static_cast<float*>(output), frames, device);
    }
};

int AudioSpeaker::State::render(float* out, unsigned long frames, const DeviceTimes& device) {
    float* next = out;
    schedule.lay_out(frames, device, queue, [&](double hz, std::uint64_t count) {
        phase = render_square({next, count}, hz, sample_rate, phase, volume);
        next += count;
    });
    silent_for = schedule.hz() > 0.0 ? 0.0 : silent_for + static_cast<double>(frames) / sample_rate;
    if (silent_for >= idle_seconds && queue.front() == nullptr) {
        if (queue.begin_stop() && queue.end_stop()) {
            return paComplete;
        }
    }
    return paContinue;
}

// `late_by` in seconds: the change is stamped with the stream time of the moment it belongs to.
void AudioSpeaker::State::ask(double new_hz, double late_by) {
    if (stream == nullptr || queue.offer({Pa_GetStreamTime(stream) - late_by, new_hz}) || new_hz == 0.0) {
        return;
    }
    // The stream has stopped (or is ending): the callback's state is ours until it starts again.
    // Started before the change is stamped, so that the tone lasts from this moment on however
    // long the start took (a moment before the start is the stream's first sample).
    const QuietStandardError quiet;
    Pa_StopStream(stream);
    silent_for = 0.0;
    phase = 0.0;
    schedule.restart(Pa_GetStreamTime(stream), latency);
    queue.restarted();
    if (Pa_StartStream(stream) != paNoError) {
        queue.halted();
        return;
    }
    queue.offer({Pa_GetStreamTime(stream) - late_by, new_hz});
}

void AudioSpeaker::State::open() {
    const QuietStandardError quiet;
    if (!trial->passed() || Pa_Initialize() != paNoError) {
        return;
    }
    initialised = true;
    if (Pa_GetDefaultOutputDevice() == paNoDevice ||
        Pa_OpenDefaultStream(&stream, 0, 1, paFloat32, sample_rate, frames_per_buffer, State::on_audio,
                             this) != paNoError) {
        stream = nullptr;
        return;
    }
    if (const PaStreamInfo* info = Pa_GetStreamInfo(stream)) {
        latency = info->outputLatency + latency_margin;
    }
}

void AudioSpeaker::State::close() {
    const QuietStandardError quiet;
    if (stream != nullptr) {
        Pa_StopStream(stream);
        Pa_CloseStream(stream);
    }
    if (initialised) {
        Pa_Terminate();
    }
}

AudioSpeaker::AudioSpeaker() : state_(std::make_unique<State>()) {
    snd_lib_error_set_handler(ignore_alsa_message);
    {
        const QuietStandardError quiet;
        state_->trial.emplace(sample_rate, frames_per_buffer);  // before the opening thread exists
    }
    state_->opening = std::thread([state = state_.get()] { state->open(); });
}

AudioSpeaker::~AudioSpeaker() { opened().close(); }

AudioSpeaker::State& AudioSpeaker::opened() const {
    if (state_->opening.joinable()) {
        state_->opening.join();
    }
    return *state_;
}

void AudioSpeaker::tone_on(int hz, console::Instant late_by) {
    const double f = speaker_frequency(hz);
    if (f > 0.0) {
        opened().ask(f, seconds(late_by));
    }
}

// Before the first tone nothing sounds, so silence need not wait for the audio stack to open (the
// last picture of a game that never sounded is not held up by it).
void AudioSpeaker::tone_off(console::Instant late_by) {
    if (!state_->opening.joinable()) {
        state_->ask(0.0, seconds(late_by));
    }
}

bool AudioSpeaker::has_device() const { return opened().stream != nullptr; }

}  // namespace terminal
