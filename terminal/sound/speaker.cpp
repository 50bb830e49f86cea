// The speaker's client of the sound server: libpulse loaded at run time, a stream for each run of
// tones, closed in the silences, and the connection made again after the server went away.
#include "terminal/sound/speaker.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <sys/eventfd.h>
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

#include "terminal/sound/tone_queue.hpp"

namespace terminal {

namespace {

using console::Instant;

constexpr std::uint32_t sample_rate = 48000;
// What the server is asked to hold of ours, from the sample written to the sample heard: small, so
// a change is heard soon and a stop leaves little to play out. It splits that between the sink and
// the stream and says what the stream holds once it is ready: a change is placed `margin` beyond
// that, room for the requests' jitter. It asks for more in pieces of `request_us`.
constexpr pa_usec_t server_holds_us = 10'000;
constexpr pa_usec_t request_us = 2'500;
constexpr double margin = 0.004;
// Each time the server runs dry while the stream plays (a busy machine held us or the server up),
// what it holds doubles, to at most this; it never shrinks again: the length that held is kept.
constexpr pa_usec_t longest_holds_us = 40'000;
// A server that went away is looked for again at the next tone, but not sooner than this after
// the last try.
constexpr Instant retry_after = 250'000'000;
constexpr Instant break_after = 20'000'000;
// A break this long is a stop (or a machine so busy that no buffer of ours would have covered it):
// the server runs dry in it, and that is no reason to hold more.
constexpr Instant stop_break = 100'000'000;
// Changes older than this when a new stream is ready, or when a stalled server asks again, belong to
// a tune long gone: the stream starts from the tone the game asks for now.
constexpr double stale = 0.2;

double seconds(Instant ns) { return static_cast<double>(ns) / 1e9; }

bool is_socket(const std::string& path) {
    struct stat found{};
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

// `connect` with standard error sent to /dev/null: the client library prints there on its own (a
// cookie it cannot read, a configuration file it does not like).
template <class Connect>
void quietly(Connect&& connect) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    connect();
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
}

// The few functions of libpulse the speaker calls, each named once.
// clang-format off
#define PALLEROKAMU_PULSE_FUNCTIONS(F)                                                                       \
    F(pa_threaded_mainloop_new) F(pa_threaded_mainloop_free) F(pa_threaded_mainloop_start)                  \
    F(pa_threaded_mainloop_stop) F(pa_threaded_mainloop_get_api) F(pa_threaded_mainloop_lock)               \
    F(pa_threaded_mainloop_unlock) F(pa_context_new) F(pa_context_set_state_callback) F(pa_context_connect) \
    F(pa_context_get_state) F(pa_context_disconnect) F(pa_context_unref) F(pa_stream_new)                   \
    F(pa_stream_set_state_callback) F(pa_stream_set_write_callback) F(pa_stream_connect_playback)           \
    F(pa_stream_get_state) F(pa_stream_get_buffer_attr) F(pa_stream_begin_write) F(pa_stream_write) F(pa_stream_cork) \
    F(pa_stream_trigger) F(pa_stream_writable_size) F(pa_stream_disconnect) F(pa_stream_unref)              \
    F(pa_stream_set_underflow_callback) F(pa_stream_set_buffer_attr) F(pa_operation_unref)
// clang-format on

// libpulse, loaded only once a server's socket is there: its libraries cost a silent game
// milliseconds of start-up and megabytes of memory. Never unloaded: its threads are gone by
// then, and the process ends soon after.
struct Pulse {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a name, not an expression
#define PALLEROKAMU_DECLARE(name) decltype(&::name) name = nullptr;
    PALLEROKAMU_PULSE_FUNCTIONS(PALLEROKAMU_DECLARE)
#undef PALLEROKAMU_DECLARE

    template <class Function>
    static bool symbol(void* library, const char* name, Function& slot) {
        slot = reinterpret_cast<Function>(::dlsym(library, name));
        return slot != nullptr;
    }

    bool load() {
        void* library = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return false;
        }
        bool found = true;
#define PALLEROKAMU_LOAD(name) found = found && symbol(library, #name, (name));
        PALLEROKAMU_PULSE_FUNCTIONS(PALLEROKAMU_LOAD)
#undef PALLEROKAMU_LOAD
        return found;
    }
};

// What the server is asked to hold of ours, and to ask for at a time.
pa_buffer_attr buffer_attr(pa_usec_t holds_us) {
    const auto bytes = [](pa_usec_t us) {
        return static_cast<std::uint32_t>(us * sample_rate / 1'000'000 * sizeof(float));
    };
    const auto any = static_cast<std::uint32_t>(-1);
    return {any, bytes(holds_us), any, bytes(request_us), any};
}

// The main loop's thread runs before the game's and every other process's of the user where the
// system allows it (round-robin real-time, its lowest priority: it only ever writes a few
// milliseconds of samples and sleeps again), so a busy machine does not leave the server waiting.
void hurry_this_thread() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

}  // namespace

// The connection, the stream and the track belong to the main loop's thread, which runs our
// callbacks with its lock held (for microseconds: a server that hangs holds the thread in poll,
// without the lock). The game's thread takes no lock: it hands its changes over through the queue
// and wakes the thread when no stream is playing them, so a game held up by a busy machine never
// holds up the samples.
struct AudioSpeaker::State {
    State(SystemClock& c, std::string s) : clock(c), server(std::move(s)) {}

    SystemClock& clock;
    const std::string server;
    Pulse pa;
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    bool started = false;
    int wake_fd = -1;  // the game's thread wakes the main loop's through it
    pa_io_event* woken = nullptr;
    pa_defer_event* after = nullptr;  // what follows a rest or a failure, outside the callbacks
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::atomic<bool> playing = false;  // the stream takes the changes
    Instant tried_at = 0;
    ToneQueue queue;
    pa_usec_t holds_us = server_holds_us;
    ToneTrack track{sample_rate, static_cast<double>(server_holds_us) / 1e6 + margin, margin};
    Instant wrote_at = 0;
    double wrote_game_at = 0.0;  // the same on the game's clock, which a stop of ours holds
    Instant resumed_at = 0;      // the first write after a stop's break

    // Returns at once: the connection is made on the main loop's thread, and a server that does
    // not answer only leaves the game silent. That thread takes no signal, so an end signal always
    // interrupts the game's own blocking calls.
    bool start() {
        if (!pa.load()) {
            return false;
        }
        loop = pa.pa_threaded_mainloop_new();
        if (loop == nullptr) {
            return false;
        }
        api = pa.pa_threaded_mainloop_get_api(loop);
        wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wake_fd < 0) {
            return false;
        }
        woken = api->io_new(
            api, wake_fd, PA_IO_EVENT_INPUT,
            [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* user) {
                std::uint64_t wakes = 0;
                [[maybe_unused]] const ssize_t got = ::read(fd, &wakes, sizeof wakes);
                static_cast<State*>(user)->serve();
            },
            this);
        after = api->defer_new(
            api,
            [](pa_mainloop_api* loop_api, pa_defer_event* event, void* user) {
                loop_api->defer_enable(event, 0);
                auto* state = static_cast<State*>(user);
                if (!state->playing) {
                    state->drop_stream();
                }
                state->serve();  // a change that came as the stream rested
            },
            this);
        api->defer_enable(after, 0);
        connect();
        sigset_t all{};
        sigset_t before{};
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        started = pa.pa_threaded_mainloop_start(loop) == 0;
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return started;
    }

    // Nothing is drained or waited for: the stream and the connection are dropped, and the main
    // loop's thread, which only ever sleeps in poll between callbacks, is woken and joined.
    void close() {
        if (loop == nullptr) {
            return;
        }
        pa.pa_threaded_mainloop_lock(loop);
        drop_connection();
        if (after != nullptr) {
            api->defer_free(after);
        }
        if (woken != nullptr) {
            api->io_free(woken);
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

    // A playing stream takes the change at its next request; otherwise the main loop's thread is
    // woken for it. (Whichever of the two threads looks last sees the other's doing: the change
    // queued, or the stream at rest.)
    void ask(double hz, Instant late_by) {
        queue.push({seconds(clock.now() - late_by), hz});
        if (!playing) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t sent = ::write(wake_fd, &one, sizeof one);  // full: woken already
        }
    }

    // After a change, or once a connection or a stream is ready or has failed: a broken connection is
    // dropped; without one, a tone connects again if the last try was long enough ago, and is dropped
    // otherwise; at rest a tone opens a stream, which plays once ready. A playing stream takes the
    // changes at its next request.
    void serve() {
        if (context != nullptr &&
            (!PA_CONTEXT_IS_GOOD(pa.pa_context_get_state(context)) ||
             (stream != nullptr && !PA_STREAM_IS_GOOD(pa.pa_stream_get_state(stream))))) {
            drop_connection();
        }
        while (!playing && !queue.empty() && queue.front()->hz == 0.0) {
            queue.pop();  // silence, and silent already
        }
        if (playing || queue.empty()) {
            return;
        }
        if (context == nullptr) {
            if (SystemClock::monotonic_now() - tried_at >= retry_after) {
                connect();  // the changes wait for the stream
            } else {
                drop_changes();
            }
        } else if (pa.pa_context_get_state(context) == PA_CONTEXT_READY && stream == nullptr) {
            open_stream();
        } else if (stream != nullptr && pa.pa_stream_get_state(stream) == PA_STREAM_READY) {
            play();
        }
    }

    void connect() {
        tried_at = SystemClock::monotonic_now();
        quietly([this] {
            context = pa.pa_context_new(api, "pallerokamu");
            if (context != nullptr) {
                pa.pa_context_set_state_callback(context, on_context, this);
            }
            if (context == nullptr ||
                pa.pa_context_connect(context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0) {
                drop_connection();
            }
        });
    }

    static void on_context(pa_context* context, void* user) {
        auto* state = static_cast<State*>(user);
        const pa_context_state_t now = state->pa.pa_context_get_state(context);
        if (now == PA_CONTEXT_READY) {
            hurry_this_thread();
            state->serve();
        } else if (!PA_CONTEXT_IS_GOOD(now)) {
            state->failed();
        }
    }

    // The server went away: the game plays on silent, and a later tone connects again. The
    // connection is dropped outside its own callback.
    void failed() {
        playing = false;
        api->defer_enable(after, 1);
    }

    void open_stream() {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sample_rate, 1};
        stream = pa.pa_stream_new(context, "PC speaker", &spec, nullptr);
        if (stream == nullptr) {
            return;
        }
        const pa_buffer_attr attr = buffer_attr(holds_us);
        pa.pa_stream_set_state_callback(
            stream,
            [](pa_stream* changed, void* user) {
                auto* state = static_cast<State*>(user);
                const pa_stream_state_t now = state->pa.pa_stream_get_state(changed);
                if (now == PA_STREAM_READY) {
                    state->serve();
                } else if (!PA_STREAM_IS_GOOD(now)) {
                    state->failed();
                }
            },
            this);
        pa.pa_stream_set_write_callback(
            stream,
            [](pa_stream*, std::size_t wanted, void* user) { static_cast<State*>(user)->write(wanted); },
            this);
        pa.pa_stream_set_underflow_callback(
            stream, [](pa_stream*, void* user) { static_cast<State*>(user)->lengthen(); }, this);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        pa.pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr);
    }

    // The server ran dry while the stream played: it holds more of ours from now on, and the track
    // rests that much later after a tone. The tune's next change comes late, and moves the anchor.
    void lengthen() {
        const Instant now = SystemClock::monotonic_now();
        if (!playing || holds_us >= longest_holds_us || now - wrote_at > stop_break ||
            now - resumed_at < stop_break) {
            return;
        }
        holds_us = std::min(2 * holds_us, longest_holds_us);
        const pa_buffer_attr attr = buffer_attr(holds_us);
        pa.pa_operation_unref(pa.pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr));
        track.lengthen(static_cast<double>(holds_us) / 1e6 + margin);
    }

    // At rest the stream is closed, not corked: a sink keeps the short latency of a corked stream,
    // and wakes as often for it. A dropped stream or connection says nothing more: its end would
    // read as the failure of the one that follows it.
    void drop_stream() {
        if (stream != nullptr) {
            pa.pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa.pa_stream_set_write_callback(stream, nullptr, nullptr);
            pa.pa_stream_set_underflow_callback(stream, nullptr, nullptr);
            pa.pa_stream_disconnect(stream);
            pa.pa_stream_unref(stream);
            stream = nullptr;
        }
        playing = false;
    }

    void drop_connection() {
        drop_stream();
        if (context != nullptr) {
            pa.pa_context_set_state_callback(context, nullptr, nullptr);
            pa.pa_context_disconnect(context);
            pa.pa_context_unref(context);
            context = nullptr;
        }
    }

    void drop_changes() {
        while (!queue.empty()) {
            queue.pop();
        }
    }

    // A new stream plays from a tone, in silence until it; what the server is owed is written at
    // once, and played without waiting for more. Its first sample sounds now, so a tone asked for
    // while the stream was opened still sounds a latency after its moment; of what was asked
    // longer ago (a server slow to answer), only the tone the game still holds sounds, at once.
    void play() {
        const double now = seconds(clock.now());
        const pa_buffer_attr* attr = pa.pa_stream_get_buffer_attr(stream);
        const double holds = attr != nullptr
                                 ? static_cast<double>(attr->tlength) / sizeof(float) / sample_rate
                                 : static_cast<double>(holds_us) / 1e6;
        track = ToneTrack(sample_rate, holds + margin, margin);
        track.restart(now);
        track.take_until(queue, now - stale);
        wrote_at = SystemClock::monotonic_now();
        wrote_game_at = now;
        playing = true;
        pa.pa_operation_unref(pa.pa_stream_cork(stream, 0, nullptr, nullptr));
        const std::size_t owed = pa.pa_stream_writable_size(stream);
        if (owed != static_cast<std::size_t>(-1)) {
            write(owed);
        }
        pa.pa_operation_unref(pa.pa_stream_trigger(stream, nullptr, nullptr));
    }

    // The server asks for `bytes` more: rendered straight into its buffer. Once the last tone has
    // played, the stream is closed and nothing of ours runs until the next tone.
    void write(std::size_t bytes) {
        if (!playing || bytes < sizeof(float)) {
            return;
        }
        // A playing stream asks every few milliseconds: a longer break is a stop or an underrun,
        // after which the server has read on past what it held. What follows is written where it
        // reads, not behind it, where the server would drop it: the tune goes on from its sample.
        const Instant at = SystemClock::monotonic_now();
        const Instant gap = at - std::exchange(wrote_at, at);
        if (gap > stop_break) {
            resumed_at = at;
        }
        auto seek = gap > break_after ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
        // A stop of ours holds the game's clock too, and the tune goes on from its sample; a server
        // that stalled while the game went on comes back to the tone the game asks for now.
        const double game_now = seconds(clock.now());
        if (game_now - std::exchange(wrote_game_at, game_now) > stale) {
            track.take_until(queue, game_now);
            track.retime();
        }
        while (bytes >= sizeof(float)) {
            void* data = nullptr;
            std::size_t size = bytes;
            if (pa.pa_stream_begin_write(stream, &data, &size) != 0 || data == nullptr) {
                break;
            }
            size -= size % sizeof(float);
            track.render({static_cast<float*>(data), size / sizeof(float)}, queue);
            pa.pa_stream_write(stream, data, size, nullptr, 0, std::exchange(seek, PA_SEEK_RELATIVE));
            bytes -= std::min(bytes, size);
        }
        // The server plays what it holds on through a stop: the game's time runs on as long.
        clock.sounds_until(clock.now() + static_cast<Instant>(holds_us) * 1000);
        if (track.rested(queue)) {
            playing = false;
            api->defer_enable(after, 1);
        }
    }
};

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
