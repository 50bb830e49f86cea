// The speaker on PortAudio.
#include "console/speaker.hpp"

#include <alsa/asoundlib.h>
#include <array>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include "console/square_wave.hpp"

namespace console {

namespace {

constexpr double sample_rate = 48000.0;
constexpr unsigned long frames_per_buffer = 256;  // 5.3 ms
constexpr float volume = 0.2F;                     // moderate: a square wave is loud
// The stream stops itself after this long without a tone, so a silent game costs no CPU.
constexpr double idle_seconds = 1.0;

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

// A tone change stamped with the stream time at which it was asked for.
struct Change {
    double at;
    double hz;
};

}  // namespace

struct AudioSpeaker::State {
    PaStream* stream = nullptr;
    bool initialised = false;
    double latency = 0.0;
    std::atomic<bool> running{false};

    // Single producer (the game), single consumer (the audio callback).
    static constexpr std::size_t queue_size = 64;
    std::array<Change, queue_size> changes{};
    std::atomic<std::size_t> head{0};  // written by the callback
    std::atomic<std::size_t> tail{0};  // written by the game

    // The callback's own.
    double hz = 0.0;
    double phase = 0.0;
    double silent_for = 0.0;

    void ask(double new_hz);
    int render(float* out, unsigned long frames, double first_sample_time);

    static int on_audio(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                        PaStreamCallbackFlags, void* user) {
        return static_cast<State*>(user)->render(static_cast<float*>(output), frames, time->outputBufferDacTime);
    }
};

int AudioSpeaker::State::render(float* out, unsigned long frames, double first_sample_time) {
    unsigned long done = 0;
    while (done < frames) {
        unsigned long until = frames;
        const std::size_t next = head.load(std::memory_order_relaxed);
        const bool have_change = next != tail.load(std::memory_order_acquire);
        if (have_change) {
            const double due = changes[next % queue_size].at + latency;
            const double offset = (due - first_sample_time) * sample_rate;
            if (offset <= static_cast<double>(done)) {
                hz = changes[next % queue_size].hz;
                head.store(next + 1, std::memory_order_release);
                continue;
            }
            until = std::min<unsigned long>(frames, static_cast<unsigned long>(offset));
        }
        phase = render_square({out + done, until - done}, hz, sample_rate, phase, volume);
        done = until;
    }
    silent_for = hz > 0.0 ? 0.0 : silent_for + static_cast<double>(frames) / sample_rate;
    if (silent_for >= idle_seconds && head.load() == tail.load()) {
        running = false;
        if (head.load() == tail.load()) {
            return paComplete;
        }
        running = true;
    }
    return paContinue;
}

void AudioSpeaker::State::ask(double new_hz) {
    if (stream == nullptr || (new_hz == 0.0 && !running.load())) {
        return;
    }
    const std::size_t at = tail.load(std::memory_order_relaxed);
    if (at - head.load(std::memory_order_acquire) == queue_size) {
        return;  // the callback has stalled; a tone more or less changes nothing
    }
    changes[at % queue_size] = {Pa_GetStreamTime(stream), new_hz};
    tail.store(at + 1, std::memory_order_release);
    if (!running.load() && new_hz > 0.0) {
        const QuietStandardError quiet;
        Pa_StopStream(stream);
        silent_for = 0.0;
        running = true;
        if (Pa_StartStream(stream) != paNoError) {
            running = false;
        }
    }
}

AudioSpeaker::AudioSpeaker() : state_(std::make_unique<State>()) {
    snd_lib_error_set_handler(ignore_alsa_message);
    const QuietStandardError quiet;
    if (Pa_Initialize() != paNoError) {
        return;
    }
    state_->initialised = true;
    if (Pa_GetDefaultOutputDevice() == paNoDevice ||
        Pa_OpenDefaultStream(&state_->stream, 0, 1, paFloat32, sample_rate, frames_per_buffer, State::on_audio,
                             state_.get()) != paNoError) {
        state_->stream = nullptr;
        return;
    }
    if (const PaStreamInfo* info = Pa_GetStreamInfo(state_->stream)) {
        state_->latency = info->outputLatency;
    }
}

AudioSpeaker::~AudioSpeaker() {
    const QuietStandardError quiet;
    if (state_->stream != nullptr) {
        Pa_StopStream(state_->stream);
        Pa_CloseStream(state_->stream);
    }
    if (state_->initialised) {
        Pa_Terminate();
    }
}

void AudioSpeaker::tone(int hz) {
    const double f = speaker_frequency(hz);
    if (f > 0.0) {
        state_->ask(f);
    }
}

void AudioSpeaker::silence() { state_->ask(0.0); }

bool AudioSpeaker::has_device() const { return state_->stream != nullptr; }

}  // namespace console
