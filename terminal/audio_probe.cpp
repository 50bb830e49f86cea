// The audio stack's trial start in a child process.
#include "terminal/audio_probe.hpp"

#include <poll.h>
#include <portaudio.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <utility>

namespace terminal {

namespace {

// A start takes about a tenth of a second; one that hangs is as broken as one that crashes.
constexpr int longest_start_ms = 5000;

[[noreturn]] void try_audio_and_exit(double sample_rate, unsigned long frames_per_buffer) {
    // The child dies with the terminal, as the game does; the game's handlers are not its own.
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) {
        std::signal(sig, SIG_DFL);
    }
    if (Pa_Initialize() != paNoError) {
        ::_exit(1);
    }
    PaStream* stream = nullptr;
    const bool opened = Pa_GetDefaultOutputDevice() != paNoDevice &&
                        Pa_OpenDefaultStream(&stream, 0, 1, paFloat32, sample_rate, frames_per_buffer,
                                             nullptr, nullptr) == paNoError;
    if (opened) {
        Pa_CloseStream(stream);
    }
    Pa_Terminate();
    ::_exit(opened ? 0 : 1);  // no exit handlers: they belong to the game
}

}  // namespace

// Better: A broken audio set-up costs only the sound.
AudioStackTrial::AudioStackTrial(double sample_rate, unsigned long frames_per_buffer) : child_(::fork()) {
    if (child_ == 0) {
        try_audio_and_exit(sample_rate, frames_per_buffer);
    }
}

AudioStackTrial::~AudioStackTrial() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        passed();
    }
}

bool AudioStackTrial::passed() {
    if (child_ < 0) {
        return false;
    }
    const pid_t child = std::exchange(child_, -1);
    // The child's end wakes a poll on its pidfd; a child that hangs is killed at the deadline.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&ended, 1, longest_start_ms);
        } while (ready < 0 && errno == EINTR);
        ::close(pidfd);
        if (ready == 0) {
            ::kill(child, SIGKILL);
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace terminal
