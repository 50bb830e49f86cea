// The speaker's client of the sound server: libpulse loaded at run time, one stream, corked while
// silent, and the connection made again after the server went away.
#include "terminal/speaker.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "terminal/tone_queue.hpp"

namespace terminal {

namespace {

using console::Instant;

constexpr std::uint32_t sample_rate = 48000;
// What the server holds of ours, from the sample written to the sample heard: small, so a change
// is heard soon and a stop leaves little to play out. It asks for more in pieces of
// `request_us`; a change is placed `margin` beyond what was written, room for the requests' jitter.
constexpr pa_usec_t server_holds_us = 10'000;
constexpr pa_usec_t request_us = 2'500;
constexpr double margin = 0.005;
constexpr double latency = static_cast<double>(server_holds_us) / 1e6 + margin;
// A server that went away is looked for again at the next tone, but not sooner than this after
// the last try.
constexpr Instant retry_after = 250'000'000;
// Changes older than this when a new connection is ready belong to a tune long gone.
constexpr double stale = 0.2;

double seconds(Instant ns) { return static_cast<double>(ns) / 1e9; }

bool is_socket(const std::string& path) {
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0 && S_ISSOCK(found.st_mode);
}

// The server the desktop runs: the one PULSE_SERVER names, or the socket in the user's runtime
// folder (PipeWire's PulseAudio service listens there too). None, or a local socket that is not
// there: no connection is tried, and libpulse is not even loaded.
std::optional<std::string> sound_server() {
    if (const char* named = std::getenv("PULSE_SERVER"); named != nullptr && *named != '\0') {
        const std::string server = named;
        const bool one_local = server.rfind("unix:", 0) == 0 && server.find(' ') == std::string::npos;
        return !one_local || is_socket(server.substr(5)) ? std::optional(server) : std::nullopt;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return std::nullopt;
    }
    const std::string socket = std::string(runtime) + "/pulse/native";
    return is_socket(socket) ? std::optional("unix:" + socket) : std::nullopt;
}

// Standard error sent to /dev/null while the client library connects: it prints there on its
// own (a cookie it cannot read, a configuration file it does not like).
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

// The few functions of libpulse the speaker calls, each named once.
#define PALLEROKAMU_PULSE_FUNCTIONS(F)                                                                 \
    F(pa_threaded_mainloop_new)                                                                        \
    F(pa_threaded_mainloop_free)                                                                       \
    F(pa_threaded_mainloop_start)                                                                      \
    F(pa_threaded_mainloop_stop) F(pa_threaded_mainloop_get_api) F(pa_threaded_mainloop_lock)          \
        F(pa_threaded_mainloop_unlock) F(pa_context_new) F(pa_context_set_state_callback)              \
            F(pa_context_connect) F(pa_context_get_state) F(pa_context_disconnect) F(pa_context_unref) \
                F(pa_stream_new) F(pa_stream_set_state_callback) F(pa_stream_set_write_callback)       \
                    F(pa_stream_connect_playback) F(pa_stream_get_state) F(pa_stream_begin_write)      \
                        F(pa_stream_write) F(pa_stream_cork) F(pa_stream_flush) F(pa_stream_trigger)   \
                            F(pa_stream_writable_size) F(pa_stream_disconnect) F(pa_stream_unref)      \
                                F(pa_operation_unref)

// libpulse, loaded only once a server's socket is there: its libraries cost a silent game
// milliseconds of start-up and megabytes of memory. Never unloaded: its threads are gone by
// then, and the process ends soon after.
struct Pulse {
#define PALLEROKAMU_DECLARE(name) decltype(&::name) name = nullptr;
    PALLEROKAMU_PULSE_FUNCTIONS(PALLEROKAMU_DECLARE)
#undef PALLEROKAMU_DECLARE

    bool load() {
        void* library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        bool found = true;
#define PALLEROKAMU_LOAD(name) \
    found = found && (name = reinterpret_cast<decltype(name)>(::dlsym(library, #name))) != nullptr;
        PALLEROKAMU_PULSE_FUNCTIONS(PALLEROKAMU_LOAD)
#undef PALLEROKAMU_LOAD
        return found;
    }
};

// The main loop's thread runs before the game's and every other process's of the user where the
// system allows it (round-robin real-time, its lowest priority: it only ever writes a few
// milliseconds of samples and sleeps again), so a busy machine does not leave the server waiting.
void hurry_this_thread() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

}  // namespace

// The game's thread pushes changes and wakes the main loop; everything else is the main loop's,
// which decides in serve() what the stream does.
struct AudioSpeaker::State {
    State(SystemClock& c, std::string s) : clock(c), server(std::move(s)) {}

    SystemClock& clock;
    const std::string server;
    Pulse pa;
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    bool started = false;
    int wake_fd = -1;
    pa_io_event* wake_event = nullptr;
    ToneQueue queue;

    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    bool playing = false;  // uncorked
    Instant tried_at = 0;
    ToneTrack track{sample_rate, latency, margin};

    bool start();
    void close();
    void ask(double hz, Instant late_by);
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake_fd, &one, sizeof one);
    }

    void serve();
    void connect();
    void open_stream();
    void drop_connection();
    void drop_changes(double before);
    void play();
    void write(std::size_t bytes);

    bool broken() const {
        return !PA_CONTEXT_IS_GOOD(pa.pa_context_get_state(context)) ||
               (stream != nullptr && !PA_STREAM_IS_GOOD(pa.pa_stream_get_state(stream)));
    }
    bool ready() const { return stream != nullptr && pa.pa_stream_get_state(stream) == PA_STREAM_READY; }

    static void on_wake(pa_mainloop_api* /*api*/, pa_io_event* /*event*/, int fd,
                        pa_io_event_flags_t /*flags*/, void* user) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
        static_cast<State*>(user)->serve();
    }
    // A state change is served outside the library's callback, where the connection may be dropped.
    static void on_context(pa_context* context, void* user) {
        auto* state = static_cast<State*>(user);
        if (state->pa.pa_context_get_state(context) == PA_CONTEXT_READY) {
            hurry_this_thread();
            state->open_stream();
        }
        state->wake();
    }
    static void on_stream(pa_stream* /*stream*/, void* user) { static_cast<State*>(user)->wake(); }
    static void on_write(pa_stream* /*stream*/, std::size_t bytes, void* user) {
        static_cast<State*>(user)->write(bytes);
    }
};

// Everything here returns at once: the connection is made on the main loop's thread, and a server
// that does not answer only leaves the game silent. That thread takes no signal, so an end signal
// always interrupts the game's own blocking calls.
bool AudioSpeaker::State::start() {
    if (!pa.load() || (loop = pa.pa_threaded_mainloop_new()) == nullptr) {
        return false;
    }
    api = pa.pa_threaded_mainloop_get_api(loop);
    wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd < 0) {
        return false;
    }
    wake_event = api->io_new(api, wake_fd, PA_IO_EVENT_INPUT, on_wake, this);
    connect();
    sigset_t all{};
    sigset_t before{};
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    started = pa.pa_threaded_mainloop_start(loop) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// Nothing is drained or waited for: the stream and the connection are dropped, and the main loop's
// thread, which only ever sleeps in poll between callbacks, is woken and joined.
void AudioSpeaker::State::close() {
    if (loop == nullptr) {
        return;
    }
    pa.pa_threaded_mainloop_lock(loop);
    drop_connection();
    if (wake_event != nullptr) {
        api->io_free(wake_event);
    }
    pa.pa_threaded_mainloop_unlock(loop);
    if (started) {
        pa.pa_threaded_mainloop_stop(loop);
    }
    pa.pa_threaded_mainloop_free(loop);
    if (wake_fd >= 0) {
        ::close(wake_fd);
    }
}

// The game's: one write to the main loop's wake-up, and nothing that could wait on the server.
void AudioSpeaker::State::ask(double hz, Instant late_by) {
    queue.push({seconds(clock.now() - late_by), hz});
    wake();
}

// The main loop's, after a change or a state change: a broken connection is dropped; without one,
// a tone connects again if the last try was long enough ago, and is dropped otherwise; a resting
// stream plays again for a tone.
void AudioSpeaker::State::serve() {
    if (context != nullptr && broken()) {
        drop_connection();
    }
    if (playing) {
        return;  // the server's next request takes the changes
    }
    while (!queue.empty() && queue.front()->hz == 0.0) {
        queue.pop();  // silence, and silent already
    }
    if (queue.empty() || (context != nullptr && !ready())) {
        return;
    }
    if (context == nullptr) {
        if (SystemClock::monotonic_now() - tried_at < retry_after) {
            drop_changes(1e300);
        } else {
            connect();  // the changes wait for the stream
        }
        return;
    }
    play();
}

void AudioSpeaker::State::connect() {
    tried_at = SystemClock::monotonic_now();
    const QuietStandardError quiet;
    context = pa.pa_context_new(api, "pallerokamu");
    if (context == nullptr) {
        return;
    }
    pa.pa_context_set_state_callback(context, on_context, this);
    if (pa.pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0) {
        drop_connection();
    }
}

void AudioSpeaker::State::open_stream() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sample_rate, 1};
    stream = pa.pa_stream_new(context, "PC speaker", &spec, nullptr);
    if (stream == nullptr) {
        return;
    }
    const auto bytes = [](pa_usec_t us) {
        return static_cast<std::uint32_t>(us * sample_rate / 1'000'000 * sizeof(float));
    };
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = bytes(server_holds_us);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = bytes(request_us);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa.pa_stream_set_state_callback(stream, on_stream, this);
    pa.pa_stream_set_write_callback(stream, on_write, this);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
    pa.pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
}

void AudioSpeaker::State::drop_connection() {
    if (stream != nullptr) {
        pa.pa_stream_disconnect(stream);
        pa.pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context != nullptr) {
        pa.pa_context_disconnect(context);
        pa.pa_context_unref(context);
        context = nullptr;
    }
    playing = false;
}

void AudioSpeaker::State::drop_changes(double before) {
    while (!queue.empty() && queue.front()->at < before) {
        queue.pop();
    }
}

// The stream plays again from a tone, in silence until it, what the server held of the last run
// dropped; what the server is owed is written at once, and played without waiting for more.
void AudioSpeaker::State::play() {
    drop_changes(seconds(clock.now()) - stale);
    pa.pa_operation_unref(pa.pa_stream_flush(stream, nullptr, nullptr));
    track.restart();
    playing = true;
    pa.pa_operation_unref(pa.pa_stream_cork(stream, 0, nullptr, nullptr));
    const std::size_t owed = pa.pa_stream_writable_size(stream);
    if (owed != static_cast<std::size_t>(-1)) {
        write(owed);
    }
    pa.pa_operation_unref(pa.pa_stream_trigger(stream, nullptr, nullptr));
}

// The server asks for `bytes` more: rendered straight into its buffer. Once the last tone has
// played, the stream is corked and nothing of ours runs until the next tone.
void AudioSpeaker::State::write(std::size_t bytes) {
    if (!playing || bytes < sizeof(float)) {
        return;
    }
    while (bytes >= sizeof(float)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa.pa_stream_begin_write(stream, &data, &size) != 0 || data == nullptr) {
            break;
        }
        size -= size % sizeof(float);
        track.render({static_cast<float*>(data), size / sizeof(float)}, queue);
        pa.pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
        bytes -= std::min(bytes, size);
    }
    // The server plays what it holds on through a stop: the game's time runs on as long.
    clock.sounds_until(clock.now() + static_cast<Instant>(server_holds_us) * 1000);
    if (track.rested(queue)) {
        playing = false;
        pa.pa_operation_unref(pa.pa_stream_cork(stream, 1, nullptr, nullptr));
    }
}

AudioSpeaker::AudioSpeaker(SystemClock& clock) {
    if (std::optional<std::string> server = sound_server()) {
        state_ = std::make_unique<State>(clock, std::move(*server));
        if (!state_->start()) {
            state_->close();
            state_.reset();
        }
    }
}

AudioSpeaker::~AudioSpeaker() {
    if (state_) {
        state_->close();
    }
}

void AudioSpeaker::tone_on(int hz, console::Instant late_by) {
    const double f = speaker_frequency(hz);
    if (state_ && f > 0.0) {
        state_->ask(f, late_by);
    }
}

void AudioSpeaker::tone_off(console::Instant late_by) {
    if (state_) {
        state_->ask(0.0, late_by);
    }
}

}  // namespace terminal
