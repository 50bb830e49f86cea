// The signal handlers of the terminal backend.
#include "terminal/session/terminal_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace terminal {

namespace {

constexpr std::array<int, 7> watched_signals = {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGWINCH, SIGCONT};
constexpr std::array<int, 5> crash_signals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// The first end signal to arrive, 0 while there is none. It is not cleared when read, so each
// later look sees it again, unlike the flags below, which a take_ call clears.
std::atomic<int> end_signal_seen{0};
std::atomic<bool> interrupt_seen{false};
std::atomic<bool> suspend_seen{false};
std::atomic<bool> resize_seen{false};
std::atomic<bool> continue_seen{false};
// These two counts only go up: the constructor resets the flags but leaves them alone, so only the
// difference between two readings says anything.
std::atomic<unsigned> continues{0};
std::atomic<unsigned> own_stops{0};
std::atomic<RestoreStack*> crash_restore_stack{nullptr};
// The descriptor an end signal will cut off, or -1 when there is nothing to cut.
std::atomic<int> output_to_cut{-1};
std::atomic<int> null_output{-1};
std::atomic<bool> cut_done{false};
std::array<int, 2> wake_pipe = {-1, -1};
std::array<struct sigaction, watched_signals.size()> previous_watched{};
std::array<struct sigaction, crash_signals.size()> previous_crash{};
struct sigaction previous_file_size{};
// The crash handlers run on a stack of their own: a stack overflow leaves none to run on.
alignas(16) std::array<char, 64 * 1024> crash_stack{};
stack_t previous_stack{};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<unsigned>::is_always_lock_free,
              "signal handlers may touch only lock-free atomics");

// Ends a poll on the pipe's read end. The pipe is non-blocking, so a full one cannot hold up the
// handler, and the lost byte does no harm: those already there wake the sleeper. errno is kept
// because the interrupted code may be about to look at it.
void wake() {
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// Each case sets its flag before wake(), so whoever the byte wakes finds the flag already set.
extern "C" void on_signal(int sig) {
    switch (sig) {
        case SIGTERM:
        case SIGHUP:
        case SIGQUIT: {
            int none = 0;
            // The first end signal stays: SIGTERM (15) followed by SIGHUP still ends the program
            // with 128 + 15 = 143.
            end_signal_seen.compare_exchange_strong(none, sig);
            // The exchange lets one handler run alone do the cut. dup2 keeps the descriptor's
            // number and points it at /dev/null, so curses goes on writing to its own stream
            // without waiting for a stalled terminal.
            const int output = output_to_cut.exchange(-1);
            if (output >= 0) {
                const int saved_errno = errno;
                cut_done = ::dup2(null_output.load(), output) >= 0;
                errno = saved_errno;
            }
            break;
        }
        case SIGINT:
            interrupt_seen = true;
            break;
        case SIGTSTP:
            suspend_seen = true;
            break;
        case SIGCONT:
            continue_seen = true;
            continues.fetch_add(1);
            break;
        default:  // SIGWINCH
            resize_seen = true;
            break;
    }
    wake();
}

// Runs once (SA_RESETHAND): the terminal settings back, then the default action of the same
// signal, which is pending while this handler runs and strikes when it returns.
extern "C" void on_crash(int sig) {
    if (RestoreStack* stack = crash_restore_stack.load()) {
        stack->unwind_after_crash();
    }
    ::raise(sig);
}

void install(int sig, void (*handler)(int), int flags, struct sigaction& previous) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, &previous);
}

}  // namespace

// The pipe comes first, since a throw here leaves no handler installed. The flags and the restore
// stack are set before the handlers that use them.
SignalWatch::SignalWatch(RestoreStack& crash_restore) {
    if (::pipe2(wake_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot make the signal pipe");
    }
    end_signal_seen = 0;
    interrupt_seen = false;
    suspend_seen = false;
    resize_seen = false;
    continue_seen = false;
    crash_restore_stack = &crash_restore;
    output_to_cut = -1;
    cut_done = false;
    null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        const int sig = watched_signals[i];
        // Better: A high-score file that is no regular file is refused.
        const bool ends = sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT;
        // Without SA_RESTART an end signal makes a blocked write return EINTR, so it can be given
        // up. The others let the write carry on, so a resize does not break off a picture.
        install(sig, on_signal, ends ? 0 : SA_RESTART, previous_watched[i]);
    }
    // Better: A file-size limit costs the entry, not the terminal.
    // A write past the file-size limit (ulimit -f) then fails as on a full disk, and the append is
    // put back, instead of the signal ending the program with the terminal raw.
    install(SIGXFSZ, SIG_IGN, 0, previous_file_size);
    stack_t own_stack{};
    own_stack.ss_sp = crash_stack.data();
    own_stack.ss_size = crash_stack.size();
    sigaltstack(&own_stack, &previous_stack);
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        install(crash_signals[i], on_crash, SA_RESETHAND | SA_ONSTACK, previous_crash[i]);
    }
}

// Handlers go before what they use: the crash handlers before their stack, the watched ones before
// the pipe they write to.
SignalWatch::~SignalWatch() {
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        sigaction(crash_signals[i], &previous_crash[i], nullptr);
    }
    sigaltstack(&previous_stack, nullptr);
    sigaction(SIGXFSZ, &previous_file_size, nullptr);
    for (std::size_t i = 0; i < watched_signals.size(); ++i) {
        sigaction(watched_signals[i], &previous_watched[i], nullptr);
    }
    crash_restore_stack = nullptr;
    output_to_cut = -1;
    ::close(null_output.exchange(-1));
    ::close(wake_pipe[0]);
    ::close(wake_pipe[1]);
    wake_pipe = {-1, -1};
}

int SignalWatch::wake_fd() const { return wake_pipe[0]; }

// Empties the pipe, which is non-blocking, so the read fails once nothing is left. The flags stay
// set for the take_ calls.
void SignalWatch::drain() {
    std::array<char, 64> bytes{};
    while (::read(wake_pipe[0], bytes.data(), bytes.size()) > 0) {
    }
}

void SignalWatch::cut_on_end(int curses_output) {
    // Registered first, then checked: a signal that came earlier found -1 and cut nothing, so the
    // cut is made here. One arriving in between may cut twice, with the same result. Without
    // /dev/null nothing is registered.
    output_to_cut = null_output.load() >= 0 ? curses_output : -1;
    if (curses_output >= 0 && end_signal_seen.load() != 0) {
        output_to_cut = -1;
        cut_done = ::dup2(null_output.load(), curses_output) >= 0;
    }
}

bool SignalWatch::output_cut() const { return cut_done.load(); }

int SignalWatch::end_signal() const { return end_signal_seen.load(); }
bool SignalWatch::hung_up() const { return end_signal_seen.load() == SIGHUP; }
// Reads and clears in one step, so a signal arriving meanwhile is not lost. Several before one
// look count as one.
bool SignalWatch::take_interrupt() { return interrupt_seen.exchange(false); }
bool SignalWatch::take_suspend() { return suspend_seen.exchange(false); }
bool SignalWatch::take_resize() { return resize_seen.exchange(false); }
bool SignalWatch::take_continue() { return continue_seen.exchange(false); }

unsigned continues_so_far() { return continues.load(); }
unsigned own_stops_so_far() { return own_stops.load(); }

// With our handler in place SIGTSTP would only set a flag, so the default action is put in for the
// stop. Signal target 0 is the whole process group, which stops together.
void SignalWatch::stop_here() {
    struct sigaction ours{};
    struct sigaction stop{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    own_stops.fetch_add(1);
    ::kill(0, SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace terminal
