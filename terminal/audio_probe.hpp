// A trial start of the audio stack in a short-lived child process, before the game's own process
// starts it: a broken set-up (no configuration, a sound server that is not there) can make the
// audio library abort inside its initialisation, and that must cost the game its sound, never
// its life.
#pragma once

#include <sys/types.h>

namespace terminal {

class AudioStackTrial {
public:
    // Forks the child that starts PortAudio and opens and closes the default output stream of
    // this rate and buffer size. Made while the program has no other thread: a child forked
    // beside a running thread may find a lock that thread held taken for ever. The child inherits
    // the caller's standard error and ALSA's message hook.
    AudioStackTrial(double sample_rate, unsigned long frames_per_buffer);
    AudioStackTrial(const AudioStackTrial&) = delete;
    AudioStackTrial& operator=(const AudioStackTrial&) = delete;
    // A child not yet waited for is killed.
    ~AudioStackTrial();

    // Waits for the child: true when it did all that and ended well within a few seconds.
    bool passed();

private:
    pid_t child_ = -1;
};

}  // namespace terminal
