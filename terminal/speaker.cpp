// The speaker on libpulse, and the hand-over of tone changes and of the stream between the game
// and the audio callback.
#include "terminal/speaker.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "terminal/square_wave.hpp"

namespace terminal {

namespace {

constexpr std::uint32_t sample_rate = 48000;
constexpr float volume = 0.2F;  // moderate: a square wave is loud
// What the server holds of ours, from the sample written to the sample heard: small, so a change
// is heard soon and a stop leaves at most this much to play out. Each time the server ran dry
// while a tone sounded (a busy machine held us or the server up) it doubles, to at most the
// longest, and it never shrinks again: the length that held is kept.
constexpr pa_usec_t target_latency_us = 10'000;
constexpr pa_usec_t longest_target_us = 40'000;
// The server asks for more in pieces of this size: how far ahead of its moment a change may
// find its sample already written, beside the jitter of the server's requests.
constexpr pa_usec_t request_us = 2'500;
constexpr double latency_margin = 0.005;
// The stream is corked after this long without a tone, so a silent game costs no CPU.
constexpr double idle_seconds = 1.0;

double seconds(console::Instant ns) { return static_cast<double>(ns) / 1e9; }

// The server the desktop runs: the one PULSE_SERVER names, or the socket in the user's runtime
// folder (PipeWire's PulseAudio service listens there too). None: no connection is tried at all.
std::optional<std::string> sound_server() {
    if (const char* named = std::getenv("PULSE_SERVER"); named != nullptr && *named != '\0') {
        return named;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return std::nullopt;
    }
    const std::string socket = std::string(runtime) + "/pulse/native";
    struct stat found{};
    if (::stat(socket.c_str(), &found) != 0 || !S_ISSOCK(found.st_mode)) {
        return std::nullopt;
    }
    return "unix:" + socket;
}

// Standard error sent to /dev/null while the client library starts: it prints there on its own
// (a cookie it cannot read, a configuration file it does not like).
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
    explicit State(SystemClock& c) : clock(c) {}

    SystemClock& clock;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;  // the main loop's
    std::atomic<bool> ready{false};
    std::atomic<bool> underflow{false};
    bool stale = false;  // the server's reports predate a stop
    pa_usec_t target_us = target_latency_us;
    ToneQueue queue;

    // The main loop's (and the game's while the stream is stopped): the sample clock on which tone
    // changes are placed, so each tone lasts as many samples as the game asked, however unevenly
    // the server takes them; and the square wave's phase.
    double latency = 0.0;
    ToneSchedule schedule{sample_rate};
    double phase = 0.0;
    double silent_for = 0.0;

    void connect(const std::string& server);
    void open_stream();
    void close();

    void ask(double new_hz, double late_by);
    void restart();
    std::optional<DeviceTimes> device_times();
    void write(std::size_t bytes);
    bool render(std::span<float> out, const std::optional<DeviceTimes>& device);

    static void on_context(pa_context* context, void* user) {
        auto* state = static_cast<State*>(user);
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            hurry_this_thread();
            state->open_stream();
        }
    }
    static void on_stream(pa_stream* stream, void* user) {
        auto* state = static_cast<State*>(user);
        if (pa_stream_get_state(stream) == PA_STREAM_READY) {
            const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
            const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
            state->latency =
                static_cast<double>(pa_bytes_to_usec(attr->tlength, spec)) / 1e6 + latency_margin;
            state->ready = true;
        } else {
            state->ready = false;  // failed or ended: silence from now on
        }
    }
    static void on_write(pa_stream* /*stream*/, std::size_t bytes, void* user) {
        static_cast<State*>(user)->write(bytes);
    }
    static void on_underflow(pa_stream* /*stream*/, void* user) {
        auto* state = static_cast<State*>(user);
        // The stop's own underrun, reported once the program goes on, says nothing of the
        // machine, and the tune is already taken afresh after it.
        if (state->stale || state->clock.continued_lately()) {
            return;
        }
        state->underflow = true;
        state->lengthen();
    }
    static void on_lengthened(pa_stream* /*stream*/, int success, void* user) {
        if (success != 0) {
            static_cast<State*>(user)->take_latency();
        }
    }

    static void hurry_this_thread();
    pa_buffer_attr buffer_attr(const pa_sample_spec& spec) const;
    void lengthen();
    void take_latency();
};

// The main loop's thread runs before the game's and every other process's of the user where the
// system allows it (round-robin real-time, its lowest priority: it only ever writes a few
// milliseconds of samples and sleeps again), so a busy machine does not leave the server waiting.
// Elsewhere it runs as it was: the target length then grows to what the machine needs.
void AudioSpeaker::State::hurry_this_thread() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

pa_buffer_attr AudioSpeaker::State::buffer_attr(const pa_sample_spec& spec) const {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(target_us, &spec));
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(request_us, &spec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
}

// The main loop's: the server ran dry while a tone sounded, and not because the stream was left
// to run dry in a silence.
void AudioSpeaker::State::lengthen() {
    if (queue.run() != ToneQueue::Run::playing || target_us >= longest_target_us) {
        return;
    }
    target_us = std::min(2 * target_us, longest_target_us);
    const pa_buffer_attr attr = buffer_attr(*pa_stream_get_sample_spec(stream));
    pa_operation_unref(pa_stream_set_buffer_attr(stream, &attr, on_lengthened, this));
}

// The main loop's: the latency is what the server holds of ours, whatever it made of what was asked.
// A longer one is slewed by the schedule at its next tone change, with the underrun's own gap.
void AudioSpeaker::State::take_latency() {
    const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream);
    const double now_latency =
        static_cast<double>(pa_bytes_to_usec(attr->tlength, pa_stream_get_sample_spec(stream))) / 1e6 +
        latency_margin;
    if (now_latency > latency) {
        schedule.lengthen(now_latency - latency);
        latency = now_latency;
    }
}

void AudioSpeaker::State::open_stream() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sample_rate, 1};
    stream = pa_stream_new(context, "PC speaker", &spec, nullptr);
    if (stream == nullptr) {
        return;
    }
    const pa_buffer_attr attr = buffer_attr(spec);
    pa_stream_set_state_callback(stream, on_stream, this);
    pa_stream_set_write_callback(stream, on_write, this);
    pa_stream_set_underflow_callback(stream, on_underflow, this);
    // Not held monotonic: the library's estimate of the server's time runs on through a stop, and
    // held so it would stay ahead of the server for good, its latency 0 from the first stop on.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                       PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_NOT_MONOTONIC);
    pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
}

// When the next sample written sounds, on the game's clock. None while the server's last report
// predates a stop (its estimate runs on through the time stopped, which the game's clock leaves
// out) and until the stream plays again after it: while the server refills a stream that ran dry
// its estimate runs on with a clock that stands, and a reference taken then would move the tune
// by as much at its next tone change.
std::optional<DeviceTimes> AudioSpeaker::State::device_times() {
    const double now = seconds(clock.now());  // first: a continue not yet counted is counted now
    pa_usec_t usec = 0;
    int negative = 0;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info == nullptr || pa_stream_get_latency(stream, &usec, &negative) != 0) {
        return std::nullopt;
    }
    // The report's time is the wall clock's: its age places it on the monotonic clock.
    const console::Instant reported =
        SystemClock::monotonic_now() - static_cast<console::Instant>(pa_timeval_age(&info->timestamp)) * 1000;
    if (reported < clock.continued_at() || (stale && info->playing == 0)) {
        stale = true;
        return std::nullopt;
    }
    if (std::exchange(stale, false)) {
        schedule.rebase();
        underflow = false;  // the stop's
    }
    const double ahead = static_cast<double>(usec) / 1e6;
    return DeviceTimes{negative != 0 ? now - ahead : now + ahead, now, underflow.exchange(false)};
}

// The main loop's: the server asks for `bytes` more. Written straight into the server's buffer.
void AudioSpeaker::State::write(std::size_t bytes) {
    if (queue.run() == ToneQueue::Run::stopped) {
        return;  // stopped: the request is met when the stream plays again
    }
    const std::optional<DeviceTimes> device = device_times();
    std::size_t written = 0;
    while (bytes >= sizeof(float)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) != 0 || data == nullptr) {
            break;
        }
        size -= size % sizeof(float);
        const bool stop = render({static_cast<float*>(data), size / sizeof(float)}, device);
        pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
        written += size;
        bytes -= std::min(bytes, size);
        if (stop) {
            break;
        }
    }
    if (device) {
        const std::size_t frames = written / sizeof(float);
        const double end = device->first_sample + static_cast<double>(frames) / sample_rate;
        clock.sounds_until(static_cast<console::Instant>(end * 1e9));
    }
}

// True when the stream is to stop: a while of silence with no change to come. It is not corked but
// left to run dry, so the server keeps its short latency (a sink that has gone back to a long one
// would start the next tone up to a second late) and nothing of ours runs until the next tone.
bool AudioSpeaker::State::render(std::span<float> out, const std::optional<DeviceTimes>& device) {
    float* next = out.data();
    schedule.lay_out(out.size(), device, queue, [&](double hz, std::uint64_t count) {
        phase = render_square({next, count}, hz, sample_rate, phase, volume);
        next += count;
    });
    silent_for = schedule.hz() > 0.0 ? 0.0 : silent_for + static_cast<double>(out.size()) / sample_rate;
    return silent_for >= idle_seconds && queue.front() == nullptr && queue.begin_stop() && queue.end_stop();
}

// `late_by` in seconds: the change is stamped with the game's time of the moment it belongs to.
void AudioSpeaker::State::ask(double new_hz, double late_by) {
    if (!ready || queue.offer({seconds(clock.now()) - late_by, new_hz}) || new_hz == 0.0) {
        return;
    }
    // The stream has stopped (or is stopping): the callback's state is ours until it plays again.
    restart();
    queue.offer({seconds(clock.now()) - late_by, new_hz});
}

// The stream plays again, in silence from now, what the server held of the last run dropped. The lock
// is held by the main loop only while it runs a callback of ours, which takes microseconds.
void AudioSpeaker::State::restart() {
    pa_threaded_mainloop_lock(loop);
    silent_for = 0.0;
    phase = 0.0;
    schedule.restart(seconds(clock.now()), latency);
    queue.restarted();
    underflow = false;  // the stream ran dry as it stopped
    pa_operation_unref(pa_stream_flush(stream, nullptr, nullptr));
    // The server asks for what it is owed only once: what it asked for while corked is written now,
    // and played without waiting for the buffer to fill.
    const std::size_t owed = pa_stream_writable_size(stream);
    if (owed != static_cast<std::size_t>(-1)) {
        write(owed);
    }
    pa_operation_unref(pa_stream_trigger(stream, nullptr, nullptr));
    pa_threaded_mainloop_unlock(loop);
}

// Everything here returns at once: the connection is made, and the stream opened, on the main
// loop's thread, and a server that does not answer only leaves the game silent. That thread takes
// no signal, so an end signal always interrupts the game's own blocking calls.
void AudioSpeaker::State::connect(const std::string& server) {
    loop = pa_threaded_mainloop_new();
    if (loop == nullptr) {
        return;
    }
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "pallerokamu");
    if (context == nullptr) {
        return;
    }
    pa_context_set_state_callback(context, on_context, this);
    if (pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0) {
        return;
    }
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    pa_threaded_mainloop_start(loop);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Nothing is drained or waited for: the stream and the connection are dropped, and the main loop's
// thread, which only ever sleeps in poll between callbacks, is woken and joined.
void AudioSpeaker::State::close() {
    if (loop == nullptr) {
        return;
    }
    pa_threaded_mainloop_lock(loop);
    if (stream != nullptr) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (context != nullptr) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

AudioSpeaker::AudioSpeaker(SystemClock& clock) : state_(std::make_unique<State>(clock)) {
    if (const std::optional<std::string> server = sound_server()) {
        const QuietStandardError quiet;
        state_->connect(*server);
    }
}

AudioSpeaker::~AudioSpeaker() { state_->close(); }

void AudioSpeaker::tone_on(int hz, console::Instant late_by) {
    const double f = speaker_frequency(hz);
    if (f > 0.0) {
        state_->ask(f, seconds(late_by));
    }
}

void AudioSpeaker::tone_off(console::Instant late_by) { state_->ask(0.0, seconds(late_by)); }

}  // namespace terminal
