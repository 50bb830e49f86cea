// A trial start of the audio stack in a short-lived child process, before the game's own process
// starts it: a broken set-up (no configuration, a sound server that is not there) can make the
// audio library abort inside its initialisation, and that must cost the game its sound, never
// its life.
#pragma once

namespace terminal {

// True when a child process could start PortAudio and open and close the default output stream
// of this rate and buffer size, and ended well within a few seconds. The child inherits the
// caller's muted standard error and ALSA's message hook.
bool audio_stack_starts_safely(double sample_rate, unsigned long frames_per_buffer);

}  // namespace terminal
